#include "tickedcards.h"

#include "cards/cardcopy.h"
#include "core/database.h"
#include "core/rowstatement.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace TickedCards {
namespace {
// Thrown inside a transaction to roll it back when the user cancels.
struct CardStop
{
};

// Runs fn in one transaction; a false answer of the progress callback rolls everything back.
template <typename Fn> Outcome run(const Progress &progress, Fn &&fn)
{
    const auto step = [&](int done) {
        if (progress && !progress(done))
            throw CardStop();
    };
    try {
        Database::transact([&] { fn(step); });
    } catch (const CardStop &) {
        return Cancelled;
    }
    return Done;
}

// One statement run once per card, with the card id bound last.
template <typename Bind>
Outcome eachCard(const QList<qint64> &ids, const char *sql, const Progress &progress, Bind &&bind)
{
    return run(progress, [&](const auto &step) {
        RowStatement st(Database::handle(), sql);
        int done = 0;
        for (qint64 id : ids) {
            const int last = bind(st);
            st.integer(last + 1, id);
            st.run();
            step(++done);
        }
    });
}
} // namespace

Outcome setDisabled(const QList<qint64> &ids, bool disabled, const Progress &progress)
{
    return eachCard(ids, "UPDATE flashcard SET disabled=? WHERE id=?", progress, [&](RowStatement &st) {
        st.integer(1, disabled ? 1 : 0);
        return 1;
    });
}

Outcome setBox(const QList<qint64> &ids, int box, double now, const Progress &progress)
{
    return eachCard(ids,
                    "UPDATE flashcard SET boxnumber=?, lastaskdate=?, nextaskdate=?, disabled=0 WHERE id=?",
                    progress, [&](RowStatement &st) {
                        st.integer(1, box);
                        st.real(2, now);
                        st.real(3, now);
                        return 3;
                    });
}

Outcome setTestDelays(const QList<qint64> &ids, const QString &delays, const Progress &progress)
{
    const QString framed = QStringLiteral("Day{") + delays + QLatin1Char('}');
    return eachCard(ids, "UPDATE flashcard SET testmod=? WHERE id=?", progress, [&](RowStatement &st) {
        st.text(1, framed);
        return 1;
    });
}

Outcome addTags(const QList<qint64> &ids, const QList<qint64> &tags, int setId, const Progress &progress)
{
    return run(progress, [&](const auto &step) {
        RowStatement st(
            Database::handle(),
            "INSERT INTO labelflashcard(flashcardid, labelid, libraryid) SELECT ?1, ?2, ?3 "
            "WHERE NOT EXISTS (SELECT 1 FROM labelflashcard WHERE flashcardid=?1 AND labelid=?2)");
        int done = 0;
        for (qint64 id : ids) {
            for (qint64 tag : tags) {
                st.integer(1, id);
                st.integer(2, tag);
                st.integer(3, setId);
                st.run();
            }
            step(++done);
        }
    });
}

Outcome removeTags(const QList<qint64> &ids, const QList<qint64> &tags, const Progress &progress)
{
    return run(progress, [&](const auto &step) {
        RowStatement st(Database::handle(), "DELETE FROM labelflashcard WHERE flashcardid=? AND labelid=?");
        int done = 0;
        for (qint64 id : ids) {
            for (qint64 tag : tags) {
                st.integer(1, id);
                st.integer(2, tag);
                st.run();
            }
            step(++done);
        }
    });
}

Outcome moveOrCopy(const QList<qint64> &ids, int targetSetId, int targetUserId, bool move, int *moved,
                   const Progress &progress)
{
    CardFileLog files;
    int count = 0;
    Outcome outcome = Cancelled;
    try {
        outcome = run(progress, [&](const auto &step) {
            count = CopyFlashCards(ids, targetSetId, targetUserId, move, move ? -1 : 0, &files, step);
        });
    } catch (...) {
        files.rolledBack();
        throw;
    }
    if (outcome == Done) {
        files.committed();
    } else {
        files.rolledBack();
        count = 0;
    }
    if (moved)
        *moved = count;
    return outcome;
}

Outcome deleteCards(const QList<qint64> &ids, int setId, const Progress &progress)
{
    CardFileLog files;
    Outcome outcome = Cancelled;
    try {
        outcome = run(progress, [&](const auto &step) {
            // The answers all at once: when they are most of the table, its indexes are built
            // anew instead of kept up answer by answer.
            DeleteFlashCardAnswers(ids, setId);
            // A few statements for each slice of cards, so a cancel is heard between slices.
            constexpr qsizetype Slice = 500;
            for (qsizetype at = 0; at < ids.size(); at += Slice) {
                DeleteFlashCards(ids.mid(at, Slice), setId, &files);
                step(int(qMin(at + Slice, ids.size())));
            }
        });
    } catch (...) {
        files.rolledBack();
        throw;
    }
    if (outcome == Done)
        files.committed();
    else
        files.rolledBack();
    return outcome;
}

Outcome renumber(const QList<qint64> &listed, int setId, const Progress &progress)
{
    return run(progress, [&](const auto &step) {
        // A list of the whole set is numbered 1, 2, ...; a list narrowed by a filter (or cut short)
        // hands its cards' own numbers round in the new order, so that no card it leaves out
        // moves and no two cards share a number.
        QHash<qint64, qint64> held; // the listed cards of the set, with their numbers
        qint64 cards = 0;
        {
            const QSet<qint64> shown(listed.cbegin(), listed.cend());
            RowStatement st(Database::handle(),
                            "SELECT id, flashcardnumber FROM flashcard WHERE libraryid=?");
            st.integer(1, setId);
            while (st.step()) {
                ++cards;
                if (shown.contains(st.columnInteger(0)))
                    held.insert(st.columnInteger(0), st.columnInteger(1));
            }
        }
        QList<qint64> order;
        QSet<qint64> placed;
        for (qint64 id : listed) {
            if (held.contains(id) && !placed.contains(id)) {
                placed.insert(id);
                order << id;
            }
        }
        QList<qint64> numbers;
        if (order.size() == cards) {
            for (qint64 n = 1; n <= cards; ++n)
                numbers << n;
        } else {
            numbers = held.values();
            std::sort(numbers.begin(), numbers.end());
        }
        RowStatement st(Database::handle(),
                        "UPDATE flashcard SET flashcardnumber=? WHERE id=? AND flashcardnumber IS NOT ?1");
        for (qsizetype i = 0; i < order.size(); ++i) {
            st.integer(1, numbers.at(i));
            st.integer(2, order.at(i));
            st.run();
            step(int(i + 1));
        }
    });
}

QString idListText(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace TickedCards
