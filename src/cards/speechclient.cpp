#include "speechclient.h"

#include "core/settingsstore.h"

#include "core/appstate.h"
#include "mainplayer.h"
#include "richtexthelpers.h"
#include "platform/shellapp.h"
#include "platform/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {
QString &programOverride()
{
    static QString path;
    return path;
}

// The speech program we started last; parented to the application, and ended by the system when
// this program ends in any way, so that it never outlives it.
QPointer<QProcess> &child()
{
    static QPointer<QProcess> p;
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

QProcess *startSpeechProgram(const QString &mode)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(SpeechProgramPath());
    QStringList arguments{mode, QDir::toNativeSeparators(appState().DataFolder)};
    const QString voice = GetDataValue(QStringLiteral("speechvoice"));
    if (!voice.isEmpty())
        arguments << voice; // the voice chosen in the settings, else the text's own script
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    EndWithThisProgram(*process);
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return nullptr;
    }
    child() = process;
    return process;
}
// Runs the event loop until the process has ended (true), or until the time is up, keepGoing
// answers false or another request has ended the process (false). The window events run the whole
// time, so the program answers the user and a screen reader at once; keepGoing is asked every
// KeepGoingPollMs. Without a process it only waits.
bool waitWithEvents(int timeoutMs, const std::function<bool()> &keepGoing, const QPointer<QProcess> &p)
{
    if (p && p->state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    if (p) {
        QObject::connect(p, &QProcess::finished, &loop, [&] {
            ended = true;
            loop.quit();
        });
        QObject::connect(p, &QObject::destroyed, &loop, &QEventLoop::quit);
    }
    bool stopped = false;
    QTimer tick;
    tick.setInterval(KeepGoingPollMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Window events may run in keepGoing: a request made there ends this rendering.
        stopped = !keepGoing() || (p && child() != p);
        if (stopped || (timeoutMs >= 0 && clock.elapsed() >= timeoutMs))
            loop.quit();
    });
    tick.start();
    loop.exec();
    if (!p)
        return !stopped;
    return ended || (p && p->state() == QProcess::NotRunning);
}
} // namespace

bool PauseWithEvents(int ms, const std::function<bool()> &keepGoing)
{
    return waitWithEvents(ms, keepGoing, nullptr);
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
    QProcess *p = child();
    return p && p->state() != QProcess::NotRunning && !p->waitForFinished(0);
}

void EndSpeech()
{
    QProcess *p = child();
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->kill(); // our own child, by its id
        p->waitForFinished(2000);
    }
    child() = nullptr;
    delete p;
}

bool RunSpeech(bool wave, int timeoutSeconds, const std::function<bool()> &keepGoing)
{
    EndSpeech();
    if (wave) {
        QPointer<QProcess> p = startSpeechProgram(QStringLiteral("wave"));
        if (!p)
            return false;
        const int timeout = timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1;
        bool ended = false;
        if (!keepGoing)
            ended = p->waitForFinished(timeout);
        else
            ended = waitWithEvents(timeout, keepGoing, p);
        if (child() == p)
            EndSpeech(); // after a time-out or a stop the rendering is ended, by its own id
        return ended;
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
