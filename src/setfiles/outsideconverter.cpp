#include "outsideconverter.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "platform/anycasefolder.h"
#include "platform/pathutils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <csignal>
#include <unistd.h>

QString OutsideConverter::program()
{
    const QString path = GetDataValue(QLatin1String(PathSetting)).trimmed();
    if (path.isEmpty())
        return QString();
    return QDir(appState().DataFolder).absoluteFilePath(ToSlashes(path));
}

int OutsideConverter::timeoutSeconds()
{
    bool ok = false;
    const int value = GetDataValue(QLatin1String(TimeoutSetting)).trimmed().toInt(&ok);
    return ok && value > 0 ? value : DefaultTimeoutSeconds;
}

QStringList OutsideConverter::outputNames(const QString &input)
{
    const QFileInfo info(input);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString stem = info.dir().filePath(name.left(dot + 1));
    return {stem + QLatin1String("qdp2"), stem + QLatin1String("qdp")};
}

OutsideConverter::Result OutsideConverter::convert(const QString &input)
{
    Result result;
    const QString converter = program();
    if (converter.isEmpty())
        return result;

    // What stood beside the input before the run, so an old set file is not taken for new work. The
    // converter may spell the name in other capitals than the input's ("LESSON.QDP2").
    const QStringList outputs = outputNames(input);
    QHash<QString, QDateTime> before;
    for (const QString &out : outputs) {
        for (const QString &path : AnyCaseFolder(QFileInfo(out).path()).spellings(QFileInfo(out).fileName()))
            before.insert(path, QFileInfo(path).lastModified());
    }

    QProcess process;
    process.setProgram(converter);
    process.setArguments({input});
    process.setWorkingDirectory(appState().DataFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so the time-out ends whatever it started as well.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(10000)) {
        result.outcome = Outcome::NotStarted;
        return result;
    }
    const QDeadlineTimer deadline(qint64(timeoutSeconds()) * 1000);
    while (!process.waitForFinished(100)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.waitForFinished(5000);
            result.outcome = Outcome::TimedOut;
            return result;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.outcome = Outcome::Failed;
        return result;
    }
    for (const QString &out : outputs) {
        for (const QString &path :
             AnyCaseFolder(QFileInfo(out).path()).spellings(QFileInfo(out).fileName())) {
            const auto was = before.constFind(path);
            if (was == before.cend() || QFileInfo(path).lastModified() != was.value()) {
                result.outcome = Outcome::Converted;
                result.setFile = QFileInfo(path).absoluteFilePath();
                return result;
            }
        }
    }
    result.outcome = Outcome::NoOutput;
    return result;
}

QString OutsideConverter::message(Outcome outcome, const QStringList &fileNames)
{
    QString text;
    switch (outcome) {
    case Outcome::NotConfigured:
        text = GetLangText(QStringLiteral("converternone"));
        break;
    case Outcome::NotStarted:
        text = GetLangText(QStringLiteral("converternotstarted")) + QLatin1Char('\n') + program();
        break;
    case Outcome::TimedOut:
        text = GetLangText(QStringLiteral("convertertimeout"))
                   .replace(QLatin1String("%1"), QString::number(timeoutSeconds()));
        break;
    case Outcome::Failed:
        text = GetLangText(QStringLiteral("converterfailed"));
        break;
    case Outcome::NoOutput:
        text = GetLangText(QStringLiteral("converternooutput"));
        break;
    case Outcome::Converted:
        return QString();
    }
    return text + QLatin1Char('\n') + fileNames.join(QLatin1Char('\n'));
}
