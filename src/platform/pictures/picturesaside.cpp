#include "picturesaside.h"

#include "metafile.h"
#include "picture.h"
#include "refusedpictures.h"

#include <QList>
#include <QThreadPool>

namespace {
struct Kept
{
    PictureSource source;
    QPixmap picture;
};

qint64 bytesOf(const QPixmap &picture)
{
    return qint64(picture.width()) * picture.height() * 4;
}

QImage readPicture(const PictureSource &source, const QByteArray &bytes, QSize within, PictureRefusal *why)
{
    const QImage picture = source.isFile() ? LoadImageFile(source.path, why) : PictureFromBytes(bytes, why);
    if (within.isEmpty() || picture.isNull() ||
        (picture.width() <= within.width() && picture.height() <= within.height()))
        return picture;
    return picture.scaled(within, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

struct PicturesAside::Private
{
    Limits limits;
    QList<Kept> kept; // most recently shown first
    QList<PictureSource> drawing;
    QThreadPool drawers;

    void keep(const PictureSource &source, const QPixmap &picture)
    {
        kept.prepend({source, picture});
        qint64 total = 0;
        qsizetype n = 0;
        while (n < kept.size() && n < limits.maxKept &&
               total + bytesOf(kept.at(n).picture) <= limits.maxKeptBytes)
            total += bytesOf(kept.at(n++).picture);
        kept.resize(qMax<qsizetype>(n, 1));
    }
};

PicturesAside::PicturesAside(const Limits &limits, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->limits = limits;
    d->drawers.setMaxThreadCount(limits.maxDrawings);
}

PicturesAside::~PicturesAside()
{
    // A drawing under way tells this object when it ends: it must end first.
    d->drawers.clear();
    d->drawers.waitForDone();
}

PicturesAside::Look PicturesAside::ofFile(const QString &path)
{
    return look(PictureSource::ofFile(path), QByteArray());
}

PicturesAside::Look PicturesAside::ofBytes(const QByteArray &bytes)
{
    return look(PictureSource::ofBytes(bytes), bytes);
}

PicturesAside::Look PicturesAside::look(const PictureSource &source, const QByteArray &bytes)
{
    Private &p = *d;
    for (qsizetype i = 0; i < p.kept.size(); ++i) {
        const PictureSource &kept = p.kept.at(i).source;
        if (kept == source) {
            p.kept.move(i, 0);
            return {State::Shown, p.kept.first().picture};
        }
        // A file kept as it was before it changed is no longer shown.
        if (source.isFile() && kept.path == source.path) {
            p.kept.removeAt(i);
            break;
        }
    }
    if (const PictureRefusal why = RefusedPictures::why(source); why != PictureRefusal::None)
        return {State::Refused, QPixmap(), why};
    if (p.drawing.contains(source))
        return {State::Drawing, QPixmap()};
    const auto kind =
        source.isFile() ? MetafileReader::kindOfFile(source.path) : MetafileReader::kindOf(bytes);
    if (kind != MetafileReader::Kind::NotMetafile) {
        p.drawing.append(source);
        const QSize within = p.limits.keptWithin;
        p.drawers.start([this, source, bytes, within] {
            PictureRefusal why = PictureRefusal::None;
            const QImage picture = readPicture(source, bytes, within, &why);
            // Handed to the window's thread, where pixmaps are made; this object waits for the
            // drawings before it goes, so it is there to take it.
            QMetaObject::invokeMethod(this, [this, source, picture, why] {
                d->drawing.removeAll(source);
                if (picture.isNull())
                    RefusedPictures::add(source, why);
                else
                    d->keep(source, QPixmap::fromImage(picture));
                emit drawn(source.path);
            });
        });
        return {State::Drawing, QPixmap()};
    }
    PictureRefusal why = PictureRefusal::None;
    const QPixmap picture = QPixmap::fromImage(readPicture(source, bytes, p.limits.keptWithin, &why));
    if (picture.isNull()) {
        if (why == PictureRefusal::None)
            why = PictureRefusal::Unreadable;
        RefusedPictures::add(source, why);
        return {State::Refused, picture, why};
    }
    p.keep(source, picture);
    return {State::Shown, picture};
}

void PicturesAside::forgetFile(const QString &path)
{
    d->kept.removeIf([&path](const Kept &kept) { return kept.source.path == path; });
}
