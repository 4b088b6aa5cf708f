#include "emfconversion.h"

#include "platform/pictures/metafilebounds.h"

#include <emf2svg.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstring>

namespace {

// A byte converted (a bitmap's compressed into a PNG and written out as text), and a text's font
// looked up and its letters walked.
constexpr double ByteWork = 24;
constexpr double TextWork = 50000;
constexpr uint32_t TextRecordA = 83;
constexpr uint32_t TextRecordW = 84;

uint32_t dword(const std::string &bytes, size_t at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data()) + at;
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

} // namespace

// The converter ends the font library after every text it looks a font up for, so that the next
// text loads the font configuration again: a few hundred files read, milliseconds a text. Here the
// configuration loaded once stays for the whole drawing; the process ends after it.
extern "C" void FcFini() {}

double EmfConversion::work(const std::string &bytes)
{
    double texts = 0;
    // Record by record, as far as they lie whole (the program let no other EMF through).
    for (size_t at = 0; bytes.size() - at >= 8;) {
        const uint32_t type = dword(bytes, at);
        const uint32_t size = dword(bytes, at + 4);
        if (size < 8 || size > bytes.size() - at)
            break;
        if (type == TextRecordA || type == TextRecordW)
            ++texts;
        at += size;
    }
    return double(bytes.size()) * ByteWork + texts * TextWork;
}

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
