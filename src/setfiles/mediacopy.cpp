#include "mediacopy.h"

#include "mediafolder.h"
#include "setfileerror.h"

#include "cards/flashcardrecord.h"
#include "cards/mediastaging.h"
#include "cards/sidetext.h"

#include "core/appstate.h"
#include "core/database.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

MediaCopy::MediaCopy(int setId)
    : m_setId(setId), m_staging(std::make_unique<MediaStaging>(setId)), m_batch(std::make_unique<SyncBatch>())
{
    for (const QString &folder :
         {appState().DataFolder + QStringLiteral("data/"), MediaStore::setFolder(setId),
          MediaStore::folderPath(setId, MediaStore::Image), MediaStore::folderPath(setId, MediaStore::Audio),
          MediaStore::folderPath(setId, MediaStore::Video),
          MediaStore::folderPath(setId, MediaStore::Text)}) {
        if (!folder.isEmpty() && !QFileInfo::exists(folder))
            m_madeFolders.prepend(folder);
    }
    MediaStore::makeSetFolders(setId);
    // What an earlier import left is settled before this one stages its own.
    MediaStaging::settle(setId);
    for (MediaStore::Folder f : {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text})
        list(f);
}

MediaCopy::~MediaCopy() = default;

void MediaCopy::list(MediaStore::Folder folder)
{
    static const QRegularExpression textFile(QStringLiteral("^(qn|ans)([a-z]+)\\.dat$"));
    static const QRegularExpression clip(QStringLiteral("^text(qn|ans)([a-z]+)_[0-9]+\\.mp3$"));
    const QString path = MediaStore::folderPath(m_setId, folder);
    if (path.isEmpty())
        return;
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        const QString lower = e.toLower();
        m_names[folder].insert(lower);
        const QRegularExpressionMatch m =
            folder == MediaStore::Text
                ? textFile.match(lower)
                : (folder == MediaStore::Audio ? clip.match(lower) : QRegularExpressionMatch());
        if (m.hasMatch())
            m_guids.insert(m.captured(2));
    }
}

bool MediaCopy::taken(MediaStore::Folder folder, const QString &name) const
{
    return m_names[folder].contains(name.toLower());
}

bool MediaCopy::guidTaken(const QString &guid) const
{
    // Asked for every card of an import; most stores hold no text file or clip at all.
    return !m_guids.isEmpty() && m_guids.contains(guid.toLower());
}

QString MediaCopy::stagedPath(MediaStore::Folder folder, const QString &name)
{
    if (!m_staging->open() || !IsBareFileName(name))
        return QString();
    const QString dir = m_staging->path() + MediaStore::folderName(folder) + QLatin1Char('/');
    if (!QDir().mkpath(dir))
        return QString();
    return dir + name;
}

void MediaCopy::store(const QString &sourcePath, MediaStore::Folder folder, const QString &name)
{
    const QString target = stagedPath(folder, name);
    if (target.isEmpty() || !CopyMediaFile(sourcePath, target))
        throw SetFileError(SetFileError::Store,
                           QStringLiteral("Cannot copy %1 into the media store").arg(sourcePath));
    m_names[folder].insert(name.toLower());
}

void MediaCopy::writeText(const QString &name, const QString &text)
{
    const QString target = stagedPath(MediaStore::Text, name);
    if (target.isEmpty() || !MediaStore::writeTextFile(target, text))
        throw SetFileError(SetFileError::Store,
                           QStringLiteral("Cannot write %1 into the media store").arg(name));
    m_names[MediaStore::Text].insert(name.toLower());
}

QString MediaCopy::copy(const QString &sourcePath, MediaStore::Folder folder, const QString &name)
{
    const QString key = sourcePath + QLatin1Char('\n') + QString::number(folder) + name;
    const auto done = m_done.constFind(key);
    if (done != m_done.cend())
        return done.value();
    QString used = name;
    if (taken(folder, used)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        for (int n = 2; taken(folder, used); ++n)
            used = stem + QLatin1Char('_') + QString::number(n) + extension;
    }
    store(sourcePath, folder, used);
    m_done.insert(key, used);
    return used;
}

