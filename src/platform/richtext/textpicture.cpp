#include "textpicture.h"

#include "platform/pictures/picture.h"
#include "platform/pictures/picturesource.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/processes/asidework.h"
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
#include <QTextLayout>
#include <QTextFrame>
#include <QTextList>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <list>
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

// What a picture's header and closing brace take in the rich text at the most, with room to
// spare for the format words written around it.
constexpr qint64 PictureHeaderChars = 256;

// The most bytes a picture may be stored with to take no more than room characters of text.
qint64 mostStoredBytes(qint64 room)
{
    qint64 most = qMax<qint64>(0, (room - PictureHeaderChars) * 64 / 129);
    while (most > 0 && TextPicture::writtenSize(most) > room)
        --most;
    return most;
}

// A picture kept as it came is decoded at this size to learn that it decodes at all.
constexpr QSize CheckedSize(256, 256);
// A picture made smaller to fit keeps at least this many pixels on its shorter side.
constexpr int MinFittedSide = 16;

QByteArray jpegOf(const QImage &image, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return jpeg;
}

// The picture on white, as a JPEG holds it.
QImage onWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

// The picture stored within most bytes: a PNG of it (unless it is a photo, which never fits as
// one where its JPEG did not), else a JPEG of it, made smaller step by step until it fits. Empty
// when nothing fits.
QByteArray fittingForm(const QImage &picture, qint64 most, bool tryPng)
{
    if (most <= 0)
        return {};
    if (tryPng) {
        QByteArray png = pngOf(picture);
        if (png.size() <= most)
            return png;
    }
    const QImage flat = onWhite(picture);
    QByteArray jpeg = jpegOf(flat, 90);
    if (jpeg.size() <= most)
        return jpeg;
    constexpr int Quality = 75;
    jpeg = jpegOf(flat, Quality);
    QSize size = flat.size();
    for (int step = 0; step < 12 && !jpeg.isEmpty(); ++step) {
        if (jpeg.size() <= most)
            return jpeg;
        // The bytes of a JPEG go with its pixels: aim a little below what fits.
        const double ratio = qMin(0.9, std::sqrt(double(most) / double(jpeg.size())) * 0.95);
        size = QSize(int(size.width() * ratio), int(size.height() * ratio));
        if (qMin(size.width(), size.height()) < MinFittedSide)
            break;
        jpeg = jpegOf(flat.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), Quality);
    }
    return {};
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

// Set on a document painted for a print or an export: the notes are the program's words, not
// the card's, and are left out there; its copies are its painter's to give back.
const char *const PrintedProperty = "quendalPrintedDocument";

// Down a tall place, the words said in it stand this far apart.
constexpr double NoteSpacing = 160;

