// The metafile drawer: draws one Windows metafile for the program, in a process of its own, or a
// batch of them, each in a copy of its own.
//
//   drawmetafile wmf|emf < metafile > drawing
//   drawmetafile batch < metafiles > drawings
//
// A batch is a list of metafiles, each its kind ('w' or 'e'), its length (32 bits) and its bytes;
// what comes back is, for each in turn, the status its drawer ended with (or BatchCrashed or
// BatchLater, platform/metafilebounds.h), the drawing's length (32 bits) and the drawing.
//
// The metafile libraries are no longer maintained: on damaged input they crash or loop. Here all of
// that ends with this process, which the program starts afresh (never a copy of itself, whose other
// threads' locks a copy would keep) for each metafile, with a bound on its processor time; and
// before it reads the metafile it gives up what drawing never needs (SyscallFilter).
//
// A WMF comes back as WmfDrawing writes it; an EMF, turned into SVG by the converter, painted here
// (EmfPainting) and written the same way, its pixels with their transparency. Each is charged its
// work as it is drawn, and ends where that passes MaxWork. The status is one of the drawer's in
// platform/metafilebounds.h: the drawer does not read a metafile unconfined.
#include "drawerio.h"
#include "emfconversion.h"
#include "emfpainting.h"
#include "syscallfilter.h"
#include "wmfdrawing.h"
#include "workcount.h"

#include "platform/pictures/metafilebounds.h"

#ifdef DRAWER_TRYOUTS
#include "tryouts.h"
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define DRAWER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAWER_ASAN 1
#endif
#endif

namespace {

// Draws one metafile of the kind given to the file descriptor out, confined first; the status the
// drawer ends with.
int drawOne(const std::string &kind, std::string &bytes, int &argc, char **argv, int out)
{
    using namespace MetafileBounds;
    // What the converter and the painting read of the fonts is read before the filter, as the
    // libraries were loaded: a stale cache of the font library is written now, not refused later.
    if (kind == "emf") {
        EmfConversion::loadFonts();
        if (!EmfPainting::prepare(argc, argv))
            return DrawerNotDrawn;
    }
    if (!SyscallFilter::install())
        return DrawerNotConfined;
    WorkCount work{double(MaxWork)};
    DrawingResult result = DrawingResult::NotDrawn;
    if (kind == "wmf") {
        result = WmfDrawing::draw(bytes, out, work);
    } else if (const std::optional<Canvas> canvas = emfCanvas(
                   reinterpret_cast<const unsigned char *>(bytes.data()), (long long)bytes.size())) {
        // The converter cannot be stopped: its work, as that of reading the SVG, is charged first.
        if (!work.charge(EmfConversion::work(bytes))) {
            result = DrawingResult::TooMuchWork;
        } else {
            const std::string svg = EmfConversion::toSvg(bytes);
            if (!svg.empty())
                result = EmfPainting::paint(svg, *canvas, out, work);
        }
    }
#ifdef DRAWER_TRYOUTS
    // For the calibration of the work's charges (bench_metafilework).
    const std::string said = "work " + std::to_string((long long)work.used()) + "\n";
    DrawerIo::writeAll(2, said.data(), said.size());
#endif
    switch (result) {
    case DrawingResult::Drawn:
        return DrawerDrawn;
    case DrawingResult::TooMuchWork:
        return DrawerTooMuchWork;
    case DrawingResult::OutOfTime:
        return DrawerOutOfTime;
    case DrawingResult::NotDrawn:
        break;
    }
    return DrawerNotDrawn;
}

// What a batch's metafile comes to: its status (its drawer's, or BatchCrashed, BatchOutOfTime or
// BatchLater) and its drawing.
void writeResult(unsigned char status, const std::string &drawing)
{
    const uint32_t length = uint32_t(drawing.size());
    char head[5];
    head[0] = char(status);
    std::memcpy(head + 1, &length, sizeof length);
    DrawerIo::writeAll(1, head, sizeof head);
    DrawerIo::writeAll(1, drawing.data(), drawing.size());
}

// Draws each metafile of the batch in a drawer of its own, a copy of this process made before
// anything of the metafile is read, confined and bounded as a single drawer is: a crash or a hang
// ends that copy alone. This process reads only the batch's framing.
int drawBatch(int &argc, char **argv)
{
    std::string input;
    if (!DrawerIo::readAll(0, input, MetafileBounds::MaxBatchBytes))
        return 1;
    long long handedBack = 0;
    size_t at = 0;
    for (int drawn = 0; at < input.size() && drawn < MetafileBounds::MaxBatchDrawings; ++drawn) {
        uint32_t length = 0;
        if (input.size() - at < 5)
            return 1;
        const char kind = input[at];
        std::memcpy(&length, input.data() + at + 1, sizeof length);
        at += 5;
        if (length > input.size() - at || (kind != 'w' && kind != 'e'))
            return 1;
        std::string bytes = input.substr(at, length);
        at += length;
        int pipe[2];
        if (::pipe(pipe) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            ::close(pipe[0]);
            ::_exit(drawOne(kind == 'w' ? "wmf" : "emf", bytes, argc, argv, pipe[1]));
        }
        ::close(pipe[1]);
        std::string drawing;
        const bool whole = DrawerIo::readAll(pipe[0], drawing, MetafileBounds::MaxDrawingBytes,
                                             MetafileBounds::MaxBatchWallMilliseconds);
        ::close(pipe[0]);
        if (!whole)
            ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // Ended on the clock here, or by its processor time: out of time; on another signal: crashed.
        const bool outOfTime =
            !whole || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL));
        const int code = outOfTime           ? MetafileBounds::BatchOutOfTime
                         : WIFEXITED(status) ? WEXITSTATUS(status)
                                             : MetafileBounds::BatchCrashed;
        if (code != 0)
            drawing.clear();
        if (handedBack + (long long)drawing.size() > MetafileBounds::MaxDrawingBytes) {
            writeResult(MetafileBounds::BatchLater, std::string());
            continue;
        }
        handedBack += (long long)drawing.size();
        writeResult((unsigned char)code, drawing);
    }
    return at == input.size() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string kind = argc >= 2 ? argv[1] : "";
#ifdef DRAWER_TRYOUTS
    const bool tryout = kind == "try" && argc == 4;
#else
    const bool tryout = false;
#endif
    if (!tryout && (argc != 2 || (kind != "wmf" && kind != "emf" && kind != "batch")))
        return MetafileBounds::DrawerMisused;
#ifndef DRAWER_ASAN
    // Beyond the WMF reader's own bound: no library here takes more than this for a metafile
    // within the byte bounds. (The address sanitizer maps terabytes it never uses.)
    const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    if (kind == "batch")
        ::_exit(drawBatch(argc, argv));
#ifdef DRAWER_TRYOUTS
    if (tryout) {
        if (!SyscallFilter::install())
            ::_exit(MetafileBounds::DrawerNotConfined);
        ::_exit(Tryouts::run(argv[2], argv[3]));
    }
#endif
    std::string bytes;
    if (!DrawerIo::readAll(0, bytes,
                           kind == "wmf" ? MetafileBounds::MaxWmfBytes : MetafileBounds::MaxEmfBytes))
        ::_exit(1);
    // _exit: what the libraries left allocated goes with the process, unlooked-at.
    ::_exit(drawOne(kind, bytes, argc, argv, 1));
}
