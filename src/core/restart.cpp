#include "restart.h"

#include "frmmain.h"
#include "platform/processes/shellapp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
Restart::Launcher &launcher()
{
    static Restart::Launcher l;
    return l;
}

Restart::Ender &ender()
{
    static Restart::Ender e;
    return e;
}

// Takes a leading wait option off the arguments; *pid is the process named (0 when none).
QStringList withoutAfterOption(const QStringList &arguments, qint64 *pid)
{
    *pid = 0;
    if (arguments.size() < 2 || arguments.at(0) != QLatin1String(Restart::AfterOption))
        return arguments;
    bool ok = false;
    const qint64 n = arguments.at(1).toLongLong(&ok);
    if (!ok)
        return arguments;
    *pid = n;
    return arguments.mid(2);
}
} // namespace

bool NeedsAppLocale(const QString &language)
{
    Q_UNUSED(language);
    return false;
}

namespace Restart {

QStringList argumentsFor(const QStringList &current, qint64 pid)
{
    QStringList args{QLatin1String(AfterOption), QString::number(pid)};
    qint64 earlier = 0;
    const QStringList rest = withoutAfterOption(current, &earlier);
    for (const QString &a : rest) {
        if (a != QLatin1String("/App"))
            args << a;
    }
    return args;
}

QStringList awaitPreviousCopy(const QStringList &arguments, int timeoutMs)
{
    qint64 pid = 0;
    const QStringList rest = withoutAfterOption(arguments, &pid);
    if (pid > 0 && pid != QCoreApplication::applicationPid()) {
        QElapsedTimer clock;
        clock.start();
        while (IsProcessAlive(pid) && clock.elapsed() < timeoutMs)
            QThread::msleep(50);
    }
    return rest;
}

bool startNewCopy(const QStringList &arguments)
{
    const QStringList args = argumentsFor(arguments, QCoreApplication::applicationPid());
    if (launcher())
        return launcher()(GetExePath(), args);
    return StartProgram(GetExePath(), args) != 0;
}

void setLauncher(Launcher l)
{
    launcher() = std::move(l);
}

void setEnder(Ender e)
{
    ender() = std::move(e);
}

void endThisCopy(bool endNow)
{
    if (ender()) {
        ender()(endNow);
        return;
    }
    if (!endNow) {
        if (FrmMain *main = FrmMain::instance()) {
            main->close();
            return;
        }
    }
    QCoreApplication::exit(0);
}

} // namespace Restart

void RestartProgram(const QString &language, bool endNow)
{
    Q_UNUSED(language); // no locale tool: every language runs as it is
    if (IsDevelopmentRun())
        return;
    if (!Restart::startNewCopy(QCoreApplication::arguments().mid(1)))
        return;
    Restart::endThisCopy(endNow);
}
