#include "refusedpictures.h"

#include "metafile.h"
#include "picture.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>

namespace {
struct Refused
{
    PictureSource source;
    PictureRefusal why;
    QDeadlineTimer until; // an interrupted drawing's, after which it is forgotten
};

QMutex s_lock;
QList<Refused> s_refused; // most recently refused last
} // namespace

PictureRefusal RefusedPictures::why(const PictureSource &source)
{
    const QMutexLocker locker(&s_lock);
    const auto it = std::find_if(s_refused.cbegin(), s_refused.cend(),
                                 [&source](const Refused &refused) { return refused.source == source; });
    if (it == s_refused.cend())
        return PictureRefusal::None;
    if ((it->why == PictureRefusal::DrawerMissing && MetafileReader::drawerCanRun()) ||
        (it->why == PictureRefusal::Interrupted && it->until.hasExpired())) {
        s_refused.erase(it);
        return PictureRefusal::None;
    }
    return it->why;
}

void RefusedPictures::add(const PictureSource &source, PictureRefusal why)
{
    const QMutexLocker locker(&s_lock);
    s_refused.removeIf([&source](const Refused &refused) { return refused.source == source; });
    s_refused.append({source, why == PictureRefusal::None ? PictureRefusal::Unreadable : why,
                      QDeadlineTimer(InterruptedMilliseconds)});
    if (s_refused.size() > MaxRemembered)
        s_refused.removeFirst();
}

QImage RefusedPictures::readFile(const QString &path, PictureRefusal *why)
{
    const PictureSource source = PictureSource::ofFile(path);
    PictureRefusal refusal = path.isEmpty() ? PictureRefusal::Unreadable : RefusedPictures::why(source);
    QImage picture;
    if (refusal == PictureRefusal::None) {
        picture = LoadImageFile(path, &refusal);
        if (picture.isNull())
            add(source, refusal);
    }
    if (why)
        *why = refusal;
    return picture;
}
