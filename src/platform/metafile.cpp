#include "metafile.h"

#include "containedprocess.h"
#include "pathutils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QGuiApplication>
#include <QImageReader>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

static_assert(MetafileBounds::MaxSide == MaxPictureSide && MetafileBounds::MaxPixels == MaxPicturePixels / 4,
              "a metafile's drawing is a picture within the picture bounds");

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

using MetafileBounds::DrawingDeadline;

// The drawer gets the drawing's time in processor seconds (its own deadline ends the drawing
// first), and a clock time that only a drawer stuck outside its work reaches.
constexpr int DrawerCpuSeconds = MetafileReader::MaxMilliseconds / 1000 + 1;

std::atomic<int> s_drawerRuns{0};

// The drawer's statuses beside 0 (a drawing) and 1 (none).
constexpr int DrawerTooMuchWork = 3;
constexpr int DrawerNotConfined = 4;
// The system's loader cannot run it (a library it needs is missing).
constexpr int DrawerNotLoaded = 127;

// The drawer file that failed to start, as it was then, and when: it is not started again until
// it changes or a while has passed (a start can fail for want of memory or processes). The drawer
// last said in the log to be missing or failing.
constexpr int DrawerRetryMilliseconds = 60000;
QMutex s_drawerLock;
QString s_failedDrawer;
QDeadlineTimer s_drawerRetry;
QString s_loggedDrawer;

QString identityOf(const QFileInfo &file)
{
    return file.absoluteFilePath() + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
           QString::number(file.lastModified().toMSecsSinceEpoch());
}

// Said once in the log for each drawer that cannot be run, until one can.
void logDrawerState(const QString &program, bool canRun)
{
    const QMutexLocker locker(&s_drawerLock);
    if (canRun) {
        s_loggedDrawer.clear();
        return;
    }
    if (s_loggedDrawer == program)
        return;
    s_loggedDrawer = program;
    qWarning("Metafiles are not drawn: the metafile drawer %s is missing or cannot be run",
             qUtf8Printable(program));
}

// What the drawer hands back for the metafile; nothing, and why, when it did not end well with a
// drawing within the bound.
std::optional<QByteArray> runDrawer(const char *kind, const QByteArray &bytes, qint64 maxBytes,
                                    PictureRefusal *why)
{
    *why = PictureRefusal::Unreadable;
    const QString program = MetafileReader::drawerProgram();
    const bool canRun = MetafileReader::drawerCanRun();
    logDrawerState(program, canRun);
    if (!canRun) {
        *why = PictureRefusal::DrawerMissing;
        return std::nullopt;
    }
    ++s_drawerRuns;
    ContainedProcess drawer;
    if (!drawer.start(program, {QString::fromLatin1(kind)}, QString(), {bytes, maxBytes, DrawerCpuSeconds}))
        return std::nullopt;
    const bool ended = drawer.waitHere(QDeadlineTimer(MetafileReader::MaxWallMilliseconds));
    const ContainedProcess::State state = drawer.state();
    const int status = state == ContainedProcess::State::Exited ? drawer.exitCode() : -1;
    if (state == ContainedProcess::State::ExecFailed || status == DrawerNotLoaded ||
        status == DrawerNotConfined) {
        {
            const QMutexLocker locker(&s_drawerLock);
            s_failedDrawer = identityOf(QFileInfo(program));
            s_drawerRetry.setRemainingTime(DrawerRetryMilliseconds);
        }
        logDrawerState(program, false);
        *why = PictureRefusal::DrawerMissing;
        return std::nullopt;
    }
    if (status == DrawerTooMuchWork)
        *why = PictureRefusal::TooMuchWork;
    if (!ended || status != 0)
        return std::nullopt;
    *why = PictureRefusal::None;
    return drawer.output();
}

// --- WMF ----------------------------------------------------------------------------------------

QImage readWmf(const QByteArray &bytes, PictureRefusal *why)
{
    const std::optional<QByteArray> drawn = runDrawer("wmf", bytes, MetafileBounds::MaxWmfDrawingBytes, why);
    if (!drawn)
        return QImage();
    *why = PictureRefusal::Unreadable;
    if (drawn->size() < MetafileBounds::WmfHeadBytes)
        return QImage();
    quint32 size[2];
    std::memcpy(size, drawn->constData(), sizeof size);
    const auto [width, height] = size;
    if (width == 0 || height == 0 || width > quint32(MaxPictureSide) || height > quint32(MaxPictureSide) ||
        qint64(width) * height > MetafileReader::MaxPixels ||
        drawn->size() != MetafileBounds::WmfHeadBytes + qint64(width) * height * 4)
        return QImage();
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    const char *pixels = drawn->constData() + MetafileBounds::WmfHeadBytes;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), pixels + qsizetype(y) * width * 4, size_t(width) * 4);
    *why = PictureRefusal::None;
    return picture;
}

