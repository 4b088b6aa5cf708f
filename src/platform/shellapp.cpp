#include "shellapp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <clocale>
#include <csignal>
#include <stdexcept>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Children left running after a time-out stay owned here, so that their QProcess is not
// destroyed (which would kill them) and they are reaped when they end. Those still running when
// the program ends end with it.
void endOrphans();

QList<QProcess *> &orphans()
{
    static QList<QProcess *> list;
    static const bool ending = [] {
        qAddPostRoutine(endOrphans);
        return true;
    }();
    Q_UNUSED(ending);
    return list;
}

void endOrphans()
{
    auto &list = orphans();
    qDeleteAll(list);
    list.clear();
}

void reapOrphans()
{
    auto &list = orphans();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list[i]->state() == QProcess::NotRunning || list[i]->waitForFinished(0)) {
            delete list[i];
            list.removeAt(i);
        }
    }
}

QString resolveProgram(const QString &program)
{
    QString p = program;
    if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
        p = p.mid(1, p.size() - 2);
    return p;
}
} // namespace

WindowsLocked::WindowsLocked()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            m_locked << w;
        }
    }
}

WindowsLocked::~WindowsLocked()
{
    for (const QPointer<QWidget> &w : std::as_const(m_locked)) {
        if (w)
            w->setEnabled(true);
    }
}

int ShellAndWait(const QString &program, const QStringList &arguments, int windowStyle, int timeoutSeconds)
{
    Q_UNUSED(windowStyle); // Linux programs decide their own windows.
    reapOrphans();
    auto *process = new QProcess;
    process->setProgram(resolveProgram(program));
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(10000)) {
        const QString error = process->errorString();
        delete process;
        throw std::runtime_error(
            QString(QStringLiteral("Cannot start ") + program + QStringLiteral(": ") + error).toStdString());
    }
    const WindowsLocked locked;
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (timeoutSeconds > 0)
        limit.start(std::chrono::seconds(timeoutSeconds));
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return 0;
    }
    orphans().append(process);
    return -1;
}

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

void ShellOpen(const QString &target)
{
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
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