// What stands in a picture's place while its copy is made, or when it cannot be shown.
void paintNote(QPainter *painter, const QRectF &rect, const QTextDocument *doc, TextPicture::State state)
{
    if (doc->property(PrintedProperty).toBool())
        return;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setPen(QPen(QColor(0xB4, 0xB4, 0xB4), 0));
    painter->setBrush(QColor(0xEC, 0xEC, 0xEC));
    painter->drawRect(rect);
    // Said where the user looks: in the middle of a place of common size; down a taller one
    // (a picture far taller than the box) again and again, so that any part of it shown holds
    // the words. In the direction of the program's language, whatever the paragraph's; a place
    // too small for the words keeps its box alone.
    painter->setFont(doc->defaultFont());
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(QGuiApplication::layoutDirection());
    const QString text = noteText(state);
    const QRectF area = rect.adjusted(4, 4, -4, -4);
    const QRectF needed =
        painter->boundingRect(QRectF(area.topLeft(), QSizeF(area.width(), 1e6)), text, option);
    if (area.width() > 0 && needed.width() <= area.width() + 0.5 && needed.height() <= area.height()) {
        painter->setPen(QColor(0x50, 0x50, 0x50));
        const double step = needed.height() + NoteSpacing;
        if (area.height() < 2 * step) {
            painter->drawText(area, text, option);
        } else {
            for (double top = area.top(); top + needed.height() <= area.bottom(); top += step)
                painter->drawText(QRectF(area.left(), top, area.width(), needed.height()), text, option);
        }
    }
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

// The width a line of doc's text has at position (-1: the narrowest of its paragraphs), in the
// layout's pixels; 0 when its lines are not wrapped at a width.
double widthAt(const QTextDocument *doc, int position)
{
    const double textWidth = doc->textWidth();
    if (textWidth <= 0)
        return 0;
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    double width = textWidth - 2 * (root.border() + root.padding()) - root.leftMargin() - root.rightMargin();
    const auto inset = [doc](const QTextBlock &block) {
        const QTextBlockFormat format = block.blockFormat();
        double indent = format.leftMargin() + format.rightMargin() + qMax(0.0, format.textIndent()) +
                        format.indent() * doc->indentWidth();
        if (const QTextList *list = block.textList())
            indent += list->format().indent() * doc->indentWidth();
        return indent;
    };
    double most = 0;
    if (position >= 0) {
        most = inset(doc->findBlock(position));
    } else {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            most = qMax(most, inset(block));
    }
    return qMax(1.0, width - most);
}

// The copies all documents hold, together: most recently shown first. Past the bound, the copies
// not shown since the window's events last ran are given back, the longest unseen first; such a
// picture is asked for again when it is next painted. A copy its document no longer holds (the
// text was replaced, the document is gone) counts no more. Window's thread only.
class HeldCopies
{
public:
    static HeldCopies &instance()
    {
        static HeldCopies held;
        return held;
    }

    qint64 bound = TextPicture::MaxHeldBytes;

    void hold(QTextDocument *doc, const QString &name, const QImage &copy)
    {
        drop(doc, name);
        m_list.push_front({doc, doc, name, copy.cacheKey(), qint64(copy.sizeInBytes()), m_showing});
        m_index.insert(Key{doc, name}, m_list.begin());
        m_bytes += m_list.front().bytes;
        showingGoesOn();
        if (m_bytes > bound)
            giveBack();
    }

    void seen(QTextDocument *doc, const QString &name)
    {
        const auto it = m_index.constFind(Key{doc, name});
        if (it == m_index.cend())
            return;
        it.value()->showing = m_showing;
        m_list.splice(m_list.begin(), m_list, it.value());
        showingGoesOn();
    }

    qint64 bytes()
    {
        forgetStale();
        return m_bytes;
    }

private:
    struct Held
    {
        QPointer<QTextDocument> doc;
        const QTextDocument *raw; // its key, also once it is gone
        QString name;
        qint64 key;
        qint64 bytes;
        quint64 showing;
    };
    struct Key
    {
        const QTextDocument *doc;
        QString name;
        bool operator==(const Key &other) const { return doc == other.doc && name == other.name; }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.doc, key.name); }
    };
    using List = std::list<Held>;

    List m_list;
    QHash<Key, List::iterator> m_index;
    qint64 m_bytes = 0;
    quint64 m_showing = 1;
    bool m_showingEnds = false;

    // The showing of now ends when the window's events next run.
    void showingGoesOn()
    {
        if (m_showingEnds || !QCoreApplication::instance())
            return;
        m_showingEnds = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            ++m_showing;
            m_showingEnds = false;
        });
    }

    static bool stale(const Held &held)
    {
        return !held.doc || TextPicture::copy(held.doc, held.name).cacheKey() != held.key;
    }

    void erase(List::iterator it)
    {
        m_bytes -= it->bytes;
        m_index.remove(Key{it->raw, it->name});
        m_list.erase(it);
    }

    void drop(const QTextDocument *doc, const QString &name)
    {
        if (const auto it = m_index.constFind(Key{doc, name}); it != m_index.cend())
            erase(it.value());
    }

    void forgetStale()
    {
        for (auto it = m_list.begin(); it != m_list.end();) {
            if (stale(*it))
                erase(it++);
            else
                ++it;
        }
    }

    void giveBack()
    {
        forgetStale();
        for (auto it = m_list.end(); m_bytes > bound && it != m_list.begin();) {
            --it;
            if (it->showing == m_showing)
                break; // all the rest are shown now
            QTextDocument *doc = it->doc;
            doc->addResource(QTextDocument::ImageResource, QUrl(it->name), QImage());
            erase(it++);
        }
    }
};

