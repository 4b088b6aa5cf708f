#include "refusedpictures.h"

#include "picture.h"

#include <QList>
#include <QMutex>

namespace {
QMutex s_lock;
QList<PictureSource> s_refused; // most recently refused last
} // namespace

bool RefusedPictures::contains(const PictureSource &source)
{
    const QMutexLocker locker(&s_lock);
    return s_refused.contains(source);
}

void RefusedPictures::add(const PictureSource &source)
{
    const QMutexLocker locker(&s_lock);
    s_refused.removeAll(source);
    s_refused.append(source);
    if (s_refused.size() > MaxRemembered)
        s_refused.removeFirst();
}

QImage RefusedPictures::readFile(const QString &path)
{
    const PictureSource source = PictureSource::ofFile(path);
    if (path.isEmpty() || contains(source))
        return QImage();
    QImage picture = LoadImageFile(path);
    if (picture.isNull())
        add(source);
    return picture;
}
