#include "mediafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The entry of a folder whose name matches without regard to case; the name itself when it is
// there as written.
QString findEntry(const QString &parent, const QString &name, QDir::Filters filter)
{
    QDir dir(parent);
    if (QFileInfo(dir.filePath(name)).exists())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(filter | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return QString();
}
} // namespace

QString MediaFolder::besideFile(const QString &filePath, const QString &suffix)
{
    return filePath.left(qMax<qsizetype>(0, filePath.size() - 5)) + suffix;
}

MediaFolder::MediaFolder(const QString &path)
{
    if (path.isEmpty())
        return; // not the working folder
    const QFileInfo info(path);
    const QString found = findEntry(info.absolutePath(), info.fileName(), QDir::Dirs);
    if (!found.isEmpty() && QFileInfo(found).isDir())
        m_path = found + QLatin1Char('/');
}

const QHash<QString, QString> &MediaFolder::index(MediaStore::Folder folder) const
{
    QHash<QString, QString> &files = m_files[folder];
    if (m_listed[folder])
        return files;
    m_listed[folder] = true;
    if (m_path.isEmpty())
        return files;
    const QString sub = findEntry(m_path, MediaStore::folderName(folder), QDir::Dirs);
    if (sub.isEmpty())
        return files;
    QDir dir(sub);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries)
        files.insert(e.toLower(), dir.filePath(e));
    return files;
}

QString MediaFolder::file(const QString &name) const
{
    if (m_path.isEmpty() || name.isEmpty())
        return QString();
    const QString found = findEntry(m_path, name, QDir::Files);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

QString MediaFolder::find(MediaStore::Folder folder, const QString &name) const
{
    return name.isEmpty() ? QString() : index(folder).value(name.toLower());
}

QList<MediaFolder::Clip> MediaFolder::clips(const QString &guid) const
{
    if (!m_clipsListed) {
        m_clipsListed = true;
        static const QRegularExpression pattern(QStringLiteral("^text(qn|ans)([a-z]+)_([0-9]+)\\.mp3$"));
        const QHash<QString, QString> &audio = index(MediaStore::Audio);
        for (auto it = audio.cbegin(); it != audio.cend(); ++it) {
            const QRegularExpressionMatch m = pattern.match(it.key());
            if (!m.hasMatch())
                continue;
            bool ok = false;
            const int number = m.captured(3).toInt(&ok);
            if (!ok || number < 1)
                continue;
            m_clips[m.captured(2)].append({m.captured(1) == QLatin1String("qn") ? 0 : 1, number, it.value()});
        }
    }
    return m_clips.value(guid.toLower());
}
