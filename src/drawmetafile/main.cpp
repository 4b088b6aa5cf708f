// The metafile drawer: draws one Windows metafile for the program, in a process of its own.
//
//   drawmetafile wmf|emf < metafile > drawing
//
// The metafile libraries are no longer maintained: on damaged input they crash or loop, and the
// EMF converter tears down the font library's process-wide state. Here all of that ends with this
// process, which the program starts afresh (never a copy of itself, whose other threads' locks a
// copy would keep) for each metafile, with a bound on its processor time.
//
// A WMF comes back as its canvas's width and height (32 bits each) and its pixels, row by row, 32
// bits each as 0xffRRGGBB, all in this machine's byte order; an EMF as the converter's SVG. The
// status is 0 with a drawing, 1 without one, 2 for a call of another form.
#include "platform/metafilebounds.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

namespace {

using namespace MetafileBounds;

// --- WMF ----------------------------------------------------------------------------------------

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

// libwmf asks after every record whether to go on.
int wmfGoOn(void *context, float)
{
    return static_cast<const DrawingDeadline *>(context)->hasExpired() ? 1 : 0;
}

// The drawing as the canvas's size and its pixels; empty when it could not be drawn. The library's
// picture is never freed: the process ends next.
std::string drawWmf(std::string &bytes)
{
    const DrawingDeadline deadline(MaxMilliseconds);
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
        return std::string();
    wmf_status_function(api, const_cast<DrawingDeadline *>(&deadline), &wmfGoOn);
    auto *device = WMF_GD_GetData(api);
    device->type = wmf_gd_image;
    wmfD_Rect box;
    unsigned int width = 0;
    unsigned int height = 0;
    // The scan reads every record without drawing: the drawing's extent, hence its size.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size())) !=
            wmf_E_None ||
        wmf_scan(api, 0, &box) != wmf_E_None || wmf_display_size(api, &width, &height, 96, 96) != wmf_E_None)
        return std::string();
    const std::optional<Canvas> canvas = canvasFor(width, height);
    if (!canvas)
        return std::string();
    device->bbox = box;
    device->width = unsigned(canvas->width);
    device->height = unsigned(canvas->height);
    if (wmf_play(api, 0, &box) != wmf_E_None || !device->gd_image)
        return std::string();
    const int *pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels)
        return std::string();
    const size_t count = size_t(canvas->width) * size_t(canvas->height);
    std::string drawn(size_t(WmfHeadBytes) + count * 4, '\0');
    const uint32_t size[2] = {uint32_t(canvas->width), uint32_t(canvas->height)};
    std::memcpy(drawn.data(), size, sizeof size);
    auto *out = reinterpret_cast<uint32_t *>(drawn.data() + WmfHeadBytes);
    // The library's pixels keep a transparency of their own in their top bits, which no drawing
    // of a metafile shows: every pixel is opaque, as in the library's own pictures.
    for (size_t i = 0; i < count; ++i)
        out[i] = 0xFF000000u | (uint32_t(pixels[i]) & 0x00FFFFFFu);
    return drawn;
}

// --- EMF ----------------------------------------------------------------------------------------

std::string emfToSvg(std::string &bytes)
{
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char *>("");
    options.svgDelimiter = true;
    options.emfplus = false; // the plain records that every EMF+ file also carries are drawn
    char *out = nullptr;
    size_t outLength = 0;
    if (!emf2svg(bytes.data(), bytes.size(), &out, &outLength, &options) || !out ||
        outLength > size_t(MaxSvgBytes))
        return std::string();
    return std::string(out, outLength);
}

// --- The process --------------------------------------------------------------------------------

// Standard input up to limit bytes; false when it holds more or cannot be read.
bool readInput(std::string &bytes, long long limit)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if ((long long)bytes.size() + n > limit)
            return false;
        bytes.append(chunk, size_t(n));
    }
}

bool writeAll(const std::string &bytes)
{
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(1, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string kind = argc == 2 ? argv[1] : "";
    if (kind != "wmf" && kind != "emf")
        return 2;
#ifndef DRAWER_ASAN
    // Beyond the WMF reader's own bound: no library here takes more than this for a metafile
    // within the byte bounds. (The address sanitizer maps terabytes it never uses.)
    const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    std::string bytes;
    if (!readInput(bytes, kind == "wmf" ? MaxWmfBytes : MaxEmfBytes))
        ::_exit(1);
    const std::string drawing = kind == "wmf" ? drawWmf(bytes) : emfToSvg(bytes);
    // _exit: what the libraries left allocated goes with the process, unlooked-at.
    ::_exit(!drawing.empty() && writeAll(drawing) ? 0 : 1);
}
