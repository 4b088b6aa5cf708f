#include "delaylist.h"

#include "core/delaywords.h"
#include "core/serialdate.h"

#include <array>

namespace {
constexpr int SlotCount = 11;

std::array<double, SlotCount> readSlots(const QString &text)
{
    std::array<double, SlotCount> filled{};
    const QList<double> entries = DelayEntries(text);
    for (qsizetype k = 0; k < entries.size() && k < SlotCount; ++k)
        filled[size_t(k)] = entries.at(k);
    return filled;
}

// The date `index` delays after `at` (a local day and time), or Never.
double nextAskDate(const QString &testMod, int index, SerialDate::Moment at)
{
    if (index < 0 || index >= 10)
        return SerialDate::Never;
    const double delay = readSlots(testMod)[size_t(index)];
    if (!(delay > 0))
        return SerialDate::Never;
    // The time of day is kept in single precision, as the stored dates always were.
    const float timeOfDay = float(double(at.msOfDay) / 86400000.0);
    return (double(at.day) + double(timeOfDay)) + delay;
}
} // namespace

double GetNextAskDate(const QString &testMod, int index)
{
    // As for QDateTime::currentDateTime(), without asking the time zone on every answer.
    return nextAskDate(testMod, index, SerialDate::nowMoment());
}

double GetNextAskDate(const QString &testMod, int index, const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return nextAskDate(testMod, index,
                       {qint64(SerialDate::fromDate(local.date())), local.time().msecsSinceStartOfDay()});
}

bool IsDue(bool disabled, int boxNumber, double nextAskDate, double now)
{
    return !disabled && boxNumber > 0 && now >= nextAskDate;
}