// --- EMF ----------------------------------------------------------------------------------------

constexpr quint32 EmfHeaderRecord = 1;
constexpr quint32 EmfEndRecord = 14;
// The texts the converter draws, each of which has its font looked up.
constexpr quint32 EmfTextRecordA = 83;
constexpr quint32 EmfTextRecordW = 84;
constexpr qsizetype EmfHeaderBytes = 88;

// The drawing's size from the header's bounds, as the converter takes it; nothing when the
// records do not lie whole inside the bytes, one after the other, up to the end record, or are
// too many, or hold too many texts.
std::optional<QSize> emfCanvas(const QByteArray &bytes, PictureRefusal *why)
{
    *why = PictureRefusal::Unreadable;
    const qsizetype n = bytes.size();
    if (n < EmfHeaderBytes)
        return std::nullopt;
    qsizetype at = 0;
    bool ended = false;
    int texts = 0;
    for (int records = 0; at + 8 <= n; ++records) {
        if (records == MetafileReader::MaxEmfRecords)
            return std::nullopt;
        const quint32 type = metafileDword(bytes, at);
        const quint32 size = metafileDword(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > quint32(n - at) || (at == 0) != (type == EmfHeaderRecord))
            return std::nullopt;
        if ((type == EmfTextRecordA || type == EmfTextRecordW) && ++texts > MetafileReader::MaxEmfTexts) {
            *why = PictureRefusal::TooManyTexts;
            return std::nullopt;
        }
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
    const auto canvas = MetafileBounds::canvasFor(double(right) - left, double(bottom) - top);
    if (!canvas)
        return std::nullopt;
    return QSize(canvas->width, canvas->height);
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

QImage readEmf(const QByteArray &bytes, const DrawingDeadline &deadline, PictureRefusal *why)
{
    *why = PictureRefusal::Unreadable;
    // Qt draws text and pictures only in a graphical application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QImage();
    const auto canvasSize = emfCanvas(bytes, why);
    if (!canvasSize)
        return QImage();
    const std::optional<QByteArray> converted = runDrawer("emf", bytes, MetafileBounds::MaxSvgBytes, why);
    if (!converted)
        return QImage();
    *why = PictureRefusal::Unreadable;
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
    if (device.expired())
        return QImage();
    *why = PictureRefusal::None;
    return picture;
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

MetafileReader::Kind MetafileReader::kindOfFile(const QString &path)
{
    QFile f(path);
    return OpenRegularFile(f) ? kindOf(f.read(EmfHeaderBytes)) : Kind::NotMetafile;
}

QImage MetafileReader::read(const QByteArray &bytes, PictureRefusal *why)
{
    PictureRefusal refusal = PictureRefusal::Unreadable;
    QImage picture;
    const Kind kind = kindOf(bytes);
    if (kind == Kind::Wmf && bytes.size() <= MaxWmfBytes) {
        picture = readWmf(bytes, &refusal);
    } else if (kind == Kind::Emf && bytes.size() <= MaxEmfBytes) {
        const DrawingDeadline deadline(MaxMilliseconds);
        picture = readEmf(bytes, deadline, &refusal);
    }
    if (why)
        *why = picture.isNull() ? refusal : PictureRefusal::None;
    return picture;
}

bool MetafileReader::drawerCanRun()
{
    const QFileInfo drawer(drawerProgram());
    if (!drawer.isFile() || !drawer.isExecutable())
        return false;
    const QMutexLocker locker(&s_drawerLock);
    return s_failedDrawer != identityOf(drawer) || s_drawerRetry.hasExpired();
}

int MetafileReader::drawerRuns()
{
    return s_drawerRuns;
}

QString MetafileReader::drawerProgram()
{
    const QString named = qEnvironmentVariable("QUENDAL_METAFILE_DRAWER");
    if (!named.isEmpty())
        return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/drawmetafile");
}
