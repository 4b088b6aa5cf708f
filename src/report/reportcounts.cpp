#include "reportcounts.h"

#include "core/database.h"
#include "core/serialdate.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Writes on this connection that can change which answer older than the thirty days is a card's
// latest, or which cards count: answers dated before the window, cards coming or leaving, group
// links and the tree. Temporary triggers see only this connection: a commit by another one is
// told by the data version.
const char *const BaseTriggers[] = {
    "CREATE TEMP TABLE IF NOT EXISTS reportchanges(before REAL, n INTEGER)",
    "INSERT INTO temp.reportchanges(before, n) SELECT 0, 0 WHERE NOT EXISTS (SELECT 1 FROM "
    "temp.reportchanges)",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_history_insert AFTER INSERT ON main.flashcardhistory "
    "WHEN NEW.askdate < (SELECT before FROM temp.reportchanges) BEGIN UPDATE reportchanges SET n=n+1; "
    "END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_history_delete AFTER DELETE ON main.flashcardhistory "
    "WHEN OLD.askdate < (SELECT before FROM temp.reportchanges) BEGIN UPDATE reportchanges SET n=n+1; "
    "END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_history_update AFTER UPDATE ON main.flashcardhistory "
    "WHEN OLD.askdate < (SELECT before FROM temp.reportchanges) OR NEW.askdate < (SELECT before FROM "
    "temp.reportchanges) BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_card_insert AFTER INSERT ON main.flashcard "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_card_delete AFTER DELETE ON main.flashcard "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_card_move AFTER UPDATE OF id, libraryid ON main.flashcard "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_group_link_insert AFTER INSERT ON main.groupflashcard "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_group_link_delete AFTER DELETE ON main.groupflashcard "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_group_link_update AFTER UPDATE ON main.groupflashcard "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_group_delete AFTER DELETE ON main.\"group\" "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS report_group_update AFTER UPDATE OF parentgroup ON main.\"group\" "
    "BEGIN UPDATE reportchanges SET n=n+1; END",
};

// The counter of those writes, with the window's first day as the triggers' bound, and the data
// version; nothing when they cannot be kept (the summary is then read on every load).
std::optional<ProgressCounts::BaseMark> baseMark(double before)
{
    try {
        for (const char *sql : BaseTriggers)
            Database::exec(QString::fromLatin1(sql));
        const std::optional<QVariantList> row =
            Database::values(QStringLiteral("SELECT before, n FROM temp.reportchanges"), {}, 2);
        const QVariant version = Database::scalar(QStringLiteral("PRAGMA data_version"));
        if (!row || !version.isValid())
            return std::nullopt;
        qint64 n = row->at(1).toLongLong();
        if (row->at(0).toDouble() != before) {
            Database::exec(QStringLiteral("UPDATE temp.reportchanges SET before=?, n=n+1"), {before});
            ++n;
        }
        return ProgressCounts::BaseMark{n, version.toLongLong()};
    } catch (const DbError &) {
        return std::nullopt;
    }
}

// 0 for an answer at all, else the box (up to 8) in which the card was known.
qint8 reachedLevel(int answer, int box)
{
    return qint8(answer == 0 && box >= 1 ? std::min(box, 8) : 0);
}

