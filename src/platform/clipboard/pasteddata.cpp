#include "pasteddata.h"

#include "droppeddata.h"
#include "platform/processes/asidework.h"
#include "pastelimits.h"
#include "selectionreader.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// How often a paste whose read still runs looks again whether it is over.
constexpr int PasteEndLookMs = 50;

std::function<void(const PastedData::Refusal &)> &teller()
{
    static std::function<void(const PastedData::Refusal &)> t;
    return t;
}

// The whole time of one paste, in milliseconds.
int &wholeTimeMs()
{
    static int ms = PasteLimits::MaxReadSeconds * 1000;
    return ms;
}

std::function<void(bool)> &underWayTeller()
{
    static std::function<void(bool)> t;
    return t;
}

// The data of the last drag from another program that came over a window.
QPointer<const QMimeData> &foreignDrop()
{
    static QPointer<const QMimeData> d;
    return d;
}

// Stands in front of every drag from another program, in every window.
class DropWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        PastedData::standInForDrag(event);
        return QObject::eventFilter(watched, event);
    }
};

// The X selection that data stands for when it is another program's clipboard, primary selection
// or drop on X11; empty for the program's own data and for anything else.
QByteArray foreignSelection(const QMimeData *data)
{
    if (!data || QGuiApplication::platformName() != QLatin1String("xcb"))
        return QByteArray();
    if (data == foreignDrop().data())
        return QByteArrayLiteral("XdndSelection");
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QByteArray();
    if (data == clipboard->mimeData(QClipboard::Clipboard))
        return clipboard->ownsClipboard() ? QByteArray() : QByteArrayLiteral("CLIPBOARD");
    if (clipboard->supportsSelection() && data == clipboard->mimeData(QClipboard::Selection))
        return clipboard->ownsSelection() ? QByteArray() : QByteArrayLiteral("PRIMARY");
    return QByteArray();
}

// The X targets that give a format: plain text also as UTF8_STRING, before a "text/plain" that
// names no encoding.
QList<QByteArray> targetsOf(const QString &format)
{
    if (format == QLatin1String("text/plain"))
        return {"UTF8_STRING", "text/plain"};
    if (format.startsWith(QLatin1String("text/plain")))
        return {format.toLatin1(), "UTF8_STRING"};
    return {format.toLatin1()};
}

// The reads of another program's clipboard that make one paste (see the class's comment).
struct Paste
{
    bool open = false;
    int reading = 0; // reads waiting for the owner now
    QElapsedTimer since;
    bool toldUnderWay = false;
    QDeadlineTimer deadline;
    PastedData::Status failure = PastedData::Read; // Read: none
    unsigned long failedOwner = 0;
    // Said when the paste took nothing: an owner refused a form it offers, or offers more forms
    // than are read.
    bool refusedForm = false;
    bool formsLeftOut = false;
    bool dropped = false;  // what was read was dropped by another program
    bool streamed = false; // something was handed over piece by piece, not kept
    // By selection: its owner when this paste first asked it, what it offers, and what it handed
    // over (by selection and target).
    QHash<QByteArray, unsigned long> owners;
    QHash<QByteArray, QList<QByteArray>> offered;
    QHash<QByteArray, QByteArray> taken;
};

Paste &paste()
{
    static Paste p;
    return p;
}

void endPaste()
{
    Paste &p = paste();
    if (p.reading > 0) {
        QTimer::singleShot(PasteEndLookMs, QCoreApplication::instance(), endPaste);
        return;
    }
    if (p.toldUnderWay && underWayTeller())
        underWayTeller()(false);
    const PastedData::Status failure = p.failure;
    const bool tookNothing = p.taken.isEmpty() && !p.streamed;
    const bool refusedForm = p.refusedForm;
    const bool formsLeftOut = p.formsLeftOut;
    const bool dropped = p.dropped;
    p = Paste(); // a paste made while the failure is said is one of its own
    PastedData::Refusal refusal;
    refusal.dropped = dropped;
    switch (failure) {
    case PastedData::NoAnswer:
        refusal.kind = PastedData::Refusal::NoAnswer;
        refusal.bound = PasteLimits::MaxReadSeconds;
        break;
    case PastedData::Stopped:
        refusal.kind = PastedData::Refusal::Stopped;
        break;
    case PastedData::BrokenOff:
        refusal.kind = PastedData::Refusal::BrokenOff;
        break;
    case PastedData::Refused:
        refusal.kind = PastedData::Refusal::Refused;
        break;
    default:
        if (tookNothing && refusedForm) {
            refusal.kind = PastedData::Refusal::Refused;
        } else if (tookNothing && formsLeftOut) {
            refusal.kind = PastedData::Refusal::TooManyForms;
            refusal.bound = SelectionReader::MaxTargets;
        } else {
            return;
        }
        break;
    }
    PastedData::refuse(refusal);
}

