#include "emfpainting.h"

#include "drawerio.h"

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

void EmfPainting::prepare(int &argc, char **argv)
{
    // No window is shown: the toolkit needs a platform for its fonts alone.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    s_application = std::make_unique<QGuiApplication>(argc, argv);
    // The picture readers a bitmap in the SVG may need, and the font list, are loaded now.
    QImageReader::supportedImageFormats();
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    painter.drawText(0, 1, QStringLiteral("a"));
}

// The walk costs as much as painting plain shapes: most drawings link nothing.
bool EmfPainting::svgWithinBound(const std::string &text)
{
    const QByteArray svg = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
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
            if (pixels > MetafileBounds::MaxPixels)
                return false;
        }
    }
    if (xml.hasError())
        return false;
    return std::all_of(links.cbegin(), links.cend(), [&](const QString &id) { return bitmaps.contains(id); });
}

bool EmfPainting::paint(const std::string &text, const MetafileBounds::Canvas &canvas, int out)
{
    QSvgRenderer renderer;
    if (!renderer.load(QByteArray::fromRawData(text.data(), qsizetype(text.size()))))
        return false;
    QImage picture(canvas.width, canvas.height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return false;
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        if (!painter.isActive())
            return false;
        renderer.render(&painter, QRectF(0, 0, canvas.width, canvas.height));
    }
    const uint32_t size[2] = {uint32_t(canvas.width), uint32_t(canvas.height)};
    if (!DrawerIo::writeAll(out, reinterpret_cast<const char *>(size), sizeof size))
        return false;
    for (int y = 0; y < picture.height(); ++y)
        if (!DrawerIo::writeAll(out, reinterpret_cast<const char *>(picture.constScanLine(y)),
                                size_t(canvas.width) * 4))
            return false;
    return true;
}
