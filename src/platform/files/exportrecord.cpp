#include "exportfolder.h"

#include "exportfolderparts.h"
#include "pathutils.h"
#include "wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>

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

int writeRecord(const QList<QByteArray> &entries)
{
    // Its caller weighs a failure: a line a start would drop anyway costs nothing, but a private
    // folder the record does not name is settled by nobody (see ExportFolder::recordLines()).
    const WriteWatch quiet;
    if (entries.isEmpty()) {
        QFile::remove(recordFile);
        return 0;
    }
    QByteArray bytes;
    for (const QByteArray &entry : entries)
        bytes += entry + '\n';
    if (writeLasting(recordFile, bytes))
        return 0;
    return quiet.failed() ? quiet.error() : EIO;
}
} // namespace ExportFolderParts

void ExportFolder::keepRecord(const QString &file)
{
    const QMutexLocker locker(&recordLock);
    recordFile = file;
}

bool ExportFolder::record(const QString &staged)
{
    // The folder is not there yet: its name goes under the path its parent has without links.
    const QFileInfo info(staged);
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    const QString path = parent + QLatin1Char('/') + info.fileName();
    if (parent.isEmpty() || path.contains(QLatin1Char('\n')))
        return true; // no line can name it
    return recordLines({QFile::encodeName(path)});
}

bool ExportFolder::recordLines(const QList<QByteArray> &lines)
{
    const QMutexLocker locker(&recordLock);
    if (recordFile.isEmpty())
        return true;
    QList<QByteArray> entries = readRecord() + lines;
    if (entries.size() > MaxRecorded)
        entries.remove(0, entries.size() - MaxRecorded);
    if (const int error = writeRecord(entries)) {
        WriteWatch::report(recordFile, error);
        return false;
    }
    m_recorded += lines;
    return true;
}