// From the top of the line a character of block stands on to its bottom, in the layout's pixels.
std::pair<double, double> lineExtent(const QTextBlock &block, int position)
{
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(position - block.position()) : QTextLine();
    if (!line.isValid()) {
        const QRectF whole = block.document()->documentLayout()->blockBoundingRect(block);
        return {whole.top(), whole.bottom()};
    }
    const double top = layout->position().y() + line.y();
    return {top, top + line.height()};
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

QTextImageFormat TextPicture::addUnshown(QTextDocument *doc, const QByteArray &bytes, QSizeF shown)
{
    // A bare header claims no size, so it is refused from the start.
    QTextImageFormat format =
        add(doc, QByteArray(), shown.isEmpty() ? QSizeF(UnknownSide, UnknownSide) : shown);
    setStoredPicture(doc, format.name(), {bytes, QSize(), State::Refused});
    return format;
}

qint64 TextPicture::writtenSize(qint64 bytes)
{
    return 2 * bytes + (bytes + 63) / 64 + PictureHeaderChars;
}

std::optional<TextPicture::Storable> TextPicture::storable(const QByteArray &bytes, qint64 room)
{
    const bool own = isPng(bytes) || isJpeg(bytes);
    if (own && bytes.size() <= MaxUncheckedBytes && bytes.size() <= mostStoredBytes(room))
        return Storable{Storable::Stored, bytes, PictureClaimOf(bytes).shown};
    return AsideWork::run<Storable>([bytes, room] { return storableHere(bytes, room); });
}

std::optional<TextPicture::Storable> TextPicture::storable(const QImage &image, qint64 room)
{
    if (image.isNull())
        return Storable{};
    return AsideWork::run<Storable>([image, room] { return storableHere(image, room); });
}

TextPicture::Storable TextPicture::storableHere(const QByteArray &bytes, qint64 room)
{
    const qint64 most = mostStoredBytes(room);
    // With no room for any picture, none is decoded to learn so.
    if (most <= 0)
        return Storable{Storable::NoRoom, {}, PictureClaimOf(bytes).shown};
    const bool own = isPng(bytes) || isJpeg(bytes);
    if (own && bytes.size() <= most) {
        // Kept as it came once it is known to decode: a small decode reads it to its end.
        const QSize shown = PictureClaimOf(bytes).shown;
        if (shown.isEmpty() || RasterFromBytes(bytes, CheckedSize).isNull())
            return Storable{};
        return Storable{Storable::Stored, bytes, shown};
    }
    const QImage picture = RasterFromBytes(bytes);
    if (picture.isNull())
        return Storable{};
    const QByteArray form = fittingForm(picture, most, !isJpeg(bytes));
    if (form.isEmpty())
        return Storable{Storable::NoRoom, {}, picture.size()};
    return Storable{Storable::Stored, form, picture.size()};
}

TextPicture::Storable TextPicture::storableHere(const QImage &image, qint64 room)
{
    if (image.isNull())
        return Storable{};
    if (mostStoredBytes(room) <= 0)
        return Storable{Storable::NoRoom, {}, image.size()};
    const QByteArray form = fittingForm(image, mostStoredBytes(room), true);
    if (form.isEmpty())
        return Storable{Storable::NoRoom, {}, image.size()};
    return Storable{Storable::Stored, form, image.size()};
}

QByteArray TextPicture::stored(const QTextDocument *doc, const QString &name)
{
    return storedPicture(doc, name).bytes;
}

bool TextPicture::anyUnshown(const QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const StoredPicture picture = storedPicture(doc, format.toImageFormat().name());
            if (!picture.bytes.isEmpty() &&
                (picture.state == State::Refused ||
                 RefusedPictures::contains(PictureSource::ofBytes(picture.bytes))))
                return true;
        }
    }
    return false;
}

