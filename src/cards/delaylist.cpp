#include "delaylist.h"

#include "core/serialdate.h"

#include <array>

namespace {
constexpr int SlotCount = 11;

// The number at the start of an entry, read the way the stored lists were written: blanks, tabs
// and line feeds are skipped wherever they stand, "." is the decimal point, and reading stops at
// the first character that cannot continue the number. No number gives 0.
double entryValue(QStringView entry)
{
    QString s;
    s.reserve(entry.size());
    for (const QChar c : entry) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c;
    }
    qsizetype i = 0;
    const auto digitAt = [&](qsizetype k) {
        return k < s.size() && s.at(k).unicode() >= '0' && s.at(k).unicode() <= '9';
    };
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (digitAt(i)) {
        ++i;
        digits = true;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (digitAt(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    qsizetype end = i;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
            ++j;
        if (digitAt(j)) {
            while (digitAt(j))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double v = s.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

std::array<double, SlotCount> readSlots(const QString &text)
{
    std::array<double, SlotCount> entries{};
    const qsizetype marker = text.indexOf(QLatin1String("Day{"), 0, Qt::CaseInsensitive);
    if (marker < 0)
        return entries;
    const qsizetype start = marker + 4;
    const qsizetype end = text.indexOf(QLatin1Char('}'), start); // -1: the list has no end
    const qsizetype comma = text.indexOf(QLatin1Char(','), start);
    qsizetype next;
    if (comma >= 0) {
        entries[0] = entryValue(QStringView(text).mid(start, comma - start));
        next = comma + 1;
    } else if (end >= 0) {
        entries[0] = entryValue(QStringView(text).mid(start, end - start));
        next = end;
    } else {
        return entries;
    }
    if (end < 0)
        return entries; // without "}" only the first entry is read
    for (int k = 1; k < SlotCount && next < end; ++k) {
        const qsizetype c = text.indexOf(QLatin1Char(','), next);
        const qsizetype stop = (c < 0 || c > end) ? end : c;
        if (stop == next)
            break; // an empty entry ends the list
        entries[k] = entryValue(QStringView(text).mid(next, stop - next));
        next = stop + 1;
    }
    return entries;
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