// The ids of the cards that count, sorted: the set's cards, or those of a group. Read apart and
// looked up here, since a card list in the history queries costs more than those queries.
std::vector<int> countedCards(int setId, const CardFilter &cards)
{
    std::vector<int> ids;
    Database::eachRow(QStringLiteral("SELECT id FROM flashcard WHERE ") + cards.sql +
                          QStringLiteral("libraryid=?"),
                      cards.params + QVariantList{setId},
                      [&](sqlite3_stmt *row) { ids.push_back(sqlite3_column_int(row, 0)); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool counts(const std::vector<int> &cards, int card)
{
    return std::binary_search(cards.begin(), cards.end(), card);
}
} // namespace

BoxCounts BoxCounts::read(int setId, const CardFilter &filter, double now)
{
    BoxCounts c;
    c.nextDue = SerialDate::Never + 1;
    Database::eachRow(
        // Grouped in the order of the due index, which then needs no sorting.
        QStringLiteral("SELECT disabled, boxnumber, count(*), sum(nextaskdate<?), "
                       "min(CASE WHEN nextaskdate>=? THEN nextaskdate END) FROM flashcard WHERE ") +
            filter.sql + QStringLiteral("libraryid=? GROUP BY disabled, boxnumber"),
        QVariantList{now, now} + filter.params + QVariantList{setId}, [&](sqlite3_stmt *row) {
            const bool disabled = sqlite3_column_int(row, 0) != 0;
            const qint64 box = sqlite3_column_int64(row, 1);
            const int n = sqlite3_column_int(row, 2);
            c.all += n;
            if (disabled) {
                c.disabled += n;
                return;
            }
            if (box >= 0 && box <= 10)
                c.bar[size_t(box)] += n;
            if (box < 1)
                return;
            const size_t r = box > 9 ? 10 : size_t(box);
            c.total[r] += n;
            c.due[r] += sqlite3_column_int(row, 3);
            if (sqlite3_column_type(row, 4) != SQLITE_NULL)
                c.nextDue = std::min(c.nextDue, sqlite3_column_double(row, 4));
        });
    return c;
}

QHash<int, ProgressCounts::Latest> ProgressCounts::readBase(int setId, const std::vector<int> &cards,
                                                            double before)
{
    QHash<int, Latest> latest;
    // SQLite takes the other columns of a max() aggregate from the row that holds the maximum.
    Database::eachRow(QStringLiteral("SELECT flashcardid, max(id), answer, boxnumber FROM flashcardhistory "
                                     "WHERE libraryid=? AND answer<2 AND askdate<? GROUP BY flashcardid"),
                      QVariantList{setId, before}, [&](sqlite3_stmt *row) {
                          const int card = sqlite3_column_int(row, 0);
                          if (!counts(cards, card))
                              return;
                          Latest &l = latest[card];
                          l.id = sqlite3_column_int64(row, 1);
                          l.reached = reachedLevel(sqlite3_column_int(row, 2), sqlite3_column_int(row, 3));
                      });
    return latest;
}

BoxCounts::Axis BoxCounts::axisFor(int top)
{
    top = std::max(top, 1);
    constexpr int MaxSteps = 8;
    for (int power = 1;; power *= 10) {
        for (int factor : {1, 2, 5}) {
            const int step = factor * power;
            const int steps = (top + step - 1) / step;
            if (steps <= MaxSteps)
                return {steps * step, step};
        }
    }
}

QList<int> ProgressCounts::labelledDays(int days, double dayWidth, double labelWidth)
{
    QList<int> out;
    if (days < 1)
        return out;
    const int step = dayWidth > 0 ? std::max(1, int(std::ceil(labelWidth / dayWidth))) : days;
    for (int r = 1; r < days; r += step) {
        if (r == 1 || days - r >= step)
            out << r;
    }
    out << days;
    return out;
}

ProgressCounts::Table ProgressCounts::read(int setId, int groupId, double today)
{
    const double before = today - (Days - 1);
    // The cards that count and their answers before the window change only with the writes that
    // the mark follows: both are kept while it stays the same.
    const std::optional<BaseMark> mark = baseMark(before);
    Base uncached;
    if (!m_base || !mark || *mark != m_base->mark || setId != m_base->setId || groupId != m_base->groupId ||
        before != m_base->before) {
        m_base.reset();
        Base base;
        base.cards = countedCards(setId, groupId > 0 ? CardFilter::group(groupId) : CardFilter());
        base.latest = readBase(setId, base.cards, before);
        base.setId = setId;
        base.groupId = groupId;
        base.before = before;
        if (mark) {
            base.mark = *mark;
            m_base = std::move(base);
        } else {
            uncached = std::move(base);
        }
    }
    const std::vector<int> &cards = m_base ? m_base->cards : uncached.cards;
    const QHash<int, Latest> &older = m_base ? m_base->latest : uncached.latest;

    // The answers of the thirty days by day; a card's latest answer by the end of a day is the
    // one with the highest id among those given before that day ended.
    struct Answer
    {
        qint64 id;
        int card;
        qint8 reached;
    };
    std::array<std::vector<Answer>, Days> byDay;
    // By date: the thirty days are a small range of a long history.
    Database::eachRow(
        QStringLiteral("SELECT flashcardid, id, askdate, answer, boxnumber FROM flashcardhistory "
                       "INDEXED BY idx_history_library_date WHERE libraryid=? AND answer<2 AND askdate>=? "
                       "AND askdate<?"),
        QVariantList{setId, before, today + 1}, [&](sqlite3_stmt *row) {
            const int card = sqlite3_column_int(row, 0);
            if (!counts(cards, card))
                return;
            const int day = std::clamp(int(sqlite3_column_double(row, 2) - before), 0, Days - 1);
            byDay[size_t(day)].push_back(
                {sqlite3_column_int64(row, 1), card,
                 reachedLevel(sqlite3_column_int(row, 3), sqlite3_column_int(row, 4))});
        });

    // Cards by the level of their latest answer; a column counts the cards at its level or above.
    std::array<int, 9> atLevel{};
    for (const Latest &l : older)
        ++atLevel[size_t(l.reached)];
    QHash<int, Latest> changed; // cards whose latest answer lies inside the thirty days
    size_t answers = 0;
    for (const std::vector<Answer> &day : byDay)
        answers += day.size();
    changed.reserve(qsizetype(std::min(answers, cards.size())));
    Table table{};
    for (int day = 0; day < Days; ++day) {
        for (const Answer &a : byDay[size_t(day)]) {
            auto it = changed.find(a.card);
            if (it == changed.end())
                it = changed.insert(a.card, older.value(a.card));
            if (a.id <= it->id)
                continue;
            if (it->reached >= 0)
                --atLevel[size_t(it->reached)];
            it->id = a.id;
            it->reached = a.reached;
            ++atLevel[size_t(a.reached)];
        }
        int atOrAbove = 0;
        for (int level = 8; level >= 0; --level) {
            atOrAbove += atLevel[size_t(level)];
            table[size_t(day + 1)][size_t(level + 1)] = atOrAbove;
        }
    }
    return table;
}

ReportChangeMark ReportChangeMark::now()
{
    ReportChangeMark m;
    try {
        sqlite3 *db = Database::handle();
        m.handle = db;
        m.changes = sqlite3_total_changes64(db);
        const QVariant v = Database::scalar(QStringLiteral("PRAGMA data_version"));
        m.dataVersion = v.isValid() ? v.toLongLong() : -1;
    } catch (const DbError &) {
        m.handle = nullptr; // an unreadable mark never equals a readable one
    }
    return m;
}
