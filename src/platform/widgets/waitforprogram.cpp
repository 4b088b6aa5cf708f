#include "waitforprogram.h"

#include "platform/processes/apartprocess.h"
#include "platform/processes/shellapp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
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

int ShellAndWait(const QString &program, const QStringList &arguments, int windowStyle, int timeoutSeconds)
{
    Q_UNUSED(windowStyle); // Linux programs decide their own windows.
    const QString file = ProgramFile(program);
    ApartProcess run;
    if (file.isEmpty() || !run.start(file, arguments))
        throw std::runtime_error(QString(QStringLiteral("Cannot start ") + program).toStdString());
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
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (timeoutSeconds > 0)
            limit.start(std::chrono::seconds(timeoutSeconds));
        // An application that quits ends this loop too: the program runs on, the user's.
        if (!run.hasEnded())
            loop.exec();
    }
    return run.hasEnded() ? 0 : -1;
}
