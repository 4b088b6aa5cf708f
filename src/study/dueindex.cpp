#include "dueindex.h"

#include "cards/cardfilter.h"
#include "core/appstate.h"
#include "core/database.h"

#include <QSqlQuery>

namespace {
// Changes that can move a card in or out of the due queue, or change its place in a group order.
const char *const TriggerStatements[] = {
    "CREATE TEMP TABLE IF NOT EXISTS duechanges(n INTEGER)",
    "INSERT INTO temp.duechanges(n) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM temp.duechanges)",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_card_insert AFTER INSERT ON main.flashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_card_delete AFTER DELETE ON main.flashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_card_update AFTER UPDATE OF boxnumber, nextaskdate, disabled, "
    "libraryid, userid ON main.flashcard BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_group_link_insert AFTER INSERT ON main.groupflashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_group_link_delete AFTER DELETE ON main.groupflashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_group_link_update AFTER UPDATE ON main.groupflashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_tag_link_insert AFTER INSERT ON main.labelflashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_tag_link_delete AFTER DELETE ON main.labelflashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_tag_link_update AFTER UPDATE ON main.labelflashcard "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_group_delete AFTER DELETE ON main.\"group\" "
    "BEGIN UPDATE duechanges SET n=n+1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS due_group_update AFTER UPDATE OF parentgroup, sortnumber, libraryid "
    "ON main.\"group\" BEGIN UPDATE duechanges SET n=n+1; END",
};
} // namespace

void DueIndex::ensureTriggers()
{
    for (const char *sql : TriggerStatements)
        Database::exec(QString::fromLatin1(sql));
}

qint64 DueIndex::changeCounter()
{
    try {
        const std::optional<QVariantList> n = Database::values(QStringLiteral("SELECT n FROM temp.duechanges"), {}, 1);
        return n ? n->at(0).toLongLong() : -1;
    } catch (const DbError &) {
        return -1;
    }
}

QString DueIndex::filterKey() const
{
    const AppState &s = appState();
    return QString::number(s.ActiveGroup()) + QLatin1Char('|') + s.ActiveLabel();
}

bool DueIndex::isStale(int setId, int testOrder) const
{
    if (!m_loaded || setId != m_setId || testOrder != m_order || filterKey() != m_filter)
        return true;
    const qint64 n = changeCounter();
    return n < 0 || n != m_synced;
}

bool DueIndex::refresh(int setId, int testOrder)
{
    if (!isStale(setId, testOrder))
        return false;
    load(setId, testOrder);
    return true;
}

void DueIndex::load(int setId, int testOrder)
{
    Database::OpenDB();
    ensureTriggers();
    m_setId = setId;
    m_order = (testOrder >= 0 && testOrder <= 3) ? testOrder : 0;
    m_filter = filterKey();
    m_entries.clear();
    m_pending.clear();
    m_byBox.clear();
    m_byGroup.clear();

    const CardFilter filter = CardFilter::active(QStringLiteral("id"));
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, boxnumber, nextaskdate, disabled FROM flashcard WHERE ")
                                      + filter.sql + QStringLiteral("libraryid=?"),
                                  filter.params + QVariantList{setId});
    m_entries.reserve(1024);
    while (q.next()) {
        Entry e;
        e.box = q.value(1).toInt();
        e.next = q.value(2).toDouble();
        e.disabled = q.value(3).toInt() != 0;
        m_entries.insert(q.value(0).toInt(), e);
    }
    if (m_order == OrderGroup || m_order == OrderGroupBoxDescending) {
        QSqlQuery g = Database::query(QStringLiteral("SELECT gf.flashcardid, MIN(g.sortnumber) FROM groupflashcard gf "
                                                     "JOIN [group] g ON g.id=gf.groupid "
                                                     "JOIN flashcard f ON f.id=gf.flashcardid "
                                                     "WHERE f.libraryid=? GROUP BY gf.flashcardid"),
                                      {setId});
        while (g.next()) {
            auto it = m_entries.find(g.value(0).toInt());
            if (it != m_entries.end()) {
                it->grouped = true;
                it->groupSort = g.value(1).toInt();
            }
        }
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        place(it.key(), it.value());
    m_loaded = true;
    m_synced = changeCounter();
}

void DueIndex::markSynced()
{
    m_synced = changeCounter();
}

std::pair<int, int> DueIndex::boxKey(const Entry &e) const
{
    return {m_order == OrderBoxAscending ? e.box : -e.box, 0};
}

std::pair<int, int> DueIndex::groupKey(int id, const Entry &e) const
{
    // Group order: by the groups' sort number, then by card id (one card per bucket) or by the
    // highest box with a random pick within.
    return {e.groupSort, m_order == OrderGroup ? id : -e.box};
}

void DueIndex::place(int id, Entry &e)
{
    e.state = Absent;
    if (e.disabled || e.box <= 0)
        return;
    e.state = Pending;
    m_pending.insert({e.next, id});
}

void DueIndex::unplace(int id, Entry &e)
{
    if (e.state == Pending) {
        m_pending.erase({e.next, id});
    } else if (e.state == Due) {
        m_byBox.remove(id);
        m_byGroup.remove(id);
    }
    e.state = Absent;
}

void DueIndex::advance(double now)
{
    while (!m_pending.empty() && m_pending.begin()->first <= now) {
        const int id = m_pending.begin()->second;
        m_pending.erase(m_pending.begin());
        Entry &e = m_entries[id];
        e.state = Due;
        m_byBox.add(id, boxKey(e));
        if (e.grouped && (m_order == OrderGroup || m_order == OrderGroupBoxDescending))
            m_byGroup.add(id, groupKey(id, e));
    }
}

int DueIndex::next(double now)
{
    advance(now);
    if (m_order == OrderGroup || m_order == OrderGroupBoxDescending) {
        if (const int id = m_byGroup.first(m_random, m_order == OrderGroupBoxDescending))
            return id;
    }
    return m_byBox.first(m_random, true);
}

int DueIndex::countDue(double now)
{
    advance(now);
    return m_byBox.size();
}

void DueIndex::update(int id, int box, double nextAskDate, bool disabled)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    unplace(id, *it);
    it->box = box;
    it->next = nextAskDate;
    it->disabled = disabled;
    place(id, *it);
}

void DueIndex::Buckets::add(int id, std::pair<int, int> key)
{
    std::vector<int> &bucket = buckets[key];
    where.insert(id, {key, int(bucket.size())});
    bucket.push_back(id);
}

void DueIndex::Buckets::remove(int id)
{
    auto w = where.find(id);
    if (w == where.end())
        return;
    const auto key = w->first;
    const int pos = w->second;
    where.erase(w);
    auto b = buckets.find(key);
    std::vector<int> &bucket = b->second;
    const int last = bucket.back();
    bucket[size_t(pos)] = last;
    bucket.pop_back();
    if (last != id)
        where[last].second = pos;
    if (bucket.empty())
        buckets.erase(b);
}

int DueIndex::Buckets::first(QRandomGenerator &random, bool randomWithin) const
{
    if (buckets.empty())
        return 0;
    const std::vector<int> &bucket = buckets.begin()->second;
    if (!randomWithin || bucket.size() == 1)
        return bucket.front();
    return bucket[size_t(random.bounded(int(bucket.size())))];
}

void DueIndex::Buckets::clear()
{
    buckets.clear();
    where.clear();
}