void MediaCopy::copyExact(const QString &sourcePath, MediaStore::Folder folder, const QString &name)
{
    if (taken(folder, name))
        throw SetFileError(SetFileError::Store, QStringLiteral("%1 is in the media store already").arg(name));
    store(sourcePath, folder, name);
}

void MediaCopy::replace(const QString &sourcePath, MediaStore::Folder folder, const QString &name)
{
    const QString key = sourcePath + QLatin1Char('\n') + QString::number(folder) + name;
    if (m_done.contains(key))
        return;
    store(sourcePath, folder, name);
    m_done.insert(key, name);
}

void MediaCopy::copyCard(FlashCardRecord &card, const QString &fileGuid, const MediaFolder &media,
                         const QSet<QString> *ownFiles)
{
    const bool renamed = !ownFiles && card.guid != fileGuid && IsGuid(fileGuid);
    const auto rename = [&](const QString &name) {
        if (!renamed)
            return name;
        QString n = name;
        n.replace(fileGuid, card.guid, Qt::CaseInsensitive);
        return IsBareFileName(n) ? n : name;
    };
    const std::pair<QString *, MediaStore::Folder> columns[] = {
        {&card.qnImage, MediaStore::Image},  {&card.qnaudio, MediaStore::Audio},
        {&card.qnvideo, MediaStore::Video},  {&card.ansImage, MediaStore::Image},
        {&card.ansaudio, MediaStore::Audio}, {&card.ansvideo, MediaStore::Video}};
    for (const auto &[name, folder] : columns) {
        if (name->isEmpty())
            continue;
        const QString source = media.find(folder, *name);
        if (source.isEmpty()) {
            *name = rename(*name);
        } else if (ownFiles && ownFiles->contains(name->toLower())) {
            replace(source, folder, *name);
        } else {
            *name = copy(source, folder, rename(*name));
        }
    }
    // A side's text passes the side's gate: what an import takes in holds the side's bound.
    for (QString *rtf : {&card.qnrtext, &card.ansrtext}) {
        if (*rtf != QLatin1String(MediaStore::FileMarker))
            *rtf = SideText::admit(*rtf).rtf;
    }
    if (!media.exists())
        return;
    // A file named by the card's guid belongs to that card alone.
    const auto carry = [&](const QString &source, MediaStore::Folder folder, const QString &name) {
        if (ownFiles)
            replace(source, folder, name);
        else
            copyExact(source, folder, name);
    };
    for (int side : {0, 1}) {
        const QString &rtf = side == 0 ? card.qnrtext : card.ansrtext;
        if (rtf != QLatin1String(MediaStore::FileMarker))
            continue;
        const QString source =
            media.find(MediaStore::Text, MediaStore::sidePrefix(side) + fileGuid + QStringLiteral(".dat"));
        if (source.isEmpty())
            continue;
        const QString name = MediaStore::textFileName(side, card.guid);
        if (const std::optional<SideText::Admitted> admitted = SideText::admitFile(source)) {
            // Past the side's bound: what the gate keeps of it, written anew.
            if (!ownFiles && taken(MediaStore::Text, name))
                throw SetFileError(SetFileError::Store,
                                   QStringLiteral("%1 is in the media store already").arg(name));
            writeText(name, admitted->rtf);
        } else {
            carry(source, MediaStore::Text, name);
        }
    }
    if (!fileGuid.isEmpty()) {
        for (const MediaFolder::Clip &clip : media.clips(fileGuid))
            carry(clip.path, MediaStore::Audio,
                  MediaStore::markerClipName(clip.qnAns, card.guid, clip.number));
    }
}

void MediaCopy::commit()
{
    if (m_batch && !m_batch->sync())
        throw SetFileError(SetFileError::Store, QStringLiteral("The media copies could not be written"));
    m_staging->commit();
}

bool MediaCopy::publish()
{
    if (!m_staging->publish())
        return false;
    m_done.clear();
    return true;
}

void MediaCopy::undo()
{
    if (m_batch)
        m_batch->drop(); // the copies go
    m_staging->remove();
    for (const QString &folder : std::as_const(m_madeFolders))
        QDir().rmdir(folder);
    m_madeFolders.clear();
    m_done.clear();
}
