// The metafile drawer: draws one Windows metafile for the program, in a process of its own.
//
//   drawmetafile wmf|emf < metafile > drawing
//
// The metafile libraries are no longer maintained: on damaged input they crash or loop. Here all of
// that ends with this process, which the program starts afresh (never a copy of itself, whose other
// threads' locks a copy would keep) for each metafile, with a bound on its processor time; and
// before it reads the metafile it gives up what drawing never needs (SyscallFilter).
//
// A WMF comes back as WmfDrawing writes it; an EMF, turned into SVG by the converter, painted here
// (EmfPainting) and written the same way, its pixels with their transparency. The status is 0 with a
// drawing, 1 without one, 2 for a call of another form, 3 for a WMF that asks for more work than
// MaxWmfWork, 4 when the system took no filter: the drawer does not read a metafile unconfined.
#include "drawerio.h"
#include "emfconversion.h"
#include "emfpainting.h"
#include "syscallfilter.h"
#include "wmfdrawing.h"

#include "platform/metafilebounds.h"

#ifdef DRAWER_TRYOUTS
#include "tryouts.h"
#endif

#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define DRAWER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAWER_ASAN 1
#endif
#endif

int main(int argc, char **argv)
{
    using MetafileBounds::Canvas;
    const std::string kind = argc >= 2 ? argv[1] : "";
#ifdef DRAWER_TRYOUTS
    const bool tryout = kind == "try" && argc == 4;
#else
    const bool tryout = false;
#endif
    if (!tryout && (argc != 2 || (kind != "wmf" && kind != "emf")))
        return 2;
#ifndef DRAWER_ASAN
    // Beyond the WMF reader's own bound: no library here takes more than this for a metafile
    // within the byte bounds. (The address sanitizer maps terabytes it never uses.)
    const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    std::string bytes;
    if (!DrawerIo::readAll(0, bytes,
                           kind == "wmf" ? MetafileBounds::MaxWmfBytes : MetafileBounds::MaxEmfBytes))
        ::_exit(1);
    // What the converter and the painting read of the fonts is read before the filter, as the
    // libraries were loaded: a stale cache of the font library is written now, not refused later.
    if (kind == "emf") {
        EmfConversion::loadFonts();
        if (!EmfPainting::prepare(argc, argv))
            ::_exit(1);
    }
    if (!SyscallFilter::install())
        ::_exit(4);
#ifdef DRAWER_TRYOUTS
    if (tryout)
        ::_exit(Tryouts::run(argv[2], argv[3]));
#endif
    // _exit: what the libraries left allocated goes with the process, unlooked-at.
    if (kind == "wmf") {
        switch (WmfDrawing::draw(bytes, 1)) {
        case WmfDrawing::Result::Drawn:
            ::_exit(0);
        case WmfDrawing::Result::TooMuchWork:
            ::_exit(3);
        case WmfDrawing::Result::NotDrawn:
            ::_exit(1);
        }
    }
    const std::optional<Canvas> canvas = MetafileBounds::emfCanvas(
        reinterpret_cast<const unsigned char *>(bytes.data()), (long long)bytes.size());
    if (!canvas)
        ::_exit(1);
    const std::string svg = EmfConversion::toSvg(bytes);
    ::_exit(!svg.empty() && EmfPainting::paint(svg, *canvas, 1) ? 0 : 1);
}
