#include "cards/delaylist.h"
#include "core/serialdate.h"

#include <QtTest>

class TstDelayList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // delay -1 stands for never.
    void nextAskDate_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("delay");
        const QString standard = QStringLiteral("Day{0.083,2,4,8,16}");
        QTest::newRow("standard, first entry") << standard << 0 << 0.083;
        QTest::newRow("standard, last entry") << standard << 4 << 16.0;
        QTest::newRow("standard, past its end") << standard << 5 << -1.0;
        QTest::newRow("lower-case marker") << "day{1,2}" << 1 << 2.0;
        QTest::newRow("text around the list") << "My list: DAY{3} (slow)" << 0 << 3.0;
        QTest::newRow("one entry, no comma") << "Day{5}" << 0 << 5.0;
        QTest::newRow("two commas end the list, before") << "Day{2,,4}" << 0 << 2.0;
        QTest::newRow("two commas end the list, after") << "Day{2,,4}" << 1 << -1.0;
        QTest::newRow("comma before the brace") << "Day{1,2,}" << 2 << -1.0;
        QTest::newRow("zero entry") << "Day{0,1}" << 0 << -1.0;
        QTest::newRow("negative entry") << "Day{-1,1}" << 0 << -1.0;
        QTest::newRow("no closing brace, first") << "Day{1,2" << 0 << 1.0;
        QTest::newRow("no closing brace, second") << "Day{1,2" << 1 << -1.0;
        QTest::newRow("blanks around numbers") << "Day{ 1 , 2 }" << 1 << 2.0;
        QTest::newRow("blanks inside a number") << "Day{1 5,2}" << 0 << 15.0;
        QTest::newRow("tab and line feed") << "Day{1\t,\n3}" << 1 << 3.0;
        QTest::newRow("number then letters") << "Day{2x,3}" << 0 << 2.0;
        QTest::newRow("no number") << "Day{abc,3}" << 0 << -1.0;
        QTest::newRow("after an entry with no number") << "Day{abc,3}" << 1 << 3.0;
        QTest::newRow("empty first entry") << "Day{,3}" << 1 << 3.0;
        QTest::newRow("empty list") << "Day{}" << 0 << -1.0;
        const QString eleven = QStringLiteral("Day{1,2,3,4,5,6,7,8,9,10,11}");
        QTest::newRow("eleven entries, tenth") << eleven << 9 << 10.0;
        QTest::newRow("eleven entries, index 10") << eleven << 10 << -1.0;
        QTest::newRow("index beyond 10") << eleven << 11 << -1.0;
        QTest::newRow("twelve entries") << "Day{1,2,3,4,5,6,7,8,9,10,11,12}" << 9 << 10.0;
        QTest::newRow("empty text") << "" << 0 << -1.0;
        QTest::newRow("no marker") << "{1,2}" << 0 << -1.0;
    }
    void nextAskDate()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(double, delay);
        // A moment whose time of day is exact in single precision.
        const QDateTime moment(QDate(2024, 3, 10), QTime(6, 0));
        const double now = SerialDate::fromDate(QDate(2024, 3, 10)) + 0.25;
        const double got = GetNextAskDate(list, index, moment);
        if (delay < 0)
            QCOMPARE(got, 54789.0);
        else
            QCOMPARE(got, now + delay);
    }

    // From the clock: now plus the delay, within the single-precision time of day.
    void nextAskDateFromNow()
    {
        const double before = SerialDate::now();
        const double got = GetNextAskDate(QStringLiteral("Day{2}"), 0);
        const double after = SerialDate::now();
        QVERIFY(got >= before + 2 - 3e-8 && got <= after + 2 + 3e-8);
    }
};

QTEST_MAIN(TstDelayList)
#include "tst_delaylist.moc"
