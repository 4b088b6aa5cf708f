#include "nonplainfile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

bool makeNonPlainFile(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 30);
    }
    return kind == QLatin1String("folder") && QDir().mkdir(path);
}
