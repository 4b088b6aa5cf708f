#include "speechclient.h"

#include "core/settingsstore.h"

#include "core/appstate.h"
#include "mainplayer.h"
#include "platform/files/wholefile.h"
#include "platform/processes/containedprocess.h"
#include "richtexthelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {
QString &programOverride()
{
    static QString path;
    return path;
}

// The speech program we started last, one of this program's own helpers: it and whatever it
// starts end with a close, and with this program when it is killed. Shared with a wait for it, so
// that a request made while the window's events run there ends it without taking it away.
std::shared_ptr<ContainedProcess> &child()
{
    static std::shared_ptr<ContainedProcess> p;
    return p;
}

bool isLowerAsciiLetter(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

// Replaces every free-standing occurrence of word (letters compared without case): the
// characters either side must not be lower-case ASCII letters.
QString spellOut(const QString &text, QLatin1String word, QLatin1String replacement)
{
    QString s = text;
    const qsizetype n = word.size();
    for (qsizetype i = 0; i + n <= s.size();) {
        if (QStringView(s).mid(i, n).compare(word, Qt::CaseInsensitive) == 0 &&
            (i == 0 || !isLowerAsciiLetter(s.at(i - 1))) &&
            (i + n == s.size() || !isLowerAsciiLetter(s.at(i + n)))) {
            s.replace(i, n, replacement);
            i += replacement.size();
        } else {
            ++i;
        }
    }
    return s;
}

std::shared_ptr<ContainedProcess> startSpeechProgram(const QString &mode)
{
    const QString program = SpeechProgramPath();
    // A program that is not there is said at once: speech mode is not waited for.
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return nullptr;
    QStringList arguments{mode, QDir::toNativeSeparators(appState().DataFolder)};
    const QString voice = GetDataValue(QStringLiteral("speechvoice"));
    if (!voice.isEmpty())
        arguments << voice; // the voice chosen in the settings, else the text's own script
    auto process = std::make_shared<ContainedProcess>();
    if (!process->start(program, arguments, QString()))
        return nullptr;
    child() = process;
    return process;
}
} // namespace

bool PauseWithEvents(int ms, const std::function<bool()> &keepGoing)
{
    QEventLoop loop;
    const QDeadlineTimer pause(ms);
    bool stopped = false;
    QTimer tick;
    tick.setInterval(KeepGoingPollMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        stopped = !keepGoing();
        if (stopped || pause.hasExpired())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return !stopped;
}

QString SpeechProgramPath()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/speech");
}

void SetSpeechProgramPath(const QString &path)
{
    programOverride() = path;
}

bool IsSpeechRunning()
{
    const std::shared_ptr<ContainedProcess> &p = child();
    return p && p->state() == ContainedProcess::State::Running;
}

void EndSpeech()
{
    // Ended by its keeper's id, with everything it started.
    if (const std::shared_ptr<ContainedProcess> p = std::exchange(child(), nullptr))
        p->end();
}

bool RunSpeech(bool wave, int timeoutSeconds, const std::function<bool()> &keepGoing)
{
    EndSpeech();
    if (wave) {
        const std::shared_ptr<ContainedProcess> p = startSpeechProgram(QStringLiteral("wave"));
        if (!p)
            return false;
        const QDeadlineTimer deadline(timeoutSeconds > 0 ? qint64(timeoutSeconds) * 1000 : -1);
        // Window events may run in keepGoing: a request made there ends this rendering.
        const bool ended = keepGoing ? p->wait(deadline, [&] { return !keepGoing() || child() != p; })
                                     : p->waitHere(deadline);
        if (child() == p)
            EndSpeech(); // after a time-out or a stop the rendering is ended
        return ended && (p->state() == ContainedProcess::State::Exited ||
                         p->state() == ContainedProcess::State::Crashed);
    }
    const bool started = startSpeechProgram(QStringLiteral("speech")) != nullptr;
    MainPlayer::stop(); // a card's audio and the spoken text must not overlap
    return started;
}

void StopPlayback()
{
    MainPlayer::stop();
    EndSpeech();
}

QString PrepareSpeechText(const QString &text)
{
    QString s = text;

    // In-text audio markers: "<", two characters, ")".
    for (qsizetype i = 0; i + 3 < s.size();) {
        if (s.at(i) == QLatin1Char('<') && s.at(i + 3) == QLatin1Char(')'))
            s.remove(i, 4);
        else
            ++i;
    }

    // Only the first "(" counts: a bracket of three or more characters is not read.
    const qsizetype open = s.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = s.indexOf(QLatin1Char(')'), open + 1);
        if (close >= 0 && close - open - 1 >= 3)
            s.replace(open, close - open + 1, QLatin1String(" "));
    }

    s = spellOut(s, QLatin1String("sth"), QLatin1String("something"));
    s = spellOut(s, QLatin1String("sb"), QLatin1String("somebody"));
    s.replace(QLatin1String("..... "), QLatin1String(". blank.  "));
    s.replace(QLatin1Char('('), QLatin1Char(','));
    s.replace(QLatin1Char('.'), QLatin1String(".;"));
    s.replace(QLatin1Char('\r'), QLatin1Char('.'));
    s.remove(QLatin1Char('!'));
    s.remove(QLatin1Char('*'));
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    return s;
}

bool WriteSpeechText(const QString &text)
{
    return WholeFile::writeFile(appState().DataFolder + QStringLiteral("temp.txt"),
                                PrepareSpeechText(text).toUtf8() + "\r\n");
}

void SpeakText(const QString &text)
{
    const QString t = TrimBlanks(text).left(SpeechTextLimit);
    if (t.isEmpty())
        return;
    if (WriteSpeechText(t))
        RunSpeech(false);
}
