#include "serialdate.h"

#include <cmath>
#include <limits>

namespace {
const QDate &epoch()
{
    static const QDate e(1899, 12, 30);
    return e;
}
} // namespace

double SerialDate::fromDateTime(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const double days = double(epoch().daysTo(local.date()));
    const double ms = double(local.time().msecsSinceStartOfDay());
    return days + ms / 86400000.0;
}

QDateTime SerialDate::toDateTime(double serial)
{
    if (!isValid(serial))
        return QDateTime();
    const double whole = std::floor(serial);
    const QDate date = epoch().addDays(qint64(whole));
    qint64 ms = qint64(std::llround((serial - whole) * 86400000.0));
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate SerialDate::toDate(double serial)
{
    if (!isValid(serial))
        return QDate();
    return epoch().addDays(qint64(std::floor(serial)));
}

double SerialDate::now()
{
    const Moment m = nowMoment();
    return double(m.day) + double(m.msOfDay) / 86400000.0;
}

SerialDate::Moment SerialDate::nowMoment()
{
    // The same as fromDateTime(QDateTime::currentDateTime()), which asks the time zone on every
    // call (and the C library looks at the zone file each time). Zones change their offset on a
    // whole second, so the offset of the current second is asked once.
    static thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    static thread_local qint64 offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : -((-utcMs + 999) / 1000);
    if (second != offsetSecond) {
        offsetMs = qint64(QDateTime::fromSecsSinceEpoch(second).offsetFromUtc()) * 1000;
        offsetSecond = second;
    }
    const qint64 localMs = utcMs + offsetMs;
    constexpr qint64 DayMs = 86400000;
    const qint64 day = localMs >= 0 ? localMs / DayMs : -((-localMs + DayMs - 1) / DayMs);
    // 1 January 1970 is serial day 25569.
    return {day + 25569, localMs - day * DayMs};
}

double SerialDate::today()
{
    return fromDate(QDate::currentDate());
}
