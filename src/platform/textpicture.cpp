#include "textpicture.h"

#include "asidework.h"
#include "picture.h"
#include "textpicturecopies.h"
#include "textpicturehandler.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace {
// A picture as its document keeps it: the bytes stored, the size it is shown at, at most
// (empty when it cannot be shown), and how far its copy is.
struct StoredPicture
{
    QByteArray bytes;
    QSize own;
    TextPicture::State state = TextPicture::State::Shown;
};

// Laid out at this many pixels a side when nothing tells the picture's size.
constexpr double UnknownSide = 96;

std::function<QString(const QString &)> s_translate;
} // namespace

Q_DECLARE_METATYPE(StoredPicture)

namespace {
// Resources are found by their address alone, whatever their type: the copy is the image
// resource under the picture's name, the rest a user resource beside it.
QUrl storedUrl(const QString &name)
{
    return QUrl(name + QStringLiteral("#picture"));
}

StoredPicture storedPicture(const QTextDocument *doc, const QString &name)
{
    return doc->resource(QTextDocument::UserResource, storedUrl(name)).value<StoredPicture>();
}

void setStoredPicture(QTextDocument *doc, const QString &name, const StoredPicture &picture)
{
    doc->addResource(QTextDocument::UserResource, storedUrl(name), QVariant::fromValue(picture));
}

bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication *>(app) && QThread::currentThread() == app->thread();
}

bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
}

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The size of the copy painted for a picture of that size filling painted device pixels: no
// larger than the picture, whose own pixels are all there is to show.
QSize copySize(QSize own, QSizeF painted)
{
    const auto side = [](double length, int whole) {
        const double wanted = std::ceil(length - 1e-6);
        return wanted >= whole ? whole : std::max(1, int(wanted));
    };
    return {side(painted.width(), own.width()), side(painted.height(), own.height())};
}

// Whether a copy serves for a place of that size: it has the pixels (a pixel's rounding aside),
// or all the picture has.
bool serves(const QImage &copy, QSize size, QSize own)
{
    return !copy.isNull() &&
           ((copy.width() >= size.width() - 1 && copy.height() >= size.height() - 1) || copy.size() == own);
}

QString noteText(TextPicture::State state)
{
    const bool drawing = state == TextPicture::State::Drawing;
    const QString key = drawing ? QStringLiteral("picturedrawing") : QStringLiteral("picturenotshown");
    if (s_translate)
        return s_translate(key);
    return drawing ? QStringLiteral("Drawing the picture…")
                   : QStringLiteral("This picture cannot be shown: it is damaged, of a format not read, "
                                    "or too large.");
}

// What stands in a picture's place while its copy is made, or when it cannot be shown.
void paintNote(QPainter *painter, const QRectF &rect, const QTextDocument *doc, TextPicture::State state)
{
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setPen(QPen(QColor(0xB4, 0xB4, 0xB4), 0));
    painter->setBrush(QColor(0xEC, 0xEC, 0xEC));
    painter->drawRect(rect);
    painter->setFont(doc->defaultFont());
    painter->setPen(QColor(0x50, 0x50, 0x50));
    painter->drawText(rect.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, noteText(state));
    painter->restore();
}

void paintCopy(QPainter *painter, const QRectF &rect, const QImage &copy)
{
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, copy);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// A picture put into the document by other means than ours, painted as it is.
void paintOther(QPainter *painter, const QRectF &rect, QTextDocument *doc, const QString &name)
{
    const QVariant resource = doc->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.userType() == QMetaType::QImage && !resource.value<QImage>().isNull())
        paintCopy(painter, rect, resource.value<QImage>());
    else if (resource.userType() == QMetaType::QPixmap && onWindowThread())
        painter->drawPixmap(rect, resource.value<QPixmap>(), QRectF());
    else
        paintNote(painter, rect, doc, TextPicture::State::Refused);
}

QSizeF otherSize(const QTextDocument *doc, const QString &name)
{
    const QVariant resource = doc->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>().size();
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().size();
    return {UnknownSide, UnknownSide};
}

