#include "writefailuretext.h"

#include "languagetext.h"

#include "platform/files/writewatch.h"
#include "platform/widgets/textdirection.h"

#include <QDir>

#include <cerrno>

QString WriteFailureText(const WriteWatch &watch)
{
    return watch.failed() ? WriteFailureText(watch.path(), watch.error()) : QString();
}

QString WriteFailureText(const QString &failedPath, int error)
{
    const QString path = isolatePath(QDir::toNativeSeparators(failedPath));
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return GetLangText("writenospace").arg(path);
    case EROFS:
        return GetLangText("writereadonly").arg(path);
    case EACCES:
    case EPERM:
        return GetLangText("writedenied").arg(path);
    case ENOTDIR:
        return GetLangText("writenotfolder").arg(path);
    case EISDIR:
        return GetLangText("writeisfolder").arg(path);
    default:
        // The error's number in the interface language's digits.
        return GetLangText("writefailed").arg(path, interfaceLocale().toString(error));
    }
}

QString WithWriteFailure(const QString &message, const WriteWatch &watch)
{
    const QString failure = WriteFailureText(watch);
    return failure.isEmpty() ? message : message + QLatin1Char('\n') + failure;
}