// The paste that a read of another program's clipboard belongs to, begun when none is open; it
// ends once the program's events run on their own.
Paste &currentPaste()
{
    Paste &p = paste();
    if (!p.open) {
        p.open = true;
        p.since.start();
        p.deadline = QDeadlineTimer(wholeTimeMs());
        QTimer::singleShot(0, QCoreApplication::instance(), endPaste);
    }
    return p;
}

// Waits for a read of the owner's while the window paints; once the paste has lasted
// PastedData::UnderWayMs, it is said to be under way.
SelectionReader::Result waitFor(const std::function<SelectionReader::Result()> &read)
{
    Paste &p = paste();
    ++p.reading;
    QTimer notice;
    notice.setSingleShot(true);
    QObject::connect(&notice, &QTimer::timeout, [] {
        Paste &now = paste();
        if (now.reading > 0 && !now.toldUnderWay && underWayTeller()) {
            now.toldUnderWay = true;
            underWayTeller()(true);
        }
    });
    notice.start(int(qMax<qint64>(0, PastedData::UnderWayMs - p.since.elapsed())));
    const SelectionReader::Result r = read();
    --p.reading;
    return r;
}

PastedData::Status statusOf(SelectionReader::Outcome outcome)
{
    switch (outcome) {
    case SelectionReader::Read:
        return PastedData::Read;
    case SelectionReader::TooLarge:
        return PastedData::TooLarge;
    case SelectionReader::NoAnswer:
        return PastedData::NoAnswer;
    case SelectionReader::Stopped:
        return PastedData::Stopped;
    case SelectionReader::BrokenOff:
        return PastedData::BrokenOff;
    case SelectionReader::Refused:
        return PastedData::Refused;
    default:
        return PastedData::Missing;
    }
}

// The failure of the owner of selection in this paste; Read for none.
PastedData::Status failureOf(const Paste &p, const QByteArray &selection)
{
    return p.failedOwner == p.owners.value(selection) ? p.failure : PastedData::Read;
}

// What the owner of selection offers, asked once a paste; nothing when the owner failed (the
// paste's failure then says why) or no connection could be made (*connected false).
QList<QByteArray> offeredTargets(const QByteArray &selection, bool *connected)
{
    Paste &p = currentPaste();
    *connected = true;
    p.dropped = p.dropped || selection == "XdndSelection";
    // Another program took the clipboard since: what the one before offered and handed over is
    // nothing of its own, and it has a whole time of its own.
    const unsigned long owner = SelectionReader::owner(selection);
    if (const auto known = p.owners.constFind(selection); known == p.owners.cend() || *known != owner) {
        p.owners.insert(selection, owner);
        p.offered.remove(selection);
        p.taken.removeIf(
            [&selection](const auto &entry) { return entry.key().startsWith(selection + '\n'); });
        p.deadline = QDeadlineTimer(wholeTimeMs());
    }
    if (failureOf(p, selection) != PastedData::Read)
        return {};
    if (const auto known = p.offered.constFind(selection); known != p.offered.cend())
        return *known;
    const QDeadlineTimer deadline = p.deadline;
    const SelectionReader::Result r = waitFor([&] { return SelectionReader::targets(selection, deadline); });
    if (r.outcome == SelectionReader::NoConnection) {
        *connected = false;
        return {};
    }
    const PastedData::Status status = statusOf(r.outcome);
    if (PastedData::ownerFailed(status)) {
        p.failure = status;
        p.failedOwner = owner;
        return {};
    }
    if (r.size > SelectionReader::MaxTargets)
        p.formsLeftOut = true;
    p.offered.insert(selection, r.targets);
    return r.targets;
}

// Hands bytes to take piece by piece on a worker while the window paints; false when the
// application began to quit meanwhile.
bool handOver(const QByteArray &bytes, const PastedData::Taker &take)
{
    return AsideWork::run<bool>([bytes, take] {
               constexpr qsizetype Piece = 1 << 20;
               for (qsizetype from = 0; from < bytes.size(); from += Piece) {
                   if (!take(QByteArrayView(bytes).sliced(from, qMin(Piece, bytes.size() - from))))
                       break;
               }
               return true;
           })
        .has_value();
}

