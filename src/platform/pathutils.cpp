#include "pathutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString GetExtension(const QString &fileName)
{
    // The file name's own extension: a dot in a folder name is none of it.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    return name.mid(dot).toLower();
}

QString GetFileNamePart(const QString &path, bool keepExtension, bool lowerCase, bool keepFolder)
{
    // Positions are 1-based as in the original helper: start is the last separator, end the last dot.
    const qsizetype start = keepFolder ? 0 : path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype end = keepExtension ? path.size() + 1 : path.lastIndexOf(QLatin1Char('.')) + 1;
    QString part;
    if (start < end && start >= 0 && end > 0)
        part = path.mid(start, end - start - 1);
    return lowerCase ? part.toLower() : part;
}

QString GetParentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QString();
    return path.left(slash);
}

QString GetFilename(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString SafeFileName(const QString &text)
{
    // Letters, digits and marks of every script stay, so that a set named in Persian keeps its
    // name; punctuation, separators and anything a file system could read as syntax go.
    QString out = text.toLower();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const char16_t u = c.unicode();
        char32_t code = u;
        const bool pair = c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, out.at(i + 1));
        const bool keep = u == ' ' || u == '{' || u == '}' || u == '<' || u == '=' || u == '>' || u == '[' ||
                          u == ']' || u == '_' || u == 0x200C // the zero-width non-joiner of Persian words
                          || QChar::isLetterOrNumber(code) || QChar::isMark(code);
        if (pair) {
            if (!keep) {
                out[i] = QLatin1Char('_');
                out[i + 1] = QLatin1Char('_');
            }
            ++i;
        } else if (!keep) {
            out[i] = QLatin1Char('_');
        }
    }
    return out;
}

QString GetTempFolder()
{
    QString t = QDir::tempPath();
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool IsSpecialFile(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && !fi.isFile();
}

bool OpenRegularFile(QFile &file, QIODevice::OpenMode extra)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    struct stat st = {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Without O_NONBLOCK a pipe that took the file's place would hold open() until a writer came.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool IsBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return !name.contains(QLatin1String(".."));
}

QString NewGuid()
{
    // One generator for the whole process, seeded once: a bulk import never draws two equal ids.
    static QRandomGenerator generator = QRandomGenerator::securelySeeded();
    QString id(16, Qt::Uninitialized);
    for (QChar &c : id)
        c = QChar(char16_t(u'A' + generator.bounded(26)));
    return id;
}

bool IsGuid(const QString &text)
{
    if (text.size() != 16)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < u'A' || c.unicode() > u'Z')
            return false;
    }
    return true;
}

QString ToSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}
