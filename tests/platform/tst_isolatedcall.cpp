// A reader run in a copy of the process: what it hands back, and every way it can fail to.
#include "platform/isolatedcall.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

class TstIsolatedCall : public QObject
{
    Q_OBJECT

private slots:
    void handsBackItsBytes()
    {
        const QByteArray big(3 * 1024 * 1024 + 5, 'x'); // more than a pipe holds at once
        QCOMPARE(IsolatedCall::run([&big] { return big; }, big.size(), 5, 20000), big);
        QCOMPARE(IsolatedCall::run([] { return QByteArray(); }, 10, 5, 20000), QByteArray());
        // What the copy changes stays in the copy.
        int seen = 0;
        IsolatedCall::run([&seen] { seen = 7; return QByteArray("a"); }, 10, 5, 20000);
        QCOMPARE(seen, 0);
    }

    void nothingBack_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("crashes") << 0;
        QTest::newRow("runs past its processor time") << 1;
        QTest::newRow("waits past its wall time") << 2;
        QTest::newRow("hands back more than its bound") << 3;
        QTest::newRow("ends with a failure") << 4;
    }

    void nothingBack()
    {
        QFETCH(int, way);
        const auto work = [way]() -> QByteArray {
            switch (way) {
            case 0:
                std::abort();
                break;
            case 1:
                for (unsigned long i = 0;; ++i)
                    asm volatile("" : : "r"(i)); // a loop the compiler keeps
            case 2:
                ::sleep(60);
                break;
            case 3:
                return QByteArray(1000, 'y');
            case 4:
                ::_exit(1);
            }
            return QByteArray("never");
        };
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!IsolatedCall::run(work, 100, 1, 3000).has_value());
        // The copy is ended, not waited for to its end.
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_MAIN(TstIsolatedCall)
#include "tst_isolatedcall.moc"