// The first of formats that another program's selection offers, read within maxBytes (handed to
// take as it comes, with one); *connected false when no connection could be made.
PastedData::Bytes readForeign(const QByteArray &selection, const QStringList &formats, qint64 maxBytes,
                              bool *connected, const PastedData::Taker &take = {})
{
    PastedData::Bytes b;
    const QList<QByteArray> offered = offeredTargets(selection, connected);
    Paste &p = paste();
    if (const PastedData::Status failure = failureOf(p, selection);
        !*connected || failure != PastedData::Read) {
        b.status = failure == PastedData::Read ? PastedData::Missing : failure;
        return b;
    }
    for (const QString &format : formats) {
        QList<QByteArray> wanted;
        for (const QByteArray &target : targetsOf(format)) {
            if (offered.contains(target) && !wanted.contains(target))
                wanted << target;
        }
        if (wanted.isEmpty())
            continue;
        b.format = format;
        // What this paste took already of the first target is taken again from memory.
        const auto known = p.taken.constFind(selection + '\n' + wanted.first());
        SelectionReader::Result r;
        if (known != p.taken.cend()) {
            r.outcome = SelectionReader::Read;
            r.bytes = *known;
            r.size = known->size();
        } else {
            const QDeadlineTimer deadline = p.deadline;
            r = waitFor([&] { return SelectionReader::read(selection, wanted, maxBytes, deadline, take); });
        }
        if (r.outcome == SelectionReader::NoConnection) {
            *connected = false;
            return PastedData::Bytes();
        }
        if (r.outcome == SelectionReader::Missing || r.outcome == SelectionReader::Refused) {
            // The owner refused every target of the format: another may come.
            p.refusedForm = p.refusedForm || r.outcome == SelectionReader::Refused;
            continue;
        }
        b.status = statusOf(r.outcome);
        if (PastedData::ownerFailed(b.status)) {
            p.failure = b.status;
            p.failedOwner = p.owners.value(selection);
            return b;
        }
        b.size = r.size;
        if (b.status == PastedData::Read && take && known == p.taken.cend()) {
            // Handed over as it came: nothing of it is kept to be taken again.
            p.streamed = true;
        } else if (b.status == PastedData::Read) {
            p.taken.insert(selection + '\n' + r.target, r.bytes);
            if (r.size > maxBytes) {
                b.status = PastedData::TooLarge;
                return b;
            }
            if (take && !handOver(r.bytes, take))
                b.status = PastedData::Missing;
            else if (!take)
                b.bytes = r.bytes;
        }
        return b;
    }
    return PastedData::Bytes();
}

// The formats data offers: another program's targets without asking the toolkit, which would wait
// for them on the window's thread.
QStringList formatsOffered(const QMimeData *data, const QByteArray &selection)
{
    if (selection.isEmpty())
        return data->formats();
    bool connected = true;
    QStringList formats;
    for (const QByteArray &target : offeredTargets(selection, &connected))
        formats << QString::fromLatin1(target);
    return connected ? formats : data->formats();
}

} // namespace

PastedData::Bytes PastedData::read(const QMimeData *data, const QStringList &formats, qint64 maxBytes)
{
    return stream(data, formats, maxBytes, {});
}

PastedData::Bytes PastedData::stream(const QMimeData *data, const QStringList &formats, qint64 maxBytes,
                                     const Taker &take)
{
    data = DroppedData::originalOf(data);
    if (!data)
        return Bytes();
    const QByteArray selection = foreignSelection(data);
    if (!selection.isEmpty()) {
        bool connected = true;
        const Bytes b = readForeign(selection, formats, maxBytes, &connected, take);
        if (connected)
            return b;
    }
    for (const QString &format : formats) {
        if (!data->hasFormat(format))
            continue;
        // In memory already, or read whole by the toolkit where nothing could tell its size first.
        Bytes b;
        b.format = format;
        const QByteArray bytes = data->data(format);
        b.size = bytes.size();
        if (b.size > maxBytes) {
            b.status = TooLarge;
            return b;
        }
        b.status = Read;
        if (!take)
            b.bytes = bytes;
        else if (!handOver(bytes, take))
            b.status = Missing;
        return b;
    }
    return Bytes();
}

