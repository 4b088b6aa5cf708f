#include "startup.h"

#include "database.h"
#include "platform/files/pathutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Startup {

namespace {
constexpr int SplashPeriod = 7;
constexpr int SplashOffset = 29;

// A path from the command line, relative to the folder the program was started in: the program
// and the programs it starts work in other folders.
QString absolutePath(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}
} // namespace

bool isVideoExtension(const QString &extension)
{
    // The film containers the player's gstreamer plug-ins open; one list, so that a film named on
    // the command line and the library's partner of a subtitle are the same films.
    static const QStringList videos{
        QStringLiteral(".avi"),  QStringLiteral(".wmv"), QStringLiteral(".dat"),  QStringLiteral(".flv"),
        QStringLiteral(".mp4"),  QStringLiteral(".mov"), QStringLiteral(".vob"),  QStringLiteral(".mkv"),
        QStringLiteral(".webm"), QStringLiteral(".m4v"), QStringLiteral(".mpg"),  QStringLiteral(".mpeg"),
        QStringLiteral(".mpe"),  QStringLiteral(".m2v"), QStringLiteral(".ogv"),  QStringLiteral(".ogm"),
        QStringLiteral(".3gp"),  QStringLiteral(".3g2"), QStringLiteral(".ts"),   QStringLiteral(".m2ts"),
        QStringLiteral(".mts"),  QStringLiteral(".asf"), QStringLiteral(".divx"), QStringLiteral(".f4v"),
        QStringLiteral(".qt"),   QStringLiteral(".rm"),  QStringLiteral(".rmvb"), QStringLiteral(".mxf"),
        QStringLiteral(".dv")};
    return videos.contains(extension.toLower());
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    const QString raw = arguments.join(QLatin1Char(' '));
    if (raw.isEmpty())
        return cl;

    // A film is recognised on the whole line, before anything is taken out of it.
    QString unquoted = raw;
    unquoted.remove(QLatin1Char('"'));
    if (isVideoExtension(GetExtension(unquoted))) {
        cl.kind = CommandLine::Movie;
        cl.path = absolutePath(unquoted);
        return cl;
    }

    QStringList kept;
    for (QString arg : arguments) {
        if (arg == QLatin1String("/App"))
            continue;
        if (arg.endsWith(QLatin1String("\"/App")))
            arg.chop(4);
        kept << arg;
    }
    QString file = kept.join(QLatin1Char(' '));
    if (file.startsWith(QLatin1Char('"')))
        file = file.mid(1, file.size() - 2);
    if (file == QLatin1String("Repair")) {
        cl.kind = CommandLine::Repair;
        return cl;
    }
    cl.kind = file.isEmpty() ? CommandLine::None : CommandLine::File;
    cl.path = absolutePath(file);
    return cl;
}

namespace {
QString withSlash(QString f)
{
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}
} // namespace

QString profileFolder(const QString &homeFolder)
{
    return withSlash(QDir(homeFolder).filePath(QStringLiteral("morvik/quendal 2")));
}

QString chooseDataFolder(const QString &homeFolder, const QString &programFolder)
{
    const QString profile = profileFolder(homeFolder);
    if (QFileInfo::exists(profile + QLatin1String(Database::FileName)))
        return profile;
    const QString program = withSlash(programFolder);
    if (QFileInfo::exists(program + QLatin1String(Database::FileName)))
        return program;
    return profile;
}

FileAction fileAction(const QString &path)
{
    if (path.isEmpty())
        return FileAction::Nothing;
    const QString ext = GetExtension(path);
    if (ext == QLatin1String(".qdt2"))
        return FileAction::ImportBackup;
    if (ext == QLatin1String(".qdj"))
        return FileAction::ImportPhoneProgress;
    static const QStringList asked{
        QStringLiteral(".qdp"),  QStringLiteral(".qdp2"), QStringLiteral(".qdt"),   QStringLiteral(".mqz"),
        QStringLiteral(".anki"), QStringLiteral(".apkg"), QStringLiteral(".anki2"), QStringLiteral(".mdb"),
        QStringLiteral(".zip"),  QStringLiteral(".rar"),  QStringLiteral(".ldf"),   QStringLiteral(".pau"),
        QStringLiteral(".kvtml"), QStringLiteral(".jml"), QStringLiteral(".rtf")};
    return asked.contains(ext) ? FileAction::AskThenImport : FileAction::Nothing;
}

QString appVersion()
{
    return QStringLiteral(QUENDAL_VERSION);
}

QByteArray unscrambleSplash(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char((quint8(bytes[i]) + (i % SplashPeriod) + SplashOffset) % 256);
    return out;
}

QByteArray scrambleSplash(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char((quint8(bytes[i]) + 512 - (i % SplashPeriod) - SplashOffset) % 256);
    return out;
}

QString findPictureEditor()
{
    static const char *const editors[] = {"pinta", "kolourpaint", "gimp", "krita", "mtpaint", "drawing"};
    for (const char *e : editors) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(e));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace Startup