// Asks for the copy of a picture of doc at size: it, when it is made now (kept, or cheap), else
// null, the picture then drawing (it gets the copy when made, and its layout paints again) or
// refused. Window's thread only.
QImage askCopy(QTextDocument *doc, const QString &name, QSize size)
{
    StoredPicture picture = storedPicture(doc, name);
    const QPointer<QTextDocument> asker(doc);
    const TextPictureCopies::Look look =
        TextPictureCopies::look(picture.bytes, size, [asker, name](const QImage &copy) {
            // The document may hold another text by now (the next card): only a picture it still
            // holds takes the copy, and a larger one stays.
            if (!asker || TextPicture::stored(asker, name).isEmpty())
                return;
            const StoredPicture now = storedPicture(asker, name);
            if (copy.isNull() || !serves(TextPicture::copy(asker, name), copy.size(), now.own))
                TextPicture::give(asker, name, copy);
            else
                setStoredPicture(asker, name, {now.bytes, now.own, TextPicture::State::Shown});
            Q_EMIT asker->documentLayout()->update();
        });
    switch (look.state) {
    case TextPictureCopies::State::Made:
        TextPicture::give(doc, name, look.copy);
        return look.copy;
    case TextPictureCopies::State::Refused:
        TextPicture::give(doc, name, QImage());
        break;
    case TextPictureCopies::State::Making:
        picture.state = TextPicture::State::Drawing;
        setStoredPicture(doc, name, picture);
        break;
    }
    return QImage();
}
} // namespace

QTextImageFormat TextPicture::add(QTextDocument *doc, const QByteArray &bytes, QSizeF shown, QSizeF otherwise)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("rtfimage:%1").arg(++counter);
    // Read from the header alone: nothing is decoded until the picture is painted.
    const PictureClaim claim = PictureClaimOf(bytes);
    StoredPicture picture{bytes, claim.verdict == PictureClaim::Fits ? claim.shown : QSize(), State::Shown};
    if (picture.own.isEmpty())
        picture.state = State::Refused;
    if (shown.isEmpty())
        shown = !picture.own.isEmpty()
                    ? QSizeF(picture.own)
                    : (!otherwise.isEmpty() ? otherwise : QSizeF(UnknownSide, UnknownSide));
    setStoredPicture(doc, name, picture);
    // No copy yet; an entry all the same, so that the document never looks for one elsewhere.
    doc->addResource(QTextDocument::ImageResource, QUrl(name), QImage());
    TextPictureHandler::install(doc);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    return format;
}

QTextImageFormat TextPicture::add(QTextDocument *doc, const QImage &image)
{
    const QTextImageFormat format = add(doc, pngOf(image), image.size());
    // The picture itself is the largest copy it can have.
    QImage copy = image;
    copy.convertTo(copy.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    give(doc, format.name(), copy);
    return format;
}

std::optional<QByteArray> TextPicture::storable(const QByteArray &bytes)
{
    const bool own = isPng(bytes) || isJpeg(bytes);
    if (own && bytes.size() <= MaxStoredBytes)
        return bytes;
    const std::optional<QByteArray> png = AsideWork::run<QByteArray>([bytes] {
        const QImage picture = RasterFromBytes(bytes);
        return picture.isNull() ? QByteArray() : pngOf(picture);
    });
    if (!png)
        return std::nullopt;
    if (own && (png->isEmpty() || png->size() >= bytes.size()))
        return bytes;
    return png;
}

QByteArray TextPicture::stored(const QTextDocument *doc, const QString &name)
{
    return storedPicture(doc, name).bytes;
}

TextPicture::State TextPicture::state(const QTextDocument *doc, const QString &name)
{
    return storedPicture(doc, name).state;
}

QImage TextPicture::copy(const QTextDocument *doc, const QString &name)
{
    return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
}

QList<TextPicture::Wanted> TextPicture::wanted(const QTextDocument *doc, double scale)
{
    // The largest place each picture takes: a picture may stand in the text more than once.
    QHash<QString, QSizeF> places;
    QTextDocument *laidOut = const_cast<QTextDocument *>(doc);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            QSizeF &place = places[format.toImageFormat().name()];
            place = place.expandedTo(laidOutSize(laidOut, format));
        }
    }
    QList<Wanted> wanted;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const StoredPicture picture = storedPicture(doc, it.key());
        if (picture.bytes.isEmpty() || picture.state == State::Refused)
            continue;
        const QSize size = copySize(picture.own, it.value() * scale);
        if (!serves(copy(doc, it.key()), size, picture.own))
            wanted.append({it.key(), picture.bytes, size});
    }
    return wanted;
}

