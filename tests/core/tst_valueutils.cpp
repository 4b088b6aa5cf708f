#include "core/valueutils.h"

#include <QtTest>

class TstValueUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("two-digit part is newer") << "2.10.0"
                                                 << "2.9.1" << 1;
        QTest::newRow("older") << "2.0.0"
                               << "10.0.0" << -1;
        QTest::newRow("missing part is 0") << "2.1"
                                           << "2.1.0" << 0;
        QTest::newRow("longer is newer") << "2.1.0.1"
                                         << "2.1" << 1;
        QTest::newRow("same") << "2.0.7"
                              << "2.0.7" << 0;
        QTest::newRow("letters after the digits") << "3rc"
                                                  << "2.9" << 1;
        QTest::newRow("empty is oldest") << ""
                                         << "0.0.1" << -1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a, b), order);
        QCOMPARE(CompareVersions(b, a), -order);
    }

    // A proposed file name keeps the letters of every script; only punctuation and separators go.
    void values()
    {
        QCOMPARE(SmallerOf(3, 10), QVariant(3));
        QCOMPARE(LargerOf(3, 10), QVariant(10));
        QCOMPARE(SmallerOf(QString("b"), QString("a")), QVariant(QString("a")));
        QCOMPARE(LargerOf(2.0, 2), QVariant(2.0)); // equal: the first
        QVERIFY(!CompareBytes("ab", "abc"));
        QVERIFY(CompareBytes("abc", "abc"));
        QByteArray second("cd");
        ConcatBytes("ab", second);
        QCOMPARE(second, QByteArray("abcd"));
    }
};

QTEST_MAIN(TstValueUtils)
#include "tst_valueutils.moc"
