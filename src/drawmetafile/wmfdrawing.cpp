#include "wmfdrawing.h"

#include "drawerio.h"
#include "wmfworkmeter.h"

#include "platform/pictures/metafilebounds.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using namespace MetafileBounds;

// libwmf's own allocations (its objects, bitmaps, fonts and paths), counted against
// MaxReaderBytes: past it the library gets no memory, and takes the metafile for a failed one.
struct WmfMemory
{
    static constexpr size_t Head = 16; // keeps the blocks aligned as malloc's are
    size_t used = 0;

    static size_t &sizeOf(void *block)
    {
        return *reinterpret_cast<size_t *>(static_cast<char *>(block) - Head);
    }

    static void *allocate(void *context, size_t size)
    {
        auto *self = static_cast<WmfMemory *>(context);
        if (size > size_t(MaxReaderBytes) - self->used)
            return nullptr;
        char *raw = static_cast<char *>(std::malloc(size + Head));
        if (!raw)
            return nullptr;
        self->used += size;
        *reinterpret_cast<size_t *>(raw) = size;
        return raw + Head;
    }

    static void *reallocate(void *context, void *block, size_t size)
    {
        if (!block)
            return allocate(context, size);
        auto *self = static_cast<WmfMemory *>(context);
        const size_t old = sizeOf(block);
        if (size > old && size - old > size_t(MaxReaderBytes) - self->used)
            return nullptr;
        char *raw = static_cast<char *>(std::realloc(static_cast<char *>(block) - Head, size + Head));
        if (!raw)
            return nullptr;
        self->used = self->used - old + size;
        *reinterpret_cast<size_t *>(raw) = size;
        return raw + Head;
    }

    static void release(void *context, void *block)
    {
        if (!block)
            return;
        static_cast<WmfMemory *>(context)->used -= sizeOf(block);
        std::free(static_cast<char *>(block) - Head);
    }
};

// What libwmf asks after every record: whether to stop.
struct Progress
{
    DrawingDeadline deadline{MaxMilliseconds};
    bool outOfTime = false;
    std::optional<WmfWorkMeter> meter; // while the records are drawn, after their scan

    static int stop(void *context, float)
    {
        auto *self = static_cast<Progress *>(context);
        if (self->meter && (!self->meter->chargeRecord() || self->meter->unreadableBitmap()))
            return 1;
        self->outOfTime = self->deadline.hasExpired();
        return self->outOfTime ? 1 : 0;
    }
};

// The canvas as the program takes it, a slice at a time: the library's pixels keep a
// transparency of their own in their top bits, which no drawing of a metafile shows, so every
// pixel is written opaque, as in the library's own pictures.
bool writeCanvas(const int *pixels, const Canvas &canvas, int out)
{
    const uint32_t size[2] = {uint32_t(canvas.width), uint32_t(canvas.height)};
    if (!DrawerIo::writeAll(out, reinterpret_cast<const char *>(size), sizeof size))
        return false;
    constexpr size_t Slice = 16384;
    uint32_t slice[Slice];
    const size_t count = size_t(canvas.width) * size_t(canvas.height);
    for (size_t at = 0; at < count; at += Slice) {
        const size_t n = std::min(Slice, count - at);
        for (size_t i = 0; i < n; ++i)
            slice[i] = 0xFF000000u | (uint32_t(pixels[at + i]) & 0x00FFFFFFu);
        if (!DrawerIo::writeAll(out, reinterpret_cast<const char *>(slice), n * sizeof *slice))
            return false;
    }
    return true;
}

} // namespace

// The library's picture is never freed: the process ends next.
DrawingResult WmfDrawing::draw(std::string &bytes, int out, WorkCount &work)
{
    Progress progress;
    WmfMemory memory;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.context = &memory;
    options.malloc = &WmfMemory::allocate;
    options.realloc = &WmfMemory::reallocate;
    options.free = &WmfMemory::release;
    options.function = wmf_gd_function;
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI *api = nullptr;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None)
        return DrawingResult::NotDrawn;
    wmf_status_function(api, &progress, &Progress::stop);
    auto *device = WMF_GD_GetData(api);
    device->type = wmf_gd_image;
    wmfD_Rect box;
    unsigned int width = 0;
    unsigned int height = 0;
    // The scan reads every record without drawing: the drawing's extent, hence its size.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size())) !=
            wmf_E_None ||
        wmf_scan(api, 0, &box) != wmf_E_None || wmf_display_size(api, &width, &height, 96, 96) != wmf_E_None)
        return DrawingResult::NotDrawn;
    const std::optional<Canvas> canvas = wmfCanvasFor(width, height);
    if (!canvas)
        return DrawingResult::NotDrawn;
    device->bbox = box;
    device->width = unsigned(canvas->width);
    device->height = unsigned(canvas->height);
    progress.meter.emplace(api, box, canvas->width, canvas->height, work);
    if (!progress.meter->chargeCanvas())
        return DrawingResult::TooMuchWork;
    const bool played = wmf_play(api, 0, &box) == wmf_E_None;
    // The deadline is a backstop that the work bound keeps it far from: past it, the drawing took
    // more work than was counted.
    if (progress.meter->exceeded())
        return DrawingResult::TooMuchWork;
    if (progress.outOfTime)
        return DrawingResult::OutOfTime;
    const int *pixels = played && !progress.meter->unreadableBitmap() && device->gd_image
                            ? wmf_gd_image_pixels(device->gd_image)
                            : nullptr;
    return pixels && writeCanvas(pixels, *canvas, out) ? DrawingResult::Drawn : DrawingResult::NotDrawn;
}
