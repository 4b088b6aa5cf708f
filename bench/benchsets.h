// The sets the benchmarks work on, made in the open database.
#pragma once

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"

#include <utility>

// A new user "bench" with an empty set "Big", both current; returns {user, set}.
inline std::pair<int, int> newBenchSet()
{
    const int user = AddUser(QStringLiteral("bench"));
    appState().SetUserId(user);
    const int set = AddLibrary(QStringLiteral("Big"), user, QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    appState().SetLibraryId(set);
    return {user, set};
}

// The large study set of the answer benchmarks: 100,000 cards (half of them due, boxes 1 to 5),
// 1,000 groups in a tree of ten top groups, every card in one group, 1,000,000 history rows.
// Made for a new user, who becomes current with the set.
inline int makeBigStudySet()
{
    const auto [user, set] = newBenchSet();
    const double now = SerialDate::now();
    Database::transact([&] {
        Database::exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,boxnumber,nextaskdate) "
                "SELECT ?, ?, i, printf('G%015d', i), 'card ' || i, "
                "'{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 word ' || i || '\\par}', "
                "'{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 meaning of word ' || i || '\\par}', "
                "1 + (i / 2) % 5, CASE WHEN i % 2 = 0 THEN ? - 1 - (i % 7) ELSE ? + 1 + (i % 7) END FROM n"),
            {user, set, now, now});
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
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
                           "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid) "
                           "SELECT 1 + i % 100000, 1 + i % 5, ? - (i % 400), i % 2, ?, printf('G%015d', 1 + i % 100000) FROM n"),
            {now, set});
    });
    return set;
}
