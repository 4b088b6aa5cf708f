#include "shownpictures.h"

#include "platform/metafile.h"
#include "platform/picture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QThreadPool>

namespace {
// A file as it was when it was read: another size or time of change is another picture.
struct FileState
{
    QString path;
    qint64 size = 0;
    QDateTime modified;

    static FileState of(const QString &path)
    {
        const QFileInfo info(path);
        return {path, info.size(), info.lastModified()};
    }
    bool operator==(const FileState &) const = default;
};

struct Kept
{
    FileState file;
    QPixmap picture;
};

qint64 bytesOf(const QPixmap &picture)
{
    return qint64(picture.width()) * picture.height() * 4;
}

ShownPictures *s_instance = nullptr;
} // namespace

struct ShownPictures::Private
{
    QList<Kept> kept;         // most recently shown first
    QList<FileState> refused; // most recently refused last
    QList<FileState> drawing;
    QThreadPool drawers;

    void keep(const FileState &file, const QPixmap &picture)
    {
        kept.prepend({file, picture});
        qint64 total = 0;
        qsizetype n = 0;
        while (n < kept.size() && n < MaxKept && total + bytesOf(kept.at(n).picture) <= MaxKeptBytes)
            total += bytesOf(kept.at(n++).picture);
        kept.resize(qMax<qsizetype>(n, 1));
    }

    void refuse(const FileState &file)
    {
        refused.removeAll(file);
        refused.append(file);
        if (refused.size() > MaxRefused)
            refused.removeFirst();
    }
};

ShownPictures::ShownPictures() : d(std::make_unique<Private>())
{
    d->drawers.setMaxThreadCount(MaxDrawings);
}

ShownPictures::~ShownPictures()
{
    // A drawing under way tells this object when it ends: it must end first.
    d->drawers.clear();
    d->drawers.waitForDone();
    s_instance = nullptr;
}

ShownPictures *ShownPictures::instance()
{
    // Goes with the application, whose event loop hands it the drawings.
    if (!s_instance)
        s_instance = new ShownPictures;
    if (!s_instance->parent() && QCoreApplication::instance())
        s_instance->setParent(QCoreApplication::instance());
    return s_instance;
}

ShownPictures::Look ShownPictures::look(const QString &path)
{
    ShownPictures *self = instance();
    Private &p = *self->d;
    const FileState file = FileState::of(path);
    for (qsizetype i = 0; i < p.kept.size(); ++i) {
        if (p.kept.at(i).file.path != path)
            continue;
        if (p.kept.at(i).file == file) {
            p.kept.move(i, 0);
            return {State::Shown, p.kept.first().picture};
        }
        p.kept.removeAt(i);
        break;
    }
    if (p.refused.contains(file))
        return {State::Refused, QPixmap()};
    if (p.drawing.contains(file))
        return {State::Drawing, QPixmap()};
    if (MetafileReader::kindOfFile(path) != MetafileReader::Kind::NotMetafile) {
        p.drawing.append(file);
        p.drawers.start([self, file] {
            const QImage picture = LoadImageFile(file.path);
            // Handed to the window's thread, where pixmaps are made; this object waits for the
            // drawings before it goes, so it is there to take it.
            QMetaObject::invokeMethod(self, [self, file, picture] {
                Private &p = *self->d;
                p.drawing.removeAll(file);
                if (picture.isNull())
                    p.refuse(file);
                else
                    p.keep(file, QPixmap::fromImage(picture));
                emit self->drawn(file.path);
            });
        });
        return {State::Drawing, QPixmap()};
    }
    const QPixmap picture = QPixmap::fromImage(LoadImageFile(path));
    if (picture.isNull()) {
        p.refuse(file);
        return {State::Refused, picture};
    }
    p.keep(file, picture);
    return {State::Shown, picture};
}

void ShownPictures::clear()
{
    if (!s_instance)
        return;
    s_instance->d->kept.clear();
    s_instance->d->refused.clear();
}
