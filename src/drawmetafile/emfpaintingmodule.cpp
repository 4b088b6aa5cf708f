// The painting of an EMF's SVG, a module of the drawer that it loads for EMF alone: the toolkit it
// links takes a WMF's drawing, which needs none of it, as long again to start.
#include "drawerio.h"
#include "emfworkmeter.h"
#include "workcount.h"

#include "platform/pictures/metafilebounds.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QGuiApplication> s_application;

} // namespace

// What painting needs that it would load later: the toolkit, its fonts and its picture readers,
// made ready before the drawer gives up what drawing never needs.
extern "C" __attribute__((visibility("default"))) void quendal_emf_prepare(int *argc, char **argv)
{
    // No window is shown: the toolkit needs a platform for its fonts alone.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    s_application = std::make_unique<QGuiApplication>(*argc, argv);
    // The picture readers a bitmap in the SVG may need, and the font list, are loaded now.
    QImageReader::supportedImageFormats();
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    painter.drawText(0, 1, QStringLiteral("a"));
}

namespace {

// The work of reading the SVG, a byte, and of reading a bitmap in it, a pixel; the canvas's, a pixel
// made, cleared, painted into and handed over: a large canvas costs as much as a few fills of it.
constexpr double SvgByteWork = 6;
constexpr double BitmapPixelWork = 2;
constexpr double CanvasPixelWork = 3.5;

// Whether the SVG holds only what the drawing may hold: its bitmaps PNG or JPEG data, within
// MaxPixels together; no file or address; no link but from a use to a bitmap. The walk costs as
// much as painting plain shapes: most drawings link nothing. bitmapPixels: those of its bitmaps.
bool svgWithinBound(const QByteArray &svg, qint64 &bitmapPixels)
{
    bitmapPixels = 0;
    if (!svg.toLower().contains("href"))
        return true;
    QXmlStreamReader xml(svg);
    QSet<QString> bitmaps;
    QStringList links;
    qint64 &pixels = bitmapPixels;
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
            if (pixels > MetafileBounds::MaxPixels)
                return false;
        }
    }
    if (xml.hasError())
        return false;
    return std::all_of(links.cbegin(), links.cend(), [&](const QString &id) { return bitmaps.contains(id); });
}

} // namespace

// Paints the SVG into a canvas of width by height and writes it to the file descriptor out, as a
// WMF's drawing is written, its pixels 0xAARRGGBB premultiplied, charging its work to what the
// drawing has left (allowed); used: the work it took. 0 when it did, 1 when it could not, 3 when
// its work was past what it had.
extern "C" __attribute__((visibility("default"))) int
quendal_emf_paint(const char *text, size_t size, int width, int height, int out, double allowed, double *used)
{
    const MetafileBounds::Canvas canvas{width, height};
    const QByteArray svg = QByteArray::fromRawData(text, qsizetype(size));
    WorkCount work(allowed);
    const auto result = [&](int status) {
        *used = work.used();
        return status;
    };
    // Its bytes and canvas are charged before its bitmaps are looked at, which takes decoding them;
    // its bitmaps' pixels once they are known.
    if (!work.charge(double(svg.size()) * SvgByteWork +
                     double(canvas.width) * canvas.height * CanvasPixelWork))
        return result(3);
    qint64 bitmapPixels = 0;
    if (!svgWithinBound(svg, bitmapPixels))
        return result(1);
    if (!work.charge(double(bitmapPixels) * BitmapPixelWork))
        return result(3);
    QSvgRenderer renderer;
    if (!renderer.load(svg))
        return result(1);
    QImage picture(canvas.width, canvas.height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return result(1);
    picture.fill(Qt::transparent);
    {
        EmfWorkMeter meter(picture, work);
        QPainter painter(&meter);
        if (!painter.isActive())
            return result(1);
        renderer.render(&painter, QRectF(0, 0, canvas.width, canvas.height));
    }
    if (work.exceeded())
        return result(3);
    const uint32_t head[2] = {uint32_t(canvas.width), uint32_t(canvas.height)};
    if (!DrawerIo::writeAll(out, reinterpret_cast<const char *>(head), sizeof head))
        return result(1);
    // The lines lie one after the other, each of width pixels.
    if (!DrawerIo::writeAll(out, reinterpret_cast<const char *>(picture.constBits()),
                            size_t(picture.sizeInBytes())))
        return result(1);
    return result(0);
}
