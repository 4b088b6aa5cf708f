#pragma once

#include <QDateTime>

// Dates are kept as serial days: whole days since 30 December 1899 plus the time of day as a
// fraction, in local time, so that they compare as plain numbers in SQL.
class SerialDate
{
public:
    static constexpr double Never = 54789.0; // 1 January 2050: a retired card

    static double fromDateTime(const QDateTime &moment);
    static QDateTime toDateTime(double serial);
    static double fromDate(QDate date) { return double(QDate(1899, 12, 30).daysTo(date)); }
    static QDate toDate(double serial);
    static double now();
    // Now as its serial day and the milliseconds since that day's midnight, local time.
    struct Moment
    {
        qint64 day;
        qint64 msOfDay;
    };
    static Moment nowMoment();
    static double today(); // midnight of today
};