namespace {
const QString &uriList()
{
    static const QString format = QStringLiteral("text/uri-list");
    return format;
}

// The addresses of a list of them, one a line; lines that begin with '#' are remarks.
QList<QUrl> urlsOf(const QByteArray &list)
{
    QList<QUrl> urls;
    for (const QByteArray &line : list.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.isEmpty() && !l.startsWith('#'))
            urls << QUrl::fromEncoded(l);
    }
    return urls;
}
} // namespace

PastedData::Urls PastedData::urls(const QMimeData *data, qint64 maxBytes)
{
    const Bytes b = read(data, {uriList()}, maxBytes);
    Urls u;
    u.status = b.status;
    u.size = b.size;
    if (b.status == Read)
        u.urls = urlsOf(b.bytes);
    return u;
}

PastedData::Text PastedData::text(const QMimeData *data, qint64 maxBytes)
{
    // Addresses alone (a file dropped) stand for their text, one a line.
    Bytes b =
        read(data, {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"), uriList()},
             maxBytes);
    if (b.status == Read && b.format == uriList()) {
        QStringList lines;
        for (const QUrl &url : urlsOf(b.bytes))
            lines << url.toDisplayString(QUrl::PreferLocalFile);
        b.bytes = lines.join(QLatin1Char('\n')).toUtf8();
    }
    Text t;
    t.status = b.status;
    t.size = b.size;
    if (b.status == Read)
        t.text = QString::fromUtf8(b.bytes);
    return t;
}

bool PastedData::isOthersClipboard(const QMimeData *data)
{
    const QByteArray selection = foreignSelection(data);
    return selection == "CLIPBOARD" || selection == "PRIMARY";
}

bool PastedData::clipboardHoldsText()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::clipboard())
        return false;
    const Text t = text(QGuiApplication::clipboard()->mimeData(), PasteLimits::MaxTextBytes);
    return t.status == TooLarge || (t.status == Read && !t.text.trimmed().isEmpty());
}

namespace {
// A picture the program holds in memory (its own copy, a test's), measured as it is.
PastedData::PastedPicture heldPicture(const QMimeData *data, bool foreign)
{
    PastedData::PastedPicture p;
    if (foreign || !data->hasImage())
        return p;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (qint64(image.width()) * image.height() > MaxPicturePixels) {
        p.status = PastedData::TooManyPixels;
        p.claim.verdict = PictureClaim::TooManyPixels;
        p.claim.size = image.size();
        p.claim.maxPixels = MaxPicturePixels;
        p.claim.maxSide = MaxPictureSide;
        return p;
    }
    if (const QSize kept = PictureShownSize(image.size()); kept != image.size())
        image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.isNull()) {
        p.status = PastedData::Picture;
        p.image = image;
    }
    return p;
}

// What is said of a picture whose header the decoder refuses, unless the program holds the
// picture itself.
PastedData::PastedPicture refusedPicture(const PictureClaim &claim, qint64 size,
                                         const PastedData::PastedPicture &held)
{
    if (held.status == PastedData::Picture)
        return held;
    PastedData::PastedPicture p;
    p.size = size;
    p.claim = claim;
    switch (claim.verdict) {
    case PictureClaim::TooManyPixels:
        p.status = PastedData::TooManyPixels;
        break;
    case PictureClaim::TooCostly:
        p.status = PastedData::TooCostly;
        break;
    default:
        p.status = PastedData::Unreadable;
    }
    return p;
}
} // namespace

