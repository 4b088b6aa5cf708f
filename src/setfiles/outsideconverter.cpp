#include "outsideconverter.h"

#include "importlimits.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "platform/files/anycasefolder.h"
#include "platform/files/pathutils.h"
#include "platform/processes/containedprocess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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
    return ok && value > 0 ? value : ImportLimits::active().converterSeconds;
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

OutsideConverter::Result OutsideConverter::convert(const QString &input,
                                                   const std::function<bool()> &cancelled)
{
    Result result;
    const QString converter = program();
    if (converter.isEmpty())
        return result;
    if (!QFileInfo(converter).isExecutable()) {
        result.outcome = Outcome::NotStarted;
        return result;
    }

    // What stood beside the input before the run, so an old set file is not taken for new work. The
    // converter may spell the name in other capitals than the input's ("LESSON.QDP2").
    const QStringList outputs = outputNames(input);
    const auto spelledOutputs = [&outputs] {
        QStringList paths;
        for (const QString &out : outputs)
            paths << AnyCaseFolder(QFileInfo(out).path()).spellings(QFileInfo(out).fileName());
        return paths;
    };
    QHash<QString, QDateTime> before;
    for (const QString &path : spelledOutputs())
        before.insert(path, QFileInfo(path).lastModified());

    const ImportLimits &limits = ImportLimits::active();
    const auto tooLarge = [&] {
        for (const QString &path : spelledOutputs()) {
            if (QFileInfo(path).size() > limits.maxSetFileBytes)
                return true;
        }
        return false;
    };
    ContainedProcess process;
    if (!process.start(converter, {input}, appState().DataFolder)) {
        result.outcome = Outcome::NotStarted;
        return result;
    }
    bool stoppedForSize = false;
    bool stoppedByUser = false;
    // A converter that has written a set file too large gets a moment to end by itself.
    QElapsedTimer overSince;
    const bool ended = process.wait(QDeadlineTimer(qint64(timeoutSeconds()) * 1000), [&] {
        stoppedByUser = cancelled && cancelled();
        if (!overSince.isValid() && tooLarge())
            overSince.start();
        stoppedForSize =
            !stoppedByUser && overSince.isValid() && overSince.hasExpired(limits.converterOverrunMs);
        return stoppedByUser || stoppedForSize;
    });
    if (!ended) {
        result.outcome = stoppedByUser    ? Outcome::Cancelled
                         : stoppedForSize ? Outcome::TooLarge
                                          : Outcome::TimedOut;
        // A set file this run began is unfinished: it goes. One that was there before stays.
        for (const QString &path : spelledOutputs()) {
            if (!before.contains(path))
                QFile::remove(path);
        }
        return result;
    }
    switch (process.state()) {
    case ContainedProcess::State::ExecFailed:
        result.outcome = Outcome::NotStarted;
        return result;
    case ContainedProcess::State::Exited:
        if (process.exitCode() == 0)
            break;
        [[fallthrough]];
    default:
        result.outcome = Outcome::Failed;
        return result;
    }
    for (const QString &path : spelledOutputs()) {
        const auto was = before.constFind(path);
        const QFileInfo written(path);
        if (was != before.cend() && written.lastModified() == was.value())
            continue;
        // A set file too large to be read is the converter's: it goes rather than stay beside the
        // user's input.
        if (written.size() > limits.maxSetFileBytes) {
            QFile::remove(path);
            result.outcome = Outcome::OutputTooLarge;
            return result;
        }
        result.outcome = Outcome::Converted;
        result.setFile = written.absoluteFilePath();
        return result;
    }
    result.outcome = Outcome::NoOutput;
    return result;
}

QString OutsideConverter::reason(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NotConfigured:
        return GetLangText(QStringLiteral("converternone"));
    case Outcome::NotStarted:
        return GetLangText(QStringLiteral("converternotstarted")) + QLatin1Char('\n') + program();
    case Outcome::TimedOut:
        return GetLangText(QStringLiteral("convertertimeout"))
            .replace(QLatin1String("%1"), QString::number(timeoutSeconds()));
    case Outcome::Cancelled:
        return GetLangText(QStringLiteral("convertercancelled"));
    case Outcome::TooLarge:
    case Outcome::OutputTooLarge:
        return GetLangText(outcome == Outcome::TooLarge ? QStringLiteral("convertertoolarge")
                                                        : QStringLiteral("converteroutputlarge"))
            .replace(QLatin1String("%1"), ImportLimits::sizeText(ImportLimits::active().maxSetFileBytes));
    case Outcome::Failed:
        return GetLangText(QStringLiteral("converterfailed"));
    case Outcome::NoOutput:
        return GetLangText(QStringLiteral("converternooutput"));
    case Outcome::Converted:
        break;
    }
    return QString();
}

QString OutsideConverter::message(Outcome outcome, const QStringList &fileNames)
{
    if (outcome == Outcome::Converted)
        return QString();
    return reason(outcome) + QLatin1Char('\n') + fileNames.join(QLatin1Char('\n'));
}
