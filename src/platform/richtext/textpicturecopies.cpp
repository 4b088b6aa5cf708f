#include "textpicturecopies.h"

#include "platform/pictures/picture.h"
#include "platform/pictures/picturesource.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/processes/asidework.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {
TextPictureCopies *s_copies = nullptr;

QMutex s_gateLock;
std::function<void()> s_gate;

void passGate()
{
    std::function<void()> gate;
    {
        const QMutexLocker locker(&s_gateLock);
        gate = s_gate;
    }
    if (gate)
        gate();
}

qint64 copyBytes(const QImage &copy)
{
    return qint64(copy.width()) * copy.height() * 4;
}
} // namespace

struct TextPictureCopies::Private
{
    // A copy of bytes at size, or a refusal of them (a null copy, whatever the size).
    struct KeptCopy
    {
        QByteArray bytes;
        QSize size;
        QImage copy;

        bool of(const QByteArray &b, QSize s) const
        {
            return bytes.size() == b.size() && (copy.isNull() || size == s) && bytes == b;
        }
    };
    // A copy under way: of bytes at size; found by both at once, however many are under way.
    struct JobKey
    {
        QByteArray bytes;
        QSize size;
        bool operator==(const JobKey &other) const { return size == other.size && bytes == other.bytes; }
    };
    friend size_t qHash(const JobKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.bytes, key.size.width(), key.size.height());
    }

    QList<KeptCopy> kept;            // most recently used first
    QHash<JobKey, QList<Made>> jobs; // the askers of each copy under way
    QThreadPool makers;
    // What this showing decoded at once; set back when the window's events next run.
    qint64 pixelsShown = 0;
    qint64 bytesShown = 0;
    int picturesShown = 0;
    bool showingEnds = false;

    void keep(const KeptCopy &copy)
    {
        kept.prepend(copy);
        qint64 total = 0;
        qsizetype n = 0;
        while (n < kept.size() && n < MaxKept && total + copyBytes(kept.at(n).copy) <= MaxKeptBytes)
            total += copyBytes(kept.at(n++).copy);
        kept.resize(qMax<qsizetype>(n, 1));
    }
};

TextPictureCopies::TextPictureCopies() : d(std::make_unique<Private>())
{
    d->makers.setMaxThreadCount(MaxMakers);
}

TextPictureCopies::~TextPictureCopies()
{
    // A copy under way tells this object when it is done: it must be done first.
    d->makers.clear();
    d->makers.waitForDone();
    s_copies = nullptr;
}

TextPictureCopies *TextPictureCopies::instance()
{
    // Goes with the application, whose event loop hands it the copies made.
    if (!s_copies)
        s_copies = new TextPictureCopies;
    if (!s_copies->parent() && QCoreApplication::instance())
        s_copies->setParent(QCoreApplication::instance());
    return s_copies;
}

bool TextPictureCopies::cheap(const QByteArray &bytes)
{
    const PictureClaim claim = PictureClaimOf(bytes);
    return bytes.size() <= MaxBytesAtOnce &&
           qint64(claim.size.width()) * claim.size.height() <= MaxPixelsAtOnce;
}

QImage TextPictureCopies::make(const QByteArray &bytes, QSize size)
{
    const PictureSource source = PictureSource::ofBytes(bytes);
    if (RefusedPictures::contains(source))
        return QImage();
    // A metafile is no picture in text: its drawer is a program of its own. Decoded for the place
    // it fills: an 8192 x 8192 picture shown at 400 pixels is never held at 4096 x 4096.
    QImage copy = RasterFromBytes(bytes, size);
    if (copy.isNull()) {
        RefusedPictures::add(source);
        return copy;
    }
    if (!size.isEmpty() && copy.size() != size)
        copy = copy.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // In the form painting takes without converting it.
    copy.convertTo(copy.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return copy;
}

TextPictureCopies::Look TextPictureCopies::look(const QByteArray &bytes, QSize size, const Made &made)
{
    TextPictureCopies *self = instance();
    Private &p = *self->d;
    for (qsizetype i = 0; i < p.kept.size(); ++i) {
        if (p.kept.at(i).of(bytes, size)) {
            p.kept.move(i, 0);
            const QImage &copy = p.kept.first().copy;
            return {copy.isNull() ? State::Refused : State::Made, copy};
        }
    }
    if (const auto job = p.jobs.find({bytes, size}); job != p.jobs.end()) {
        job->append(made);
        return {State::Making, QImage()};
    }
    if (cheap(bytes) && self->takeAtOnce(bytes)) {
        const QImage copy = make(bytes, size);
        p.keep({bytes, size, copy});
        return {copy.isNull() ? State::Refused : State::Made, copy};
    }
    p.jobs.insert({bytes, size}, {made});
    p.makers.start([self, bytes, size] {
        passGate();
        const QImage copy = make(bytes, size);
        // Handed to the window's thread; this object waits for its makers before it goes.
        QMetaObject::invokeMethod(self, [self, bytes, size, copy] { self->finished(bytes, size, copy); });
    });
    return {State::Making, QImage()};
}

bool TextPictureCopies::takeAtOnce(const QByteArray &bytes)
{
    const QSize claimed = PictureClaimOf(bytes).size;
    const qint64 pixels = qint64(claimed.width()) * claimed.height();
    Private &p = *d;
    if (p.pixelsShown + pixels > MaxPixelsPerShowing || p.bytesShown + bytes.size() > MaxBytesPerShowing ||
        p.picturesShown >= MaxPicturesPerShowing)
        return false;
    p.pixelsShown += pixels;
    p.bytesShown += bytes.size();
    ++p.picturesShown;
    if (!p.showingEnds) {
        p.showingEnds = true;
        QTimer::singleShot(0, this, [this] {
            d->pixelsShown = 0;
            d->bytesShown = 0;
            d->picturesShown = 0;
            d->showingEnds = false;
        });
    }
    return true;
}

void TextPictureCopies::finished(const QByteArray &bytes, QSize size, const QImage &copy)
{
    QList<Made> askers = d->jobs.take({bytes, size});
    d->keep({bytes, size, copy});
    for (const Made &made : std::as_const(askers)) {
        if (made)
            made(copy);
    }
}

std::optional<QList<QImage>> TextPictureCopies::makeAside(const QList<Wanted> &wanted)
{
    if (wanted.isEmpty())
        return QList<QImage>();
    // Shared with the makers, which may outlive this call when the application quits meanwhile.
    struct Result
    {
        std::vector<QImage> copies;
        std::atomic<int> left{0};
    };
    const auto result = std::make_shared<Result>();
    result->copies.resize(size_t(wanted.size()));
    result->left = int(wanted.size());
    QThreadPool &makers = instance()->d->makers;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        makers.start([result, i, one = wanted.at(i)] {
            passGate();
            result->copies[size_t(i)] = make(one.bytes, one.size);
            --result->left;
        });
    }
    if (!AsideWork::waitUntil([&result] { return result->left.load() == 0; }))
        return std::nullopt;
    return QList<QImage>(result->copies.begin(), result->copies.end());
}

void TextPictureCopies::setWorkerGate(std::function<void()> gate)
{
    const QMutexLocker locker(&s_gateLock);
    s_gate = std::move(gate);
}
