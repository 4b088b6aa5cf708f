#include "mediafolder.h"

#include <QRegularExpression>

#include <algorithm>

QString MediaFolder::besideFile(const QString &filePath, const QString &suffix)
{
    return filePath.left(qMax<qsizetype>(0, filePath.size() - 5)) + suffix;
}

MediaFolder::MediaFolder(const QString &path) : m_root(path) {}

const AnyCaseFolder &MediaFolder::sub(MediaStore::Folder folder) const
{
    if (!m_found[folder]) {
        m_found[folder] = true;
        m_subs[folder] = m_root.folder(MediaStore::folderName(folder));
    }
    return m_subs[folder];
}

QString MediaFolder::file(const QString &name) const
{
    return m_root.file(name);
}

QString MediaFolder::find(MediaStore::Folder folder, const QString &name) const
{
    return sub(folder).file(name);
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
            if (!ok || number < 1)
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
