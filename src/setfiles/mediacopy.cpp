#include "mediacopy.h"

#include "setfileerror.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

MediaCopy::MediaCopy(int setId) : m_setId(setId)
{
    for (MediaStore::Folder f : {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text})
        list(f);
}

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

void MediaCopy::store(const QString &sourcePath, MediaStore::Folder folder, const QString &name)
{
    const QString target = MediaStore::filePath(m_setId, folder, name);
    if (target.isEmpty() || !CopyMediaFile(sourcePath, target))
        throw SetFileError(SetFileError::Store,
                           QStringLiteral("Cannot copy %1 into the media store").arg(sourcePath));
    m_copied.append(target);
    m_names[folder].insert(name.toLower());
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

void MediaCopy::undo()
{
    for (const QString &path : std::as_const(m_copied))
        QFile::remove(path);
    m_copied.clear();
    m_done.clear();
}
