#include "support_cards.h"

#include "cards/mediastore.h"
#include "platform/files/pathutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> snapshotFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (!rel.startsWith(QLatin1String("quendal2.db")))
            files.insert(rel, readBytes(path));
    }
    return files;
}

QString longRtf(QChar fill)
{
    return QStringLiteral("{\\rtf1\\ansi ") + QString(3100, fill) + QStringLiteral(" \\u1587? }");
}

FlashCardRecord makeMediaCard(int setId, int userId, const QString &title)
{
    FlashCardRecord c;
    c.libraryid = setId;
    c.userid = userId;
    c.title = title;
    c.guid = NewGuid();
    c.qntext = QStringLiteral("side A");
    c.qnrtext = QStringLiteral("{\\rtf1 side A <01)}");
    c.ansrtext = longRtf();
    c.qnImage = MediaStore::mediaFileName(0, MediaStore::Picture, c.guid, QStringLiteral(".png"));
    c.ansImage = MediaStore::mediaFileName(1, MediaStore::Picture, c.guid, QStringLiteral("jpeg"));
    c.qnaudio = MediaStore::mediaFileName(0, MediaStore::AudioClip, c.guid, QStringLiteral(".mp3"));
    c.ansaudio = MediaStore::mediaFileName(1, MediaStore::AudioClip, c.guid, QStringLiteral(".wav"));
    c.qnvideo = MediaStore::mediaFileName(0, MediaStore::VideoClip, c.guid, QStringLiteral(".avi"));
    c.ansvideo = MediaStore::mediaFileName(1, MediaStore::VideoClip, c.guid, QStringLiteral(".mp4"));
    c.qntype = 5;
    c.anstype = 3;
    c.boxnumber = 3;
    c.lastaskdate = 45000.5;
    c.nextaskdate = 45002.25;
    c.mediapercenta = -40;
    c.mediapercentb = 60;
    c.test = QStringLiteral("t");
    c.flashtype = 2;
    c.detail = QStringLiteral("<Creator Name=Ann>");
    for (const auto &[folder, name] : {std::pair{MediaStore::Image, c.qnImage},
                                       {MediaStore::Image, c.ansImage},
                                       {MediaStore::Audio, c.qnaudio},
                                       {MediaStore::Audio, c.ansaudio},
                                       {MediaStore::Video, c.qnvideo},
                                       {MediaStore::Video, c.ansvideo}})
        writeBytes(MediaStore::filePath(setId, folder, name), name.toUtf8() + "-bytes");
    writeBytes(MediaStore::filePath(setId, MediaStore::Audio, MediaStore::markerClipName(0, c.guid, 1)),
               "clip A1");
    writeBytes(MediaStore::filePath(setId, MediaStore::Audio, MediaStore::markerClipName(1, c.guid, 12)),
               "clip B12");
    c.insert();
    return c;
}
