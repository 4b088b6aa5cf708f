#pragma once

#include <QDateTime>

// Dates are kept as serial days: whole days since 30 December 1899 plus the time of day as a
// fraction, in local time, so that they compare as plain numbers in SQL.
class SerialDate
{
public:
    static constexpr double Never = 54789.0; // 1 January 2050: a retired card
    // The days the program keeps: 1 January 100 to 31 December 9999, as far as the database's
    // dates and the system's date forms reach.
    static constexpr double First = -657434.0; // 1 January 100
    static constexpr double End = 2958466.0;   // 1 January 10000, the first day past the range

    // The one rule for a date read from outside (a file, a reply): a finite serial within the
    // days above. A reader that meets any other takes its file as damaged.
    static bool isValid(double serial) { return serial >= First && serial < End; }

    static double fromDateTime(const QDateTime &moment);
    // An invalid moment or day for a serial that isValid() refuses.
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
