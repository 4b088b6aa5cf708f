#pragma once

// The bounds of a metafile's drawing, shared by the program and the helper program that runs the
// metafile libraries (which links no toolkit): what each side checks must be the same.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <time.h>

namespace MetafileBounds {

// The largest side of a drawing; that of every other picture.
constexpr int MaxSide = 16384;
// A quarter of the pixels of other pictures: while a WMF's pixels are taken over, the library's
// copy and the picture live at once, and an EMF's bitmaps beside the picture are held to as many
// pixels again.
constexpr long long MaxPixels = 16LL * 1024 * 1024;
// The largest WMF read: libwmf plays it record by record within the work and time bounds.
constexpr long long MaxWmfBytes = 16LL * 1024 * 1024;
// An EMF is turned into SVG, and that is parsed, whole before the drawing starts; neither step can
// be stopped, and both are charged to the work bound first, by its bytes and its texts (a text costs
// the converter a fraction of a millisecond, as it looks the text's font up and walks the font's
// letters): the work bound decides, for a photo's megabytes as for a WMF's. Its records and texts
// are bounded apart as well.
constexpr long long MaxEmfBytes = MaxWmfBytes;
constexpr int MaxEmfRecords = 50000;
constexpr int MaxEmfTexts = 2000;
// The SVG of the largest EMF read, with room: its records come out as a few hundred bytes each.
constexpr long long MaxSvgBytes = 64LL * 1024 * 1024;
// How long the drawing of one metafile may take, in processor time: a backstop for what no bound
// counts, far above what the work bound admits.
constexpr int MaxMilliseconds = 6000;
// How long the drawer may wait on anything but a processor or a disk (asleep, as on a lock another
// thread never leaves or on a font lookup that never answers), all the while: a drawing waits on
// nothing else, and one that does is stopped there, on a busy machine as on a quiet one.
constexpr int MaxStallMilliseconds = 2000;
// The work a metafile's drawing may ask for, in pixels of a plain fill of the WMF library (some
// nanoseconds each), as the drawer counts it before each call (drawmetafile/workcount.h): a WMF's
// records and an EMF's conversion and painting alike, the canvas itself included. A drawing is made
// or refused by its bytes alone. The most it allows takes about a second on a quiet machine and up
// to three on one at full load (bench_metafilework), where the same work takes more processor
// time: within the time bound either way. A page of a thousand texts as office programs write one,
// or a photo of a few megabytes, is well within.
constexpr long long MaxWork = 192LL * 1000 * 1000;
// The memory the WMF reader may hold beside the picture (its brushes, bitmaps and fonts).
constexpr long long MaxReaderBytes = 256LL * 1024 * 1024;
// What the helper hands back for a metafile: its canvas's width and height, then its pixels.
constexpr long long DrawingHeadBytes = 8;
constexpr long long MaxDrawingBytes = DrawingHeadBytes + MaxPixels * 4;

// A batch of metafiles drawn by one start of the drawer, each in a copy of it: at most this many,
// of these bytes together; what it hands back is held to one drawing's bytes, the rest drawn
// later. Each copy is ended when it draws for longer than this on the clock.
constexpr int MaxBatchDrawings = 32;
constexpr long long MaxBatchBytes = 4LL * 1024 * 1024;
constexpr int MaxBatchWallMilliseconds = 60000;
// What the drawer ends with for a metafile: its drawing; none (the metafile is damaged); a call of
// another form; none for more work than MaxWork; none, as the system took no filter; none, as the
// drawing ran out of its time (the backstop: it took more work than was counted).
constexpr int DrawerDrawn = 0;
constexpr int DrawerNotDrawn = 1;
constexpr int DrawerMisused = 2;
constexpr int DrawerTooMuchWork = 3;
constexpr int DrawerNotConfined = 4;
constexpr int DrawerOutOfTime = 5;
// A batch's statuses beside the drawer's own: the copy crashed; the drawing did not fit in what
// the batch hands back; the copy ran out of its processor time (or of MaxBatchWallMilliseconds).
constexpr unsigned char BatchCrashed = 6;
constexpr unsigned char BatchLater = 7;
constexpr unsigned char BatchOutOfTime = 8;

struct Canvas
{
    int width = 0;
    int height = 0;
};

// The size a drawing of width by height pixels is drawn at: its own within the bounds, else the
// largest of its shape within them. Nothing for an empty or unreadable size.
inline std::optional<Canvas> canvasFor(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0.5 || height < 0.5)
        return std::nullopt;
    const double scale =
        std::min({1.0, MaxSide / width, MaxSide / height, std::sqrt(double(MaxPixels) / (width * height))});
    return Canvas{std::max(1, int(std::floor(width * scale))), std::max(1, int(std::floor(height * scale)))};
}

// The side a WMF is drawn at the least, on its longer side, its shape kept. A WMF's size is a hint
// (its placeable header's or its window's extent, often of a few dozen pixels), and a card or a
// list shows it larger: drawn at that size, it would be enlarged as pixels. An EMF's bounds are
// the pixels it was drawn in, and it is drawn at them.
constexpr int ShownSide = 1024;

inline std::optional<Canvas> wmfCanvasFor(double width, double height)
{
    if (!canvasFor(width, height) || width >= ShownSide || height >= ShownSide)
        return canvasFor(width, height);
    return width >= height ? canvasFor(ShownSide, height * ShownSide / width)
                           : canvasFor(width * ShownSide / height, ShownSide);
}

// The size an EMF is drawn at, from the bounds its header gives (left, top, right and bottom, 32
// bits each from its ninth byte); nothing for a header too short or a drawing of no size.
inline std::optional<Canvas> emfCanvas(const unsigned char *bytes, long long size)
{
    if (size < 24)
        return std::nullopt;
    const auto at = [bytes](int i) {
        return double(int32_t(uint32_t(bytes[i]) | (uint32_t(bytes[i + 1]) << 8) |
                              (uint32_t(bytes[i + 2]) << 16) | (uint32_t(bytes[i + 3]) << 24)));
    };
    return canvasFor(at(16) - at(8), at(20) - at(12));
}

// The time a drawing may still take, counted in the processor time of the thread that draws: a
// busy machine that gives it less leaves it as much work, and refuses no drawing for that.
class DrawingDeadline
{
public:
    explicit DrawingDeadline(int milliseconds) : m_end(now() + (long long)milliseconds * 1000000) {}
    bool hasExpired() const { return now() > m_end; }

private:
    static long long now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
    }
    long long m_end;
};

} // namespace MetafileBounds
