#include "delaywords.h"

#include "languagetext.h"

#include <cmath>

namespace {
constexpr int MaxEntries = 11;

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

// One delay in words: whole hours below a day (whole minutes below an hour), days from one day
// on.
QString delayWords(double days, const QLocale &locale)
{
    if (!(days > 0))
        return GetLangText(QStringLiteral("delaynever"));
    const auto counted = [&](const char *one, const char *many, double n) {
        return n == 1 ? GetLangText(QLatin1String(one))
                      : GetLangText(QLatin1String(many)).arg(locale.toString(n, 'g', 6));
    };
    if (days >= 1)
        return counted("delayday", "delaydays", std::round(days * 100) / 100);
    const double hours = std::round(days * 24);
    if (hours >= 1)
        return counted("delayhour", "delayhours", hours);
    return counted("delayminute", "delayminutes", std::max(1.0, std::round(days * 24 * 60)));
}
} // namespace

QList<double> DelayEntries(const QString &text)
{
    QList<double> entries;
    const qsizetype marker = text.indexOf(QLatin1String("Day{"), 0, Qt::CaseInsensitive);
    if (marker < 0)
        return entries;
    const qsizetype start = marker + 4;
    const qsizetype end = text.indexOf(QLatin1Char('}'), start); // -1: the list has no end
    const qsizetype comma = text.indexOf(QLatin1Char(','), start);
    qsizetype next;
    if (comma >= 0) {
        entries << entryValue(QStringView(text).mid(start, comma - start));
        next = comma + 1;
    } else if (end >= 0) {
        entries << entryValue(QStringView(text).mid(start, end - start));
        next = end;
    } else {
        return entries;
    }
    if (end < 0)
        return entries; // without "}" only the first entry is read
    while (entries.size() < MaxEntries && next < end) {
        const qsizetype c = text.indexOf(QLatin1Char(','), next);
        const qsizetype stop = (c < 0 || c > end) ? end : c;
        if (stop == next)
            break; // an empty entry ends the list
        entries << entryValue(QStringView(text).mid(next, stop - next));
        next = stop + 1;
    }
    return entries;
}

QString DelaysInWords(const QString &testMod)
{
    const QList<double> entries = DelayEntries(testMod);
    if (entries.isEmpty())
        return testMod;
    const QLocale locale = interfaceLocale();
    QStringList words;
    for (const double days : entries)
        words << delayWords(days, locale);
    return words.join(GetLangText(QStringLiteral("delayseparator")));
}
