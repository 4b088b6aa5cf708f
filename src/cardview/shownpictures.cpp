#include "shownpictures.h"

#include "platform/picture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>

namespace {
struct Kept
{
    QString path;
    qint64 size = 0;
    QDateTime modified;
    QPixmap picture;
};

// Most recently shown first.
QList<Kept> &kept()
{
    static QList<Kept> list;
    return list;
}

qint64 bytesOf(const QPixmap &picture)
{
    return qint64(picture.width()) * picture.height() * 4;
}
} // namespace

QPixmap ShownPictures::picture(const QString &path)
{
    const QFileInfo info(path);
    QList<Kept> &list = kept();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).path != path)
            continue;
        if (list.at(i).size == info.size() && list.at(i).modified == info.lastModified()) {
            list.move(i, 0);
            return list.first().picture;
        }
        list.removeAt(i);
        break;
    }
    const QPixmap picture = QPixmap::fromImage(LoadImageFile(path));
    if (picture.isNull())
        return picture;
    list.prepend({path, info.size(), info.lastModified(), picture});
    qint64 total = 0;
    qsizetype keep = 0;
    while (keep < list.size() && keep < MaxKept && total + bytesOf(list.at(keep).picture) <= MaxKeptBytes)
        total += bytesOf(list.at(keep++).picture);
    list.resize(qMax<qsizetype>(keep, 1));
    return picture;
}

void ShownPictures::clear()
{
    kept().clear();
}
