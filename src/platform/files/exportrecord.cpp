#include "exportfolder.h"

#include "exportfolderparts.h"
#include "pathutils.h"
#include "wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

using namespace ExportFolderParts;

namespace ExportFolderParts {
QMutex recordLock;
QString recordFile; // under recordLock

bool writeLasting(const QString &path, const QByteArray &bytes)
{
    return WholeFile::writeFile(path, bytes) && (!SyncBatch::current() || SyncBatch::current()->sync());
}

QList<QByteArray> readRecord()
{
    QFile file(recordFile);
    if (recordFile.isEmpty() || !OpenRegularFile(file))
        return {};
    const QByteArray bytes = file.read(ExportFolder::MaxRecordBytes);
    QList<QByteArray> entries = bytes.split('\n');
    // A line cut by the bound is no path.
    if (!bytes.endsWith('\n') && !entries.isEmpty())
        entries.removeLast();
    entries.removeAll(QByteArray());
    if (entries.size() > ExportFolder::MaxRecorded)
        entries.remove(0, entries.size() - ExportFolder::MaxRecorded);
    return entries;
}

void writeRecord(const QList<QByteArray> &entries)
{
    // A record that cannot be written costs only the recovery at start (the next export into the
    // folder still settles what a kill left), so the export goes on and its watch hears nothing.
    const WriteWatch quiet;
    if (entries.isEmpty()) {
        QFile::remove(recordFile);
        return;
    }
    QByteArray bytes;
    for (const QByteArray &entry : entries)
        bytes += entry + '\n';
    writeLasting(recordFile, bytes);
}
} // namespace ExportFolderParts

void ExportFolder::keepRecord(const QString &file)
{
    const QMutexLocker locker(&recordLock);
    recordFile = file;
}

void ExportFolder::record(const QString &staged)
{
    // The folder is not there yet: its name goes under the path its parent has without links.
    const QFileInfo info(staged);
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    const QString path = parent + QLatin1Char('/') + info.fileName();
    if (!parent.isEmpty() && !path.contains(QLatin1Char('\n')))
        recordLines({QFile::encodeName(path)});
}

void ExportFolder::recordLines(const QList<QByteArray> &lines)
{
    const QMutexLocker locker(&recordLock);
    if (recordFile.isEmpty())
        return;
    QList<QByteArray> entries = readRecord() + lines;
    if (entries.size() > MaxRecorded)
        entries.remove(0, entries.size() - MaxRecorded);
    writeRecord(entries);
    m_recorded += lines;
}
