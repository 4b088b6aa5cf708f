#include "droppeddata.h"

#include "pasteddata.h"
#include "pastelimits.h"

#include <QColor>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QRgba64>

#include <cstring>

namespace {

// Opens the data of a drag event to its stand-in, which takes its place for every widget the
// event reaches from then on.
struct DataOfDrop : QDropEvent
{
    static void set(QDropEvent *event, const QMimeData *data) { event->*(&DataOfDrop::m_data) = data; }
};

// The stand-ins made last. A drop's handler lets the window paint while it reads, and another drag
// may come meanwhile: the stand-in of the drop under way is kept until a few more were made.
constexpr qsizetype KeptStandIns = 4;

QList<QPointer<DroppedData>> &kept()
{
    static QList<QPointer<DroppedData>> k;
    return k;
}

const QString &imageFormat()
{
    // What the toolkit offers when the drag offers a picture in any form it reads.
    static const QString f = QStringLiteral("application/x-qt-image");
    return f;
}

// A dragged colour: four channels of 16 bits (red, green, blue, alpha) as X programs drag it, or
// the name that a colour the program holds in memory gives.
QColor colorOf(const QByteArray &bytes)
{
    if (bytes.size() == 4 * qsizetype(sizeof(quint16))) {
        quint16 c[4];
        std::memcpy(c, bytes.constData(), sizeof c);
        return QColor(QRgba64::fromRgba64(c[0], c[1], c[2], c[3]));
    }
    return QColor::fromString(QString::fromLatin1(bytes.trimmed()));
}

} // namespace

DroppedData::DroppedData(const QMimeData *original, bool dropped)
    : m_original(original), m_formats(original->formats()), m_dropped(dropped)
{
    setParent(QCoreApplication::instance());
}

void DroppedData::standIn(QDropEvent *event)
{
    const QMimeData *data = event ? event->mimeData() : nullptr;
    if (!data || event->source() || qobject_cast<const DroppedData *>(data))
        return;
    const bool dropped = event->type() == QEvent::Drop;
    QList<QPointer<DroppedData>> &list = kept();
    list.removeAll(nullptr);
    // A drag that moves on keeps the stand-in it entered with; a drag that enters anew, and every
    // drop, take one of their own.
    if (event->type() == QEvent::DragMove && !list.isEmpty() && !list.last()->m_dropped &&
        list.last()->m_original == data) {
        DataOfDrop::set(event, list.last());
        return;
    }
    auto *made = new DroppedData(data, dropped);
    for (const QPointer<DroppedData> &older : std::as_const(list))
        older->m_read.clear(); // what an earlier drop read is not held on to
    list.append(made);
    while (list.size() > KeptStandIns)
        delete list.takeFirst().data();
    DataOfDrop::set(event, made);
}

const QMimeData *DroppedData::originalOf(const QMimeData *data)
{
    const auto *standIn = qobject_cast<const DroppedData *>(data);
    return standIn ? standIn->m_original.data() : data;
}

QStringList DroppedData::formats() const
{
    return m_original ? m_formats : QStringList();
}

bool DroppedData::hasFormat(const QString &format) const
{
    // The toolkit's data of a drag answers this from the forms the drag announced.
    return m_original && m_original->hasFormat(format);
}

QVariant DroppedData::retrieveData(const QString &format, QMetaType type) const
{
    if (!hasFormat(format))
        return QVariant();
    if (!m_dropped) {
        // Passing over: nothing is read, and a check of a value finds one of the form's kind.
        if (type.id() == QMetaType::QColor)
            return QColor(Qt::black);
        if (format.startsWith(QLatin1String("text/plain")))
            return QStringLiteral(" ");
        return QVariant();
    }
    const QString key = format + QLatin1Char('\n') + QString::number(type.id());
    if (const auto known = m_read.constFind(key); known != m_read.cend())
        return *known;
    const QVariant value = read(format, type);
    m_read.insert(key, value);
    return value;
}

void DroppedData::accept(QDropEvent *event, bool moved)
{
    if (moved) {
        event->acceptProposedAction();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

QVariant DroppedData::read(const QString &format, QMetaType type) const
{
    // Read only at the drop: whatever it refuses is said once the drop is over.
    const PastedData::InDrop inDrop;
    const QMimeData *original = m_original.data();
    if (format == imageFormat()) {
        const PastedData::PastedPicture picture = PastedData::picture(original);
        if (PastedData::refuseIfNotTaken(picture) || picture.status != PastedData::Picture)
            return QVariant();
        return picture.image;
    }
    const bool picture = format.startsWith(QLatin1String("image/"));
    const qint64 bound = picture ? PasteLimits::MaxPictureBytes : PasteLimits::MaxTextBytes;
    const PastedData::Bytes b = PastedData::read(original, {format}, bound);
    if (b.status == PastedData::TooLarge) {
        PastedData::Refusal refusal{
            picture ? PastedData::Refusal::PictureBytes : PastedData::Refusal::TextBytes, b.size, bound, {}};
        PastedData::refuse(refusal);
        return QVariant();
    }
    if (b.status != PastedData::Read)
        return QVariant();
    if (type.id() == QMetaType::QColor) {
        const QColor color = colorOf(b.bytes);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    return b.bytes;
}
