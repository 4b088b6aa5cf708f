#include "textpicture.h"

#include "picture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace {

// Resources are found by their address alone, whatever their type.
QUrl pngUrl(const QString &name)
{
    return QUrl(name + QStringLiteral("#png"));
}

// Only the window's thread paints screen pictures; a layout on another thread takes images.
bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication *>(app) && QThread::currentThread() == app->thread();
}

// How many device pixels a box gives a pixel of its layout: its device pixel ratio and its
// logical resolution (the toolkit lays a picture out larger on a screen above 96 dpi).
double screenScale()
{
    const QScreen *screen = onWindowThread() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return 1;
    return std::max(1.0, screen->devicePixelRatio() * screen->logicalDotsPerInchY() / 96.0);
}

// The size of the copy painted for a picture of that size shown at shown times scale: no larger
// than the picture, whose own pixels are all there is to show.
QSize copySize(QSize picture, QSizeF shown, double scale)
{
    const auto side = [scale](double length, int own) {
        const double wanted = std::ceil(length * scale - 1e-6);
        return wanted >= own ? own : std::max(1, int(wanted));
    };
    return {side(shown.width(), picture.width()), side(shown.height(), picture.height())};
}

QVariant paintCopy(const QImage &image, QSize size)
{
    QImage copy =
        size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (onWindowThread())
        return QPixmap::fromImage(std::move(copy));
    return copy;
}

QSize resourceSize(const QVariant &resource)
{
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().size();
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>().size();
    return {};
}

} // namespace

QTextImageFormat TextPicture::add(QTextDocument *doc, const QImage &image, const QByteArray &bytes,
                                  QSizeF shown)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("rtfimage:%1").arg(++counter);
    // A PNG larger than a card shows is kept, and stored, at the size shown.
    QByteArray png = pngSize(bytes) == image.size() ? bytes : QByteArray();
    if (png.isEmpty()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (shown.isEmpty())
        shown = image.size();
    doc->addResource(QTextDocument::ImageResource, QUrl(name),
                     paintCopy(image, copySize(image.size(), shown, screenScale())));
    doc->addResource(QTextDocument::UserResource, pngUrl(name), png);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    return format;
}

QByteArray TextPicture::png(const QTextDocument *doc, const QString &name)
{
    return doc->resource(QTextDocument::UserResource, pngUrl(name)).toByteArray();
}

QSize TextPicture::pngSize(const QByteArray &png)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 24 || !png.startsWith(QByteArrayView(signature, 8)) || png.mid(12, 4) != "IHDR")
        return {};
    const auto at = [&png](int i) {
        const auto *b = reinterpret_cast<const uchar *>(png.constData()) + i;
        return qint64(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const qint64 w = at(16), h = at(20);
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
        return {};
    return QSize(int(w), int(h));
}

void TextPicture::prepare(QTextDocument *doc, double scale)
{
    // The largest place each picture takes: a picture may stand in the text more than once.
    QHash<QString, QSizeF> shown;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            QSizeF &size = shown[image.name()];
            size = size.expandedTo(QSizeF(image.width(), image.height()));
        }
    }
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QByteArray stored = png(doc, it.key());
        const QSize own = pngSize(stored);
        if (own.isEmpty())
            continue;
        const QSize size = copySize(own, it.value().isEmpty() ? QSizeF(own) : it.value(), scale);
        const QUrl url(it.key());
        if (resourceSize(doc->resource(QTextDocument::ImageResource, url)) == size)
            continue;
        const QImage picture = PictureFromBytes(stored);
        if (!picture.isNull())
            doc->addResource(QTextDocument::ImageResource, url, paintCopy(picture, size));
    }
}
