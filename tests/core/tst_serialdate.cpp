#include "core/serialdate.h"

#include <QTest>

#include <limits>

// Every date read from outside keeps to one rule: a finite serial day of the years 100 to 9999.
// The conversions refuse anything else rather than overflow.
class TstSerialDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void range_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("moment"); // empty: refused
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("the first day") << 0.0 << "1899-12-30T00:00:00";
        QTest::newRow("noon of 1 January 2050") << 54789.5 << "2050-01-01T12:00:00";
        QTest::newRow("1 January 100") << -657434.0 << "0100-01-01T00:00:00";
        QTest::newRow("the last minute of 9999") << 2958465.9993 << "9999-12-31T23:58:59";
        QTest::newRow("1 January 10000") << 2958466.0 << "";
        QTest::newRow("31 December 99") << -657434.5 << "";
        QTest::newRow("1e308") << 1e308 << "";
        QTest::newRow("-1e308") << -1e308 << "";
        QTest::newRow("the lowest 32-bit number") << -2147483648.0 << "";
        QTest::newRow("inf") << inf << "";
        QTest::newRow("-inf") << -inf << "";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "";
    }

    void range()
    {
        QFETCH(double, serial);
        QFETCH(QString, moment);
        QCOMPARE(SerialDate::isValid(serial), !moment.isEmpty());
        QCOMPARE(SerialDate::toDateTime(serial).toString(Qt::ISODate), moment);
        QCOMPARE(SerialDate::toDate(serial).toString(Qt::ISODate), moment.left(10));
    }
};

QTEST_GUILESS_MAIN(TstSerialDate)
#include "tst_serialdate.moc"
