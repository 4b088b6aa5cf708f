#include "platform/processes/shellapp.h"
#include "support/hangguard.h"

#include <QtTest>

class TstShellApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void processesByIdAndName()
    {
        const qint64 pid = StartProgram("sleep", {"30"});
        QVERIFY(pid > 0);
        QTRY_VERIFY(IsProcessAlive(pid));
        QCOMPARE(ProcessExeName(pid), QString("sleep"));
        QVERIFY(IsProcessRunning("SLEEP"));
        QVERIFY(!EndProcess(pid, "cat")); // a process of another program is never ended
        QVERIFY(IsProcessAlive(pid));
        QVERIFY(EndProcess(pid, "sleep"));
        QTRY_VERIFY(!IsProcessAlive(pid));
        QVERIFY(!IsProcessRunning("no-such-program-here"));
    }

    // A stand-in shows exactly while the control it stands for is hidden, from the start on.
    // A menu opened from a button near its window's leading edge opens under it, flush with that
    // edge; its submenu opens on the side that keeps it inside the window when the side of its
    // direction would not.
};

QTEST_MAIN(TstShellApp)
#include "tst_shellapp.moc"
