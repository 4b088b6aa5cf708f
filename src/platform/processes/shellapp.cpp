#include "shellapp.h"

#include "apartprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <clocale>
#include <csignal>
#include <stdexcept>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString resolveProgram(const QString &program)
{
    QString p = program;
    if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
        p = p.mid(1, p.size() - 2);
    return p;
}

std::function<void(const QUrl &)> &shellOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}
} // namespace

qint64 StartProgram(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(resolveProgram(program), arguments, workingFolder, &pid))
        return 0;
    return pid;
}

QString ProcessExeName(qint64 pid)
{
    if (pid <= 0)
        return QString();
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe.endsWith(QLatin1String(" (deleted)")) ? exe.chopped(10) : exe).fileName();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromUtf8(comm.readAll()).trimmed();
    return QString();
}

bool IsProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie child of ours counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        if (close > 0 && close + 2 < s.size() && s.at(close + 2) == 'Z')
            return false;
    }
    return true;
}

bool EndProcess(qint64 pid, const QString &expectedExe)
{
    if (!IsProcessAlive(pid) || pid == QCoreApplication::applicationPid())
        return false;
    if (!expectedExe.isEmpty() && ProcessExeName(pid).compare(expectedExe, Qt::CaseInsensitive) != 0)
        return false;
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    for (int i = 0; i < 30 && IsProcessAlive(pid); ++i) {
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
        QThread::msleep(50);
    }
    if (IsProcessAlive(pid))
        ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, WNOHANG);
    return true;
}

bool IsProcessRunning(const QString &exeName)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        if (ProcessExeName(pid).compare(exeName, Qt::CaseInsensitive) == 0 && IsProcessAlive(pid))
            return true;
    }
    return false;
}

bool ShellOpen(const QString &target)
{
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    if (shellOpener()) {
        shellOpener()(url);
        return true;
    }
    // A file goes by its full path, an address whole: neither can then be taken for an option.
    const QString argument = url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath()
                                               : url.toString(QUrl::FullyEncoded);
    const QString opener = ProgramFile(QStringLiteral("xdg-open"));
    // Started apart and not watched: the opener may hand the address to a browser it starts and
    // return at once, or run the browser itself; either way the browser is the user's.
    ApartProcess run;
    return !opener.isEmpty() && !argument.startsWith(QLatin1Char('-')) && run.start(opener, {argument});
}

QString ProgramFile(const QString &program)
{
    QString p = resolveProgram(program);
    if (!p.isEmpty() && !p.contains(QLatin1Char('/')))
        p = QStandardPaths::findExecutable(p);
    const QFileInfo file(p);
    return !p.isEmpty() && file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

void SetShellOpener(std::function<void(const QUrl &)> opener)
{
    shellOpener() = std::move(opener);
}

QString GetExePath()
{
    return QCoreApplication::applicationFilePath();
}

bool IsDevelopmentRun()
{
    return qEnvironmentVariableIntValue("QUENDAL_DEVELOPMENT_RUN") == 1;
}

void SetDecimalPoint()
{
    std::setlocale(LC_NUMERIC, "C");
}
