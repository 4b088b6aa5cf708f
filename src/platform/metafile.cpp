#include "metafile.h"

#include "isolatedcall.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtEndian>
#include <QXmlStreamReader>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <time.h>

namespace {

quint16 metafileWord(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint16(p[0] | (p[1] << 8));
}

quint32 metafileDword(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The size a drawing of width by height pixels is drawn at: its own within the bound, else the
// largest of its shape within it. Nothing for an empty or unreadable size.
std::optional<QSize> canvasFor(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0.5 || height < 0.5)
        return std::nullopt;
    const double scale = std::min({1.0, MaxPictureSide / width, MaxPictureSide / height,
                                   std::sqrt(double(MetafileReader::MaxPixels) / (width * height))});
    const int w = std::max(1, int(std::floor(width * scale)));
    const int h = std::max(1, int(std::floor(height * scale)));
    return QSize(w, h);
}

// The time a drawing may still take, counted in the processor time of the thread that draws: a
// busy machine that gives it less leaves it as much work, and refuses no drawing for that.
class DrawingDeadline
{
public:
    explicit DrawingDeadline(int milliseconds) : m_end(now() + qint64(milliseconds) * 1000000) {}
    bool hasExpired() const { return now() > m_end; }

private:
    static qint64 now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    qint64 m_end;
};

// Both libraries run in a copy of the process (IsolatedCall): damaged metafiles make them crash,
// and the EMF converter tears down the font library's process-wide state, which the toolkit
// holds. The copy gets the drawing's time in processor seconds (the libraries' own deadline ends
// it first), and a wall time that only a copy stuck on a lock reaches.
constexpr int CopyCpuSeconds = MetafileReader::MaxMilliseconds / 1000 + 1;
constexpr int CopyWallMilliseconds = 20000;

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
        if (size > size_t(MetafileReader::MaxReaderBytes) - self->used)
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
        if (size > old && size - old > size_t(MetafileReader::MaxReaderBytes) - self->used)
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

// libwmf hands a drawing over as a PNG, written through this sink: the library frees its own
// image only then (an image it hands over as pixels it never frees, and cannot be freed outside it).
int wmfTakePng(void *context, char *buffer, int length)
{
    auto *png = static_cast<QByteArray *>(context);
    // No PNG of the largest drawing comes near this: more is no drawing of ours.
    if (length < 0 || png->size() + length > MetafileReader::MaxPixels * 5)
        return 0;
    png->append(buffer, length);
    return length;
}

// In the copy: the drawing as the canvas's width and height (32 bits each) and the PNG libwmf
// wrote; nothing when it could not be drawn.
QByteArray drawWmf(const QByteArray &bytes)
{
    const DrawingDeadline deadline(MetafileReader::MaxMilliseconds);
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
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return QByteArray();
    }
    wmf_status_function(api, const_cast<DrawingDeadline *>(&deadline), &wmfGoOn);
    QByteArray png;
    auto *device = WMF_GD_GetData(api);
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = &wmfTakePng;
    std::optional<QSize> canvas;
    wmfD_Rect box;
    unsigned int width = 0;
    unsigned int height = 0;
    // The scan reads every record without drawing: the drawing's extent, hence its size.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData())),
                     long(bytes.size())) == wmf_E_None) {
        if (wmf_scan(api, 0, &box) == wmf_E_None &&
            wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None &&
            (canvas = canvasFor(width, height))) {
            device->bbox = box;
            device->width = unsigned(canvas->width());
            device->height = unsigned(canvas->height());
            if (wmf_play(api, 0, &box) != wmf_E_None)
                canvas.reset();
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    if (!canvas || png.isEmpty())
        return QByteArray();
    QByteArray drawn(8, '\0');
    qToLittleEndian(quint32(canvas->width()), drawn.data());
    qToLittleEndian(quint32(canvas->height()), drawn.data() + 4);
    return drawn + png;
}

QImage readWmf(const QByteArray &bytes)
{
    const std::optional<QByteArray> drawn = IsolatedCall::run(
        [&bytes] { return drawWmf(bytes); }, 8 + MetafileReader::MaxPixels * 5, CopyCpuSeconds,
        CopyWallMilliseconds);
    if (!drawn || drawn->size() <= 8)
        return QImage();
    const quint32 width = metafileDword(*drawn, 0);
    const quint32 height = metafileDword(*drawn, 4);
    if (width == 0 || height == 0 || width > quint32(MaxPictureSide) || height > quint32(MaxPictureSide) ||
        qint64(width) * height > MetafileReader::MaxPixels)
        return QImage();
    const QSize canvas{int(width), int(height)};
    QByteArray png = drawn->mid(8);
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    if (reader.size() != canvas)
        return QImage();
    return reader.read();
}

// --- EMF ----------------------------------------------------------------------------------------

constexpr quint32 EmfHeaderRecord = 1;
constexpr quint32 EmfEndRecord = 14;
constexpr qsizetype EmfHeaderBytes = 88;

// The drawing's size from the header's bounds, as the converter takes it; nothing when the
// records do not lie whole inside the bytes, one after the other, up to the end record, or are
// too many.
std::optional<QSize> emfCanvas(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    if (n < EmfHeaderBytes)
        return std::nullopt;
    qsizetype at = 0;
    bool ended = false;
    for (int records = 0; at + 8 <= n; ++records) {
        if (records == MetafileReader::MaxEmfRecords)
            return std::nullopt;
        const quint32 type = metafileDword(bytes, at);
        const quint32 size = metafileDword(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > quint32(n - at) || (at == 0) != (type == EmfHeaderRecord))
            return std::nullopt;
        at += size;
        if (type == EmfEndRecord) {
            ended = true;
            break;
        }
    }
    if (!ended || metafileDword(bytes, 4) < EmfHeaderBytes)
        return std::nullopt;
    const auto left = qint32(metafileDword(bytes, 8));
    const auto top = qint32(metafileDword(bytes, 12));
    const auto right = qint32(metafileDword(bytes, 16));
    const auto bottom = qint32(metafileDword(bytes, 20));
    return canvasFor(double(right) - left, double(bottom) - top);
}

// What the SVG of the converter may hold. Its bitmaps come as data: each must be a PNG or a JPEG,
// and all of them together within MaxPixels. It names nothing beyond its own bytes (no file, no
// address), and the only links inside it lead from a use to a bitmap: the converter writes a
// metafile's texts unescaped, so a text can carry elements of its own, and a use that leads to
// its own group would never end.
bool svgWithinBound(const QByteArray &svg)
{
    // The walk costs as much as drawing plain shapes: most drawings link nothing.
    if (!svg.toLower().contains("href"))
        return true;
    QXmlStreamReader xml(svg);
    QSet<QString> bitmaps;
    QStringList links;
    qint64 pixels = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const bool bitmap = xml.name() == QLatin1String("image");
        const QStringView id = xml.attributes().value(QLatin1String("id"));
        if (bitmap && !id.isEmpty())
            bitmaps.insert(id.toString());
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (!attribute.name().endsWith(QLatin1String("href"), Qt::CaseInsensitive))
                continue;
            const QStringView value = attribute.value();
            if (value.startsWith(QLatin1Char('#'))) {
                links << value.mid(1).toString();
                continue;
            }
            const qsizetype comma = value.indexOf(QLatin1Char(','));
            if (!bitmap || !value.startsWith(QLatin1String("data:image/")) || comma < 0 ||
                !value.left(comma).endsWith(QLatin1String(";base64")))
                return false;
            QByteArray data = QByteArray::fromBase64(value.mid(comma + 1).toLatin1());
            QBuffer buffer(&data);
            QImageReader reader(&buffer);
            const QByteArray format = reader.format();
            const QSize size = reader.size();
            if ((format != "png" && format != "jpeg") || size.isEmpty())
                return false;
            pixels += qint64(size.width()) * size.height();
            if (pixels > MetafileReader::MaxPixels)
                return false;
        }
    }
    if (xml.hasError())
        return false;
    return std::all_of(links.cbegin(), links.cend(), [&](const QString &id) { return bitmaps.contains(id); });
}

