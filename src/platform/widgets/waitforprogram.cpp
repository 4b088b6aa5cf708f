#include "waitforprogram.h"

#include "platform/processes/apartprocess.h"
#include "platform/processes/shellapp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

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

namespace {
// The waits under way, innermost last.
QList<QPointer<QEventLoop>> &programWaits()
{
    static QList<QPointer<QEventLoop>> loops;
    return loops;
}
} // namespace

void EndEveryProgramWait()
{
    for (const QPointer<QEventLoop> &loop : std::as_const(programWaits())) {
        if (loop)
            loop->quit();
    }
}

int ShellAndWait(const QString &program, const QStringList &arguments, int windowStyle, int timeoutSeconds)
{
    Q_UNUSED(windowStyle); // Linux programs decide their own windows.
    const QString file = ProgramFile(program);
    ApartProcess run;
    if (file.isEmpty() || !run.start(file, arguments))
        throw std::runtime_error(QString(QStringLiteral("Cannot start ") + program).toStdString());
    bool timedOut = false;
    {
        const WindowsLocked locked;
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (run.hasEnded())
                loop.quit();
        });
        tick.start(50);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        if (timeoutSeconds > 0)
            limit.start(std::chrono::seconds(timeoutSeconds));
        // An application that quits ends this loop too, and so does its close: the program runs on,
        // the user's.
        if (!run.hasEnded()) {
            programWaits() << &loop;
            loop.exec();
            programWaits().removeAll(&loop);
            programWaits().removeAll(QPointer<QEventLoop>());
        }
    }
    if (run.hasEnded())
        return 0;
    return timedOut ? -1 : ProgramWaitEnded;
}
