#include "mediafolder.h"

#include "importreport.h"

#include "core/languagetext.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

QString MediaFolder::besideFile(const QString &filePath, const QString &suffix)
{
    return filePath.left(qMax<qsizetype>(0, filePath.size() - 5)) + suffix;
}

MediaFolder::MediaFolder(const QString &path) : m_root(path)
{
    m_rootPath = m_root.path();
    if (m_root.exists() && !plain(m_rootPath, true))
        m_root = AnyCaseFolder();
}

bool MediaFolder::plain(const QString &path, bool folder) const
{
    QString entry = path;
    while (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    struct stat st = {};
    // lstat: a link is judged as itself, not by what it leads to.
    if (::lstat(QFile::encodeName(entry).constData(), &st) == 0 &&
        (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
        return true;
    QString name = entry.startsWith(m_rootPath) ? entry.mid(m_rootPath.size()) : QString();
    if (name.isEmpty())
        name = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder)
        name += QLatin1Char('/');
    if (!m_leftOutSet.contains(name)) {
        m_leftOutSet.insert(name);
        m_leftOut << name;
    }
    return false;
}

void MediaFolder::tellLeftOut() const
{
    if (!m_leftOut.isEmpty())
        ImportReport::tell(GetLangText(QStringLiteral("medialeftout")) + QLatin1Char('\n') +
                           m_leftOut.join(QStringLiteral(", ")));
}

const AnyCaseFolder &MediaFolder::sub(MediaStore::Folder folder) const
{
    if (!m_found[folder]) {
        m_found[folder] = true;
        const AnyCaseFolder found = m_root.folder(MediaStore::folderName(folder));
        if (found.exists() && plain(found.path(), true))
            m_subs[folder] = found;
    }
    return m_subs[folder];
}

QString MediaFolder::file(const QString &name) const
{
    const QString path = m_root.file(name);
    return path.isEmpty() || plain(path, false) ? path : QString();
}

QString MediaFolder::find(MediaStore::Folder folder, const QString &name) const
{
    const QString path = sub(folder).file(name);
    return path.isEmpty() || plain(path, false) ? path : QString();
}

QList<MediaFolder::Clip> MediaFolder::clips(const QString &guid) const
{
    if (!m_clipsListed) {
        m_clipsListed = true;
        static const QRegularExpression pattern(QStringLiteral("^text(qn|ans)([a-z]+)_([0-9]+)\\.mp3$"));
        const AnyCaseFolder &audio = sub(MediaStore::Audio);
        const QStringList names = audio.fileNames();
        for (const QString &name : names) {
            const QRegularExpressionMatch m = pattern.match(name.toLower());
            if (!m.hasMatch())
                continue;
            bool ok = false;
            const int number = m.captured(3).toInt(&ok);
            if (!ok || number < 1 || !plain(audio.path() + name, false))
                continue;
            const int side = m.captured(1) == QLatin1String("qn") ? 0 : 1;
            QList<Clip> &clips = m_clips[m.captured(2)];
            // One clip a number: of two spellings of one name, the first in name order.
            if (std::none_of(clips.cbegin(), clips.cend(),
                             [&](const Clip &c) { return c.qnAns == side && c.number == number; }))
                clips.append({side, number, audio.path() + name});
        }
    }
    return m_clips.value(guid.toLower());
}
