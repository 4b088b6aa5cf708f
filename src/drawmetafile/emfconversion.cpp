#include "emfconversion.h"

#include "platform/pictures/metafilebounds.h"

#include <emf2svg.h>
#include <fontconfig/fontconfig.h>

#include <cstring>

// The converter ends the font library after every text it looks a font up for, so that the next
// text loads the font configuration again: a few hundred files read, milliseconds a text. Here the
// configuration loaded once stays for the whole drawing; the process ends after it.
extern "C" void FcFini() {}

void EmfConversion::loadFonts()
{
    FcInit();
}

std::string EmfConversion::toSvg(std::string &bytes)
{
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char *>("");
    options.svgDelimiter = true;
    options.emfplus = false; // the plain records that every EMF+ file also carries are drawn
    char *out = nullptr;
    size_t outLength = 0;
    if (!emf2svg(bytes.data(), bytes.size(), &out, &outLength, &options) || !out ||
        outLength > size_t(MetafileBounds::MaxSvgBytes))
        return std::string();
    return std::string(out, outLength);
}