TextPicture::State TextPicture::state(const QTextDocument *doc, const QString &name)
{
    return storedPicture(doc, name).state;
}

QImage TextPicture::copy(const QTextDocument *doc, const QString &name)
{
    return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
}

QList<TextPicture::Wanted> TextPicture::wanted(const QTextDocument *doc, double scale, double top,
                                               double bottom)
{
    const bool banded = bottom > top;
    // The largest place each picture takes: a picture may stand in the text more than once.
    QHash<QString, QSizeF> places;
    QTextDocument *laidOut = const_cast<QTextDocument *>(doc);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            if (banded) {
                const auto [from, to] = lineExtent(block, it.fragment().position());
                if (to <= top || from >= bottom)
                    continue;
            }
            QSizeF &place = places[format.toImageFormat().name()];
            place = place.expandedTo(laidOutSize(laidOut, format, it.fragment().position()));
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

QList<TextPicture::Place> TextPicture::places(QTextDocument *doc, double scale)
{
    doc->documentLayout()->documentSize(); // laid out
    QHash<QString, qsizetype> index;
    QList<Place> places;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const auto [from, to] = lineExtent(block, it.fragment().position());
            const StoredPicture picture = storedPicture(doc, name);
            const QSize size =
                copySize(picture.own, laidOutSize(doc, format, it.fragment().position()) * scale);
            const qint64 bytes = qint64(size.width()) * size.height() * 4;
            const auto known = index.constFind(name);
            if (known == index.cend()) {
                index.insert(name, places.size());
                places.append({name, from, to, bytes});
            } else {
                Place &place = places[*known];
                place.top = qMin(place.top, from);
                place.bottom = qMax(place.bottom, to);
                place.bytes = qMax(place.bytes, bytes);
            }
        }
    }
    return places;
}

void TextPicture::release(QTextDocument *doc, const QString &name)
{
    if (!copy(doc, name).isNull())
        doc->addResource(QTextDocument::ImageResource, QUrl(name), QImage());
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
    if (!copy.isNull() && onWindowThread() && !doc->property(PrintedProperty).toBool())
        HeldCopies::instance().hold(doc, name, copy);
}

qint64 TextPicture::heldBytes()
{
    return HeldCopies::instance().bytes();
}

void TextPicture::setHeldBound(qint64 bytes)
{
    HeldCopies::instance().bound = bytes;
}

void TextPicture::prepare(QTextDocument *doc, double scale, double top, double bottom)
{
    TextPictureHandler::install(doc);
    const QList<Wanted> pictures = wanted(doc, scale, top, bottom);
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

QSizeF TextPicture::laidOutSize(QTextDocument *doc, const QTextFormat &format, int position)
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
    const double room = widthAt(doc, position);
    if (room > 0 && size.width() > room && size.width() > 0)
        size = QSizeF(room, std::max(1.0, size.height() * room / size.width()));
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
        if (onWindowThread())
            HeldCopies::instance().seen(doc, name);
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
    // A text not laid out at a width yet would lay a picture wider than its box out whole: the
    // size it shows at is not known before.
    if (!onWindowThread() || doc->textWidth() <= 0)
        return;
    for (const Wanted &w : wanted(doc, scale)) {
        if (state(doc, w.name) != State::Drawing)
            askCopy(doc, w.name, w.size);
    }
}

void TextPicture::paintedForPrint(QTextDocument *doc)
{
    doc->setProperty(PrintedProperty, true);
}

void TextPicture::setNameTranslator(std::function<QString(const QString &)> translate)
{
    s_translate = std::move(translate);
}
