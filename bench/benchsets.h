// The sets the benchmarks work on, made in the open database.
#pragma once

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// The process's peak resident memory in megabytes: VmHWM, which an exec starts afresh (ru_maxrss
// keeps the parent's peak across a fork).
inline long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

// A new user "bench" with an empty set "Big", both current; returns {user, set}.
inline std::pair<int, int> newBenchSet()
{
    const int user = AddUser(QStringLiteral("bench"));
    appState().SetUserId(user);
    const int set = AddLibrary(QStringLiteral("Big"), user, QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    appState().SetLibraryId(set);
    return {user, set};
}

// The large study set of the answer benchmarks: `cards` cards (half of them due, boxes 1 to 5),
// 1,000 groups in a tree of ten top groups, every card in one group, ten history rows per card up
// to 1,000,000 rows. Made for a new user, who becomes current with the set.
inline int makeBigStudySet(int cards = 100000)
{
    const auto [user, set] = newBenchSet();
    const double now = SerialDate::now();
    const int historyRows = std::min(10 * cards, 1000000);
    std::printf("making %d cards and %d history rows...\n", cards, historyRows);
    std::fflush(stdout);
    Database::transact([&] {
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                "INSERT INTO "
                "flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,boxnumber,"
                "nextaskdate) "
                "SELECT ?, ?, i, printf('G%015d', i), 'card ' || i, "
                "'{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 word ' || i || '\\par}', "
                "'{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 meaning of word ' || i || '\\par}', "
                "1 + (i / 2) % 5, CASE WHEN i % 2 = 0 THEN ? - 1 - (i % 7) ELSE ? + 1 + (i % 7) END FROM n"),
            {cards, user, set, now, now});
        Database::exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                           "INSERT INTO [group](id,libraryid,groupname,parentgroup,sortnumber) "
                           "SELECT i, ?, 'group ' || i, CASE WHEN i <= 10 THEN NULL ELSE (i - 1) / 10 END, "
                           "1 + (i - 1) % 10 FROM n"),
            {set});
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) "
                                      "SELECT 1 + (id * 7919) % 1000, id FROM flashcard WHERE libraryid=?"),
                       {set});
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid) "
                "SELECT 1 + i % ?, 1 + i % 5, ? - (i % 400), i % 2, ?, printf('G%015d', 1 + i % ?) FROM n"),
            {historyRows, cards, now, set, cards});
    });
    return set;
}

// Puts the cards of the big study set back in the boxes and dates they were made with, so that a
// run of answers starts with half of them due again.
inline void resetBigStudySet(int set)
{
    const double now = SerialDate::now();
    Database::exec(
        QStringLiteral("UPDATE flashcard SET boxnumber=1 + (flashcardnumber / 2) % 5, disabled=0, "
                       "nextaskdate=CASE WHEN flashcardnumber % 2 = 0 THEN ? - 1 - (flashcardnumber % 7) "
                       "ELSE ? + 1 + (flashcardnumber % 7) END WHERE libraryid=?"),
        {now, now, set});
}

// The figures of a run of timed steps, in milliseconds.
struct StepFigures
{
    double median = 0, p95 = 0, p99 = 0, max = 0;
    size_t count = 0;
};

inline StepFigures stepFigures(std::vector<double> times)
{
    StepFigures f;
    f.count = times.size();
    if (times.empty())
        return f;
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, size_t(double(times.size()) * q))];
    };
    f.median = at(0.5);
    f.p95 = at(0.95);
    f.p99 = at(0.99);
    f.max = times.back();
    return f;
}

// "median 0.123 ms  p95 ...": the figures as the benchmarks print them.
inline QByteArray figureText(const StepFigures &f)
{
    return QByteArray("median ") + QByteArray::number(f.median, 'f', 3) + " ms  p95 " +
           QByteArray::number(f.p95, 'f', 3) + " ms  p99 " + QByteArray::number(f.p99, 'f', 3) + " ms  max " +
           QByteArray::number(f.max, 'f', 3) + " ms  (" + QByteArray::number(qulonglong(f.count)) + " steps)";
}

// The process's resident memory now and at its peak, in MiB, from /proc.
inline std::pair<double, double> residentMemoryMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly)) {
        static const QRegularExpression kb(QStringLiteral("(\\d+)\\s*kB"));
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString l = QString::fromLatin1(line);
            const double mib = kb.match(l).captured(1).toDouble() / 1024.0;
            if (l.startsWith(QLatin1String("VmRSS:")))
                now = mib;
            else if (l.startsWith(QLatin1String("VmHWM:")))
                peak = mib;
        }
    }
    return {now, peak};
}

inline void printResidentMemory()
{
    const auto [now, peak] = residentMemoryMiB();
    std::printf("resident memory: %.1f MiB (peak %.1f MiB)\n", now, peak);
}

// The n-th command-line argument as a positive count, or the fallback.
inline int countArgument(int argc, char **argv, int n, int fallback)
{
    if (argc <= n)
        return fallback;
    const int v = std::atoi(argv[n]);
    return v >= 0 ? v : fallback;
}