PastedData::PastedPicture PastedData::picture(const QMimeData *data, const Decoder &decode)
{
    PastedPicture p;
    data = DroppedData::originalOf(data);
    if (!data)
        return p;
    const QByteArray selection = foreignSelection(data);
    const bool foreign = !selection.isEmpty();
    // Encoded bytes first, PNG before the others: their header tells the size before anything is
    // decoded.
    QStringList formats{QStringLiteral("image/png")};
    const QStringList offered = formatsOffered(data, selection);
    for (const QString &f : offered) {
        if (f.startsWith(QLatin1String("image/")) && !formats.contains(f))
            formats << f;
    }
    // Metafiles under the names desktops and office programs give them, Windows' first.
    for (const char *kind : {"wmf", "emf"}) {
        for (const QString &f : offered) {
            if (f.contains(QLatin1String(kind), Qt::CaseInsensitive) && !formats.contains(f))
                formats << f;
        }
    }
    const Bytes b = read(data, formats, PasteLimits::MaxPictureBytes);
    if (ownerFailed(b.status)) {
        p.status = NotHandedOver;
        return p;
    }
    if (b.status == TooLarge) {
        p.status = PictureTooLarge;
        p.size = b.size;
        return p;
    }
    if (b.status != Read)
        return heldPicture(data, foreign);
    p.size = b.size;
    const PictureClaim claim = PictureClaimOf(b.bytes);
    p.claim = claim;
    // Taken before a decoder lets events run, which may change or free data.
    const PastedPicture held = heldPicture(data, foreign);
    if (claim.verdict != PictureClaim::Fits && claim.verdict != PictureClaim::NoPicture)
        return refusedPicture(claim, b.size, held);
    std::optional<QImage> image;
    if (decode) {
        image = decode(b.bytes);
        if (!image) {
            PastedPicture gone;
            gone.status = Abandoned;
            return gone;
        }
    } else {
        image = PictureFromBytes(b.bytes);
    }
    if (image->isNull()) {
        // Bytes of no format read (nor a metafile) are no picture; a picture whose data breaks
        // off after its header cannot be read.
        if (claim.verdict == PictureClaim::NoPicture || held.status == Picture)
            return held;
        PictureClaim broken = claim;
        broken.verdict = PictureClaim::Unreadable;
        return refusedPicture(broken, b.size, held);
    }
    p.image = *image;
    p.status = Picture;
    return p;
}

namespace {
int &dropsUnderWay()
{
    static int n = 0;
    return n;
}
} // namespace

PastedData::InDrop::InDrop()
{
    ++dropsUnderWay();
}

PastedData::InDrop::~InDrop()
{
    --dropsUnderWay();
}

void PastedData::refuse(const Refusal &refusal)
{
    // What is said of a paste comes once the notice that it is under way is gone: a reader that
    // refuses what it was handed says so before the paste ends.
    Paste &p = paste();
    if (p.toldUnderWay && p.reading == 0) {
        p.toldUnderWay = false;
        if (underWayTeller())
            underWayTeller()(false);
    }
    if (!teller())
        return;
    Refusal said = refusal;
    said.dropped = said.dropped || dropsUnderWay() > 0;
    teller()(said);
}

bool PastedData::refuseIfTooLarge(const Text &text, qint64 maxBytes, bool dropped)
{
    if (text.status != TooLarge)
        return false;
    Refusal refusal{Refusal::TextBytes, text.size, maxBytes, {}};
    refusal.dropped = dropped;
    refuse(refusal);
    return true;
}

bool PastedData::refuseIfTooLarge(const Urls &urls, qint64 maxBytes, bool dropped)
{
    Text list;
    list.status = urls.status;
    list.size = urls.size;
    return refuseIfTooLarge(list, maxBytes, dropped);
}

bool PastedData::refuseIfNotTaken(const PastedPicture &picture)
{
    switch (picture.status) {
    case PictureTooLarge:
        refuse({Refusal::PictureBytes, picture.size, PasteLimits::MaxPictureBytes, {}});
        return true;
    case TooManyPixels:
        refuse(
            {Refusal::PicturePixels, -1, picture.claim.maxPixels, picture.claim.size, picture.claim.maxSide});
        return true;
    case TooCostly:
        refuse({Refusal::PictureMemory, picture.claim.cost, picture.claim.budget, {}});
        return true;
    case Unreadable:
        refuse({Refusal::PictureUnreadable, -1, 0, {}});
        return true;
    case NotHandedOver:
    case Abandoned:
        return true;
    default:
        return false;
    }
}

void PastedData::setRefusalTeller(std::function<void(const Refusal &)> t)
{
    teller() = std::move(t);
}

void PastedData::standInForDrag(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (auto *drop = static_cast<QDropEvent *>(event); !drop->source() && drop->mimeData()) {
            foreignDrop() = DroppedData::originalOf(drop->mimeData());
            DroppedData::standIn(drop);
        }
        break;
    default:
        break;
    }
}

void PastedData::watchDrops()
{
    static QPointer<DropWatch> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new DropWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void PastedData::setWholeTime(int ms)
{
    wholeTimeMs() = ms;
}

void PastedData::setUnderWayTeller(std::function<void(bool)> t)
{
    underWayTeller() = std::move(t);
}