// A paint device that passes every drawing call on to a painter on the picture until the time is
// up, and then drops them: the SVG renderer cannot be stopped once it runs.
class TimedPaintEngine : public QPaintEngine
{
public:
    TimedPaintEngine(QImage *canvas, const DrawingDeadline &deadline)
        : QPaintEngine(QPaintEngine::AllFeatures), m_canvas(canvas), m_deadline(deadline)
    {}

    bool expired() const { return m_expired; }

    bool begin(QPaintDevice *) override { return m_painter.begin(m_canvas); }
    bool end() override { return m_painter.end(); }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_painter.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_painter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_painter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyBackground)
            m_painter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_painter.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont)
            m_painter.setFont(state.font());
        // Clips come in the coordinates of the transform given with them.
        if (dirty & DirtyTransform)
            m_painter.setTransform(state.transform());
        if (dirty & DirtyClipEnabled)
            m_painter.setClipping(state.isClipEnabled());
        if (dirty & DirtyClipRegion)
            m_painter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipPath)
            m_painter.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyHints)
            m_painter.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode)
            m_painter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_painter.setOpacity(state.opacity());
    }

    void drawPath(const QPainterPath &path) override
    {
        if (goOn())
            m_painter.drawPath(path);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (!goOn())
            return;
        if (mode == PolylineMode)
            m_painter.drawPolyline(points, count);
        else
            m_painter.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        if (goOn())
            m_painter.drawPixmap(r, pixmap, source);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        if (goOn())
            m_painter.drawImage(r, image, source, flags);
    }

    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &offset) override
    {
        if (goOn())
            m_painter.drawTiledPixmap(r, pixmap, offset);
    }

