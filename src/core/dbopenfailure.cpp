#include "dbopenfailure.h"

#include "languagetext.h"

#include "platform/widgets/textdirection.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace DbOpenFailure {

Kind ofFiles(const QString &database, QString *file)
{
    for (const QString &path :
         {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")}) {
        *file = path;
        const QByteArray name = QFile::encodeName(path);
        struct stat st = {};
        if (::stat(name.constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return Kind::Unreadable;
        }
        // The engine would wait on a pipe for good and read or map a device without end; what
        // stands there is none of the program's, so it stays as it is.
        if (!S_ISREG(st.st_mode))
            return Kind::NotAFile;
        if (::access(name.constData(), R_OK) != 0)
            return Kind::Unreadable;
    }
    *file = database;
    return Kind::None;
}

Kind ofEngineCode(int code, qint64 fileSize)
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ofForeignFile(fileSize);
    case SQLITE_NOTADB:
        return fileSize == 0 ? Kind::Empty : Kind::NotOurs;
    case SQLITE_CORRUPT:
        return Kind::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY: // a log to fold in on a disk or folder the user cannot write
        return Kind::Unreadable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return Kind::Busy;
    default:
        // Only a file the engine says is none of its own is called another program's: that
        // advice (move it out, put back a backup) would cost a good database otherwise.
        return Kind::DiskError;
    }
}

Kind ofForeignFile(qint64 fileSize)
{
    return fileSize == 0 ? Kind::Empty : Kind::NotOurs;
}

QString text(Kind kind, const QString &path)
{
    const char *key = nullptr;
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::NotAFile:
        key = "dbnotafile";
        break;
    case Kind::Unreadable:
        key = "dbunreadable";
        break;
    case Kind::Empty:
        key = "dbempty";
        break;
    case Kind::NotOurs:
        key = "dbnotours";
        break;
    case Kind::Damaged:
        key = "dbdamaged";
        break;
    case Kind::DiskError:
        key = "dbdiskerror";
        break;
    case Kind::Busy:
        key = "dbbusy";
        break;
    case Kind::CannotCreate:
        key = "dbcannotcreate";
        break;
    }
    const QString file = isolatePath(QDir::toNativeSeparators(path));
    const QString folder =
        isolatePath(QDir::toNativeSeparators(QDir::cleanPath(path + QStringLiteral("/.."))));
    const QString said = GetLangText(key);
    return said.contains(QLatin1String("%2")) ? said.arg(file, folder) : said.arg(file);
}

} // namespace DbOpenFailure
