#include "serialdate.h"

#include <cmath>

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
    const double whole = std::floor(serial);
    const QDate date = epoch().addDays(qint64(whole));
    qint64 ms = qint64(std::llround((serial - whole) * 86400000.0));
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate SerialDate::toDate(double serial)
{
    return epoch().addDays(qint64(std::floor(serial)));
}

double SerialDate::now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

double SerialDate::today()
{
    return fromDate(QDate::currentDate());
}