void TextPicture::give(QTextDocument *doc, const QString &name, const QImage &copy)
{
    StoredPicture picture = storedPicture(doc, name);
    if (picture.bytes.isEmpty())
        return;
    if (copy.isNull()) {
        picture.state = State::Refused;
    } else {
        doc->addResource(QTextDocument::ImageResource, QUrl(name), copy);
        picture.state = State::Shown;
    }
    setStoredPicture(doc, name, picture);
}

void TextPicture::prepare(QTextDocument *doc, double scale)
{
    TextPictureHandler::install(doc);
    const QList<Wanted> pictures = wanted(doc, scale);
    if (pictures.isEmpty())
        return;
    if (!onWindowThread()) {
        for (const Wanted &w : pictures)
            give(doc, w.name, TextPictureCopies::make(w.bytes, w.size));
        return;
    }
    QList<TextPictureCopies::Wanted> asked;
    for (const Wanted &w : pictures)
        asked.append({w.bytes, w.size});
    const std::optional<QList<QImage>> copies = TextPictureCopies::makeAside(asked);
    if (!copies)
        return;
    for (qsizetype i = 0; i < pictures.size(); ++i)
        give(doc, pictures.at(i).name, copies->at(i));
}

QSizeF TextPicture::laidOutSize(QTextDocument *doc, const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    QSizeF size(qRound(image.width()), qRound(image.height()));
    if (!image.hasProperty(QTextFormat::ImageWidth) || !image.hasProperty(QTextFormat::ImageHeight)) {
        const QSizeF other = otherSize(doc, image.name());
        if (!image.hasProperty(QTextFormat::ImageWidth))
            size.setWidth(other.width());
        if (!image.hasProperty(QTextFormat::ImageHeight))
            size.setHeight(other.height());
    }
    // As the toolkit lays a picture out: larger on a device above 96 dpi.
    if (const QPaintDevice *device = doc->documentLayout()->paintDevice())
        size *= device->logicalDpiY() / 96.0;
    return size;
}

void TextPicture::paint(QPainter *painter, const QRectF &rect, QTextDocument *doc, const QTextFormat &format)
{
    const QString name = format.toImageFormat().name();
    const StoredPicture picture = storedPicture(doc, name);
    if (picture.bytes.isEmpty()) {
        paintOther(painter, rect, doc, name);
        return;
    }
    if (picture.state == State::Refused) {
        paintNote(painter, rect, doc, State::Refused);
        return;
    }
    const QImage made = copy(doc, name);
    const QSize size = copySize(picture.own, painter->deviceTransform().mapRect(rect).size());
    if (serves(made, size, picture.own)) {
        paintCopy(painter, rect, made);
        return;
    }
    if (picture.state != State::Drawing) {
        // Off the window's thread nothing waits for the copy: it is made here.
        const QImage asked =
            onWindowThread() ? askCopy(doc, name, size) : TextPictureCopies::make(picture.bytes, size);
        if (!onWindowThread())
            give(doc, name, asked);
        if (!asked.isNull()) {
            paintCopy(painter, rect, asked);
            return;
        }
        if (state(doc, name) == State::Refused) {
            paintNote(painter, rect, doc, State::Refused);
            return;
        }
    }
    // A smaller copy serves until the larger one comes.
    if (made.isNull())
        paintNote(painter, rect, doc, State::Drawing);
    else
        paintCopy(painter, rect, made);
}

void TextPicture::makeAhead(QTextDocument *doc, double scale)
{
    if (!onWindowThread())
        return;
    for (const Wanted &w : wanted(doc, scale)) {
        if (state(doc, w.name) != State::Drawing)
            askCopy(doc, w.name, w.size);
    }
}

void TextPicture::setNameTranslator(std::function<QString(const QString &)> translate)
{
    s_translate = std::move(translate);
}