private:
    bool goOn()
    {
        m_expired = m_expired || m_deadline.hasExpired();
        return !m_expired;
    }

    QImage *m_canvas;
    const DrawingDeadline &m_deadline;
    QPainter m_painter;
    bool m_expired = false;
};

class TimedPaintDevice : public QPaintDevice
{
public:
    TimedPaintDevice(QImage *canvas, const DrawingDeadline &deadline)
        : m_canvas(canvas), m_engine(canvas, deadline)
    {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    bool expired() const { return m_engine.expired(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_canvas->width();
        case PdmHeight:
            return m_canvas->height();
        case PdmWidthMM:
            return int(m_canvas->width() * 25.4 / 96);
        case PdmHeightMM:
            return int(m_canvas->height() * 25.4 / 96);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QImage *m_canvas;
    mutable TimedPaintEngine m_engine;
};

// The SVG of the largest EMF read, with room: its records come out as a few hundred bytes each.
constexpr qint64 MaxSvgBytes = 64 * 1024 * 1024;

// In the copy: the converter's SVG; nothing when it could not convert.
QByteArray emfToSvg(const QByteArray &bytes)
{
    QByteArray input = bytes; // the converter takes its input as writable
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char *>("");
    options.svgDelimiter = true;
    options.emfplus = false; // the plain records that every EMF+ file also carries are drawn
    char *out = nullptr;
    size_t outLength = 0;
    const int converted = emf2svg(input.data(), size_t(input.size()), &out, &outLength, &options);
    QByteArray svg = converted && out ? QByteArray(out, qsizetype(outLength)) : QByteArray();
    std::free(out);
    return svg;
}

QImage readEmf(const QByteArray &bytes, const DrawingDeadline &deadline)
{
    // Qt draws text and pictures only in a graphical application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QImage();
    const auto canvasSize = emfCanvas(bytes);
    if (!canvasSize)
        return QImage();
    const std::optional<QByteArray> converted = IsolatedCall::run(
        [&bytes] { return emfToSvg(bytes); }, MaxSvgBytes, CopyCpuSeconds, CopyWallMilliseconds);
    if (!converted)
        return QImage();
    const QByteArray &svg = *converted;
    if (svg.isEmpty() || deadline.hasExpired() || !svgWithinBound(svg))
        return QImage();
    QSvgRenderer renderer;
    if (!renderer.load(svg) || deadline.hasExpired())
        return QImage();
    QImage picture(*canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::transparent);
    TimedPaintDevice device(&picture, deadline);
    {
        QPainter painter(&device);
        if (!painter.isActive())
            return QImage();
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(*canvasSize)));
    }
    return device.expired() ? QImage() : picture;
}

} // namespace

MetafileReader::Kind MetafileReader::kindOf(const QByteArray &bytes)
{
    if (bytes.size() >= 4 && metafileDword(bytes, 0) == 0x9AC6CDD7)
        return Kind::Wmf;
    if (bytes.size() >= 18 && (metafileWord(bytes, 0) == 1 || metafileWord(bytes, 0) == 2) &&
        metafileWord(bytes, 2) == 9 && (metafileWord(bytes, 4) == 0x0100 || metafileWord(bytes, 4) == 0x0300))
        return Kind::Wmf;
    if (bytes.size() >= 44 && metafileDword(bytes, 0) == EmfHeaderRecord && bytes.mid(40, 4) == " EMF")
        return Kind::Emf;
    return Kind::NotMetafile;
}

QImage MetafileReader::read(const QByteArray &bytes)
{
    const Kind kind = kindOf(bytes);
    if (kind == Kind::NotMetafile || bytes.size() > (kind == Kind::Wmf ? MaxWmfBytes : MaxEmfBytes))
        return QImage();
    if (kind == Kind::Wmf)
        return readWmf(bytes);
    const DrawingDeadline deadline(MaxMilliseconds);
    return readEmf(bytes, deadline);
}

QImage MetafileReader::fromMimeData(const QMimeData *data)
{
    if (!data)
        return QImage();
    // Windows metafiles first, then enhanced ones, under the names desktops and office programs
    // give them.
    const QStringList formats = data->formats();
    for (const char *kind : {"wmf", "emf"}) {
        for (const QString &format : formats) {
            const QString name = format.toLower();
            if (!name.contains(QLatin1String(kind)))
                continue;
            const QImage picture = read(data->data(format));
            if (!picture.isNull())
                return picture;
        }
    }
    return QImage();
}
