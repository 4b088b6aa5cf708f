#include "pasteddata.h"

#include "pastelimits.h"
#include "picture.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <climits>
#include <poll.h>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// How long the clipboard's owner may take to answer one request, as the toolkit allows it.
constexpr int OwnerAnswerMs = 5000;

std::function<void(const PastedData::Refusal &)> &teller()
{
    static std::function<void(const PastedData::Refusal &)> t;
    return t;
}

// The X selection that data stands for when it is another program's clipboard (or primary
// selection) on X11; null for the program's own data and for anything else.
const char *foreignSelection(const QMimeData *data)
{
    if (!data || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return nullptr;
    if (data == clipboard->mimeData(QClipboard::Clipboard))
        return clipboard->ownsClipboard() ? nullptr : "CLIPBOARD";
    if (clipboard->supportsSelection() && data == clipboard->mimeData(QClipboard::Selection))
        return clipboard->ownsSelection() ? nullptr : "PRIMARY";
    return nullptr;
}

// Xlib reports errors through the process-wide handler, swapped in only around a transfer: a
// window the owner lost on the way is no reason to end the program.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// Waits for an event of that type on window (for PropertyNotify: a new value of property).
bool waitFor(Display *d, Window window, int type, Atom property, XEvent *event)
{
    const QDeadlineTimer deadline(OwnerAnswerMs);
    for (;;) {
        while (XPending(d)) {
            XNextEvent(d, event);
            if (event->type != type || event->xany.window != window)
                continue;
            if (type == PropertyNotify &&
                (event->xproperty.atom != property || event->xproperty.state != PropertyNewValue))
                continue;
            return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
    }
}

struct SelectionRead
{
    enum Outcome { NoConnection, Failed, Refused, Read, TooLarge } outcome = NoConnection;
    QByteArray bytes;
    qint64 size = -1;
};

// A selection's data in target, taken through a connection of its own within maxBytes. The size
// comes first: the length of the property the owner filled, or the size an owner announces for a
// transfer in pieces (INCR); past the bound nothing more is taken, and a transfer in pieces
// that outgrows its announcement stops at the bound. Refused: the owner does not give target.
// Failed: no answer in time, a transfer broken off, or data of another kind than bytes.
// NoConnection: the owner was not asked; the toolkit's connection may.
SelectionRead readSelection(const char *selection, const QByteArray &target, qint64 maxBytes)
{
    SelectionRead r;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return r;
    r.outcome = SelectionRead::Failed;
    const XErrorHandler previous = XSetErrorHandler(ignoreError);
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, window, PropertyChangeMask);
    const Atom property = XInternAtom(d, "QUENDAL_PASTE", False);
    const Atom incremental = XInternAtom(d, "INCR", False);
    XConvertSelection(d, XInternAtom(d, selection, False), XInternAtom(d, target.constData(), False),
                      property, window, CurrentTime);
    XFlush(d);

    // Up to `longs` 32-bit units of the property, deleting it when all is read (which asks the
    // owner of a transfer in pieces for the next one).
    const auto get = [&](long longs, bool remove, Atom *type, int *format, QByteArray *bytes,
                         unsigned long *after) {
        unsigned long items = 0;
        unsigned char *value = nullptr;
        const bool ok = XGetWindowProperty(d, window, property, 0, longs, remove ? True : False,
                                           AnyPropertyType, type, format, &items, after, &value) == Success;
        if (ok && value && *format == 8)
            *bytes = QByteArray(reinterpret_cast<const char *>(value), qsizetype(items));
        else if (ok && value && *format == 32 && items >= 1)
            *bytes = QByteArray::number(qint64(*reinterpret_cast<const long *>(value)));
        if (value)
            XFree(value);
        return ok;
    };

    XEvent event;
    Atom type = 0;
    int format = 0;
    unsigned long after = 0;
    QByteArray head;
    if (!waitFor(d, window, SelectionNotify, 0, &event)) {
        // no answer
    } else if (event.xselection.property == None) {
        r.outcome = SelectionRead::Refused;
    } else if (get(1, false, &type, &format, &head, &after) && type == incremental) {
        const qint64 announced = head.toLongLong();
        if (announced > maxBytes) {
            r.outcome = SelectionRead::TooLarge;
            r.size = announced;
        } else {
            XDeleteProperty(d, window, property); // asks for the first piece
            XFlush(d);
            QByteArray whole;
            for (;;) {
                if (!waitFor(d, window, PropertyNotify, property, &event))
                    break;
                QByteArray piece;
                const long room = long(qMin<qint64>((maxBytes - whole.size()) / 4 + 1, LONG_MAX / 4));
                if (!get(room, true, &type, &format, &piece, &after) || format != 8)
                    break;
                if (piece.isEmpty() && after == 0) {
                    r.outcome = SelectionRead::Read;
                    r.bytes = whole;
                    r.size = whole.size();
                    break;
                }
                whole += piece;
                if (whole.size() > maxBytes || after > 0) {
                    r.outcome = SelectionRead::TooLarge;
                    r.size = whole.size() + qint64(after);
                    break;
                }
            }
        }
    } else if (format == 8) {
        const qint64 size = head.size() + qint64(after);
        if (size > maxBytes) {
            r.outcome = SelectionRead::TooLarge;
            r.size = size;
            XDeleteProperty(d, window, property);
        } else if (get(long(size / 4 + 1), true, &type, &format, &r.bytes, &after) && after == 0) {
            r.outcome = SelectionRead::Read;
            r.size = r.bytes.size();
        }
    }
    // An owner still sending pieces meets a window that is gone and stops.
    XDestroyWindow(d, window);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return r;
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

} // namespace

PastedData::Bytes PastedData::read(const QMimeData *data, const QStringList &formats, qint64 maxBytes)
{
    Bytes b;
    if (!data)
        return b;
    const char *selection = foreignSelection(data);
    for (const QString &format : formats) {
        if (!data->hasFormat(format))
            continue;
        b.format = format;
        if (selection) {
            bool failed = false;
            for (const QByteArray &target : targetsOf(format)) {
                const SelectionRead r = readSelection(selection, target, maxBytes);
                if (r.outcome == SelectionRead::Read) {
                    b.status = Read;
                    b.bytes = r.bytes;
                    b.size = r.size;
                    return b;
                }
                if (r.outcome == SelectionRead::TooLarge) {
                    b.status = TooLarge;
                    b.size = r.size;
                    return b;
                }
                // The toolkit would ask the owner again and take whatever came, however large.
                if (r.outcome == SelectionRead::Failed)
                    return Bytes();
                if (r.outcome == SelectionRead::NoConnection) {
                    failed = true;
                    break;
                }
            }
            if (!failed)
                continue; // offered in a form this reader does not ask for
        }
        // In memory already, or read whole by the toolkit where nothing could tell its size first.
        const QByteArray bytes = data->data(format);
        b.size = bytes.size();
        if (b.size > maxBytes) {
            b.status = TooLarge;
            return b;
        }
        b.status = Read;
        b.bytes = bytes;
        return b;
    }
    return Bytes();
}

PastedData::Text PastedData::text(const QMimeData *data, qint64 maxBytes)
{
    Text t;
    Bytes b =
        read(data, {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}, maxBytes);
    if (b.status == Missing && data && data->hasUrls()) {
        // Addresses alone (a file dropped) stand for their text, one a line.
        b = read(data, {QStringLiteral("text/uri-list")}, maxBytes);
        if (b.status == Read) {
            QStringList lines;
            for (const QByteArray &line : b.bytes.split('\n')) {
                const QByteArray l = line.trimmed();
                if (!l.isEmpty() && !l.startsWith('#'))
                    lines << QUrl::fromEncoded(l).toDisplayString(QUrl::PreferLocalFile);
            }
            b.bytes = lines.join(QLatin1Char('\n')).toUtf8();
        }
    }
    t.status = b.status;
    t.size = b.size;
    if (b.status == Read)
        t.text = QString::fromUtf8(b.bytes);
    return t;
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
        p.pixels = image.size();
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
} // namespace

PastedData::PastedPicture PastedData::picture(const QMimeData *data, const Decoder &decode)
{
    PastedPicture p;
    if (!data)
        return p;
    // Encoded bytes first, PNG before the others: their header tells the size before anything is
    // decoded.
    QStringList formats{QStringLiteral("image/png")};
    const QStringList offered = data->formats();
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
    const bool foreign = foreignSelection(data);
    const Bytes b = read(data, formats, PasteLimits::MaxPictureBytes);
    if (b.status == TooLarge) {
        p.status = PictureTooLarge;
        p.size = b.size;
        return p;
    }
    if (b.status != Read)
        return heldPicture(data, foreign);
    p.size = b.size;
    const PictureClaim claim = PictureClaimOf(b.bytes);
    if (!claim.size.isEmpty() && !claim.withinBounds) {
        p.status = TooManyPixels;
        p.pixels = claim.size;
        return p;
    }
    if (!decode) {
        p.image = PictureFromBytes(b.bytes);
        if (p.image.isNull())
            return heldPicture(data, foreign);
        p.status = Picture;
        return p;
    }
    // Taken before the decoder lets events run, which may change or free data.
    const PastedPicture held = heldPicture(data, foreign);
    const std::optional<QImage> image = decode(b.bytes);
    if (!image) {
        PastedPicture gone;
        gone.status = Abandoned;
        return gone;
    }
    if (image->isNull())
        return held;
    p.image = *image;
    p.status = Picture;
    return p;
}

void PastedData::refuse(const Refusal &refusal)
{
    if (teller())
        teller()(refusal);
}

bool PastedData::refuseIfTooLarge(const Text &text, qint64 maxBytes)
{
    if (text.status != TooLarge)
        return false;
    refuse({Refusal::TextBytes, text.size, maxBytes, {}});
    return true;
}

bool PastedData::refuseIfTooLarge(const PastedPicture &picture)
{
    if (picture.status == PictureTooLarge)
        refuse({Refusal::PictureBytes, picture.size, PasteLimits::MaxPictureBytes, {}});
    else if (picture.status == TooManyPixels)
        refuse({Refusal::PicturePixels, -1, MaxPicturePixels, picture.pixels});
    else
        return false;
    return true;
}

void PastedData::setRefusalTeller(std::function<void(const Refusal &)> t)
{
    teller() = std::move(t);
}
