#include "dueindex.h"

#include "cards/cardfilter.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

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

using Greater = std::greater<>;

} // namespace

void DueIndex::ensureTriggers()
{
    for (const char *sql : TriggerStatements)
        Database::exec(QString::fromLatin1(sql));
}

qint64 DueIndex::changeCounter()
{
    try {
        const std::optional<QVariantList> n =
            Database::values(QStringLiteral("SELECT n FROM temp.duechanges"), {}, 1);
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
    if (!m_loaded || setId != m_setId || testOrder != m_order || filterKey() != m_filter ||
        SerialDate::now() > m_horizon)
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

bool DueIndex::groupOrder() const
{
    return m_order == OrderGroup || m_order == OrderGroupBoxDescending;
}

void DueIndex::load(int setId, int testOrder)
{
    Database::OpenDB();
    ensureTriggers();
    m_setId = setId;
    m_order = (testOrder >= 0 && testOrder <= 3) ? testOrder : 0;
    m_filter = filterKey();
    m_entries.clear();
    m_slots.clear();
    m_slotTable.clear();
    m_pending.clear();
    m_byBox.clear();
    m_byGroup.clear();
    m_byGroupId.clear();
    m_drawn.reset();
    m_loaded = false;
    ++m_loads;

    // The cards under the filter that are due, or come due before the horizon, read straight
    // from the due index's columns; the queues are built once at the end rather than card by
    // card. Cards that come due later are read when the horizon is passed (the index is then
    // stale); cards without a box, disabled or not read yet are looked up when the study changes
    // them.
    m_horizon = SerialDate::now() + Horizon;
    readDue();
    indexSlots();
    if (groupOrder())
        readGroups();
    buildQueues();
    ++m_dueChanges;
    m_loaded = true;
    m_synced = changeCounter();
}

void DueIndex::readDue()
{
    // Room for every card of the set: memory not written to costs nothing, while a list that
    // grows is copied and its new pages are taken one by one.
    const std::optional<QVariantList> bound = Database::values(
        QStringLiteral("SELECT (SELECT max(flashcardnumber) FROM flashcard WHERE libraryid=?), "
                       "(SELECT max(id) FROM flashcard)"),
        {m_setId}, 2);
    const qint64 maxId = bound ? bound->at(1).toLongLong() : 0;
    if (bound)
        m_entries.reserve(size_t(std::clamp<qint64>(std::min(bound->at(0).toLongLong(), maxId), 0, 1 << 22)));

    // A group or tag filter is applied through a table of the card ids it lets pass, filled from
    // its link lists: testing the link lists card by card while the due columns are searched
    // costs several times more on a large set. Ids spread too far for such a table keep the
    // filter in the query.
    const CardFilter active = CardFilter::active(QStringLiteral("f.id"));
    std::vector<quint8> passes;
    const quint8 rounds = quint8(active.members.size());
    const bool byTable = !active.isEmpty() && active.members.size() < 255 && maxId >= 0 && maxId < MaxIdTable;
    if (byTable) {
        passes.assign(size_t(maxId) + 1, 0);
        // A card passes when each link list names it; one listed twice counts once.
        quint8 round = 0;
        for (const CardFilter::Members &m : active.members) {
            Database::eachRow(m.sql, m.params, [&](sqlite3_stmt *row) {
                const qint64 id = sqlite3_column_int64(row, 0);
                if (id >= 0 && id <= maxId && passes[size_t(id)] == round)
                    passes[size_t(id)] = round + 1;
            });
            ++round;
        }
    }

    // The index on the due columns is searched box by box for the dates up to the horizon, so
    // that the cards that come due later are never visited; the boxes in use are found one after
    // the other through the same index. A card counts as enabled when its flag is 0 or empty,
    // and as due at once when it has no date.
    const CardFilter filter = byTable ? CardFilter() : active;
    const QString boxes = QStringLiteral(
        "WITH RECURSIVE boxes(d, b) AS ("
        "SELECT 0, (SELECT min(boxnumber) FROM flashcard WHERE libraryid=? AND disabled=0 AND boxnumber>0) "
        "UNION ALL SELECT NULL, (SELECT min(boxnumber) FROM flashcard WHERE libraryid=? AND disabled IS NULL "
        "AND boxnumber>0) "
        "UNION ALL SELECT d, (SELECT min(boxnumber) FROM flashcard WHERE libraryid=? AND disabled IS d "
        "AND boxnumber>b) FROM boxes WHERE b IS NOT NULL) ");
    const QString cards =
        QStringLiteral("SELECT f.id, f.boxnumber, f.nextaskdate FROM boxes CROSS JOIN flashcard f "
                       "WHERE ") +
        filter.sql + QStringLiteral("f.libraryid=? AND f.disabled IS boxes.d AND f.boxnumber=boxes.b AND ");
    Database::eachRow(boxes + cards + QStringLiteral("f.nextaskdate<=? UNION ALL ") + cards +
                          QStringLiteral("f.nextaskdate IS NULL"),
                      QVariantList{m_setId, m_setId, m_setId} + filter.params +
                          QVariantList{m_setId, m_horizon} + filter.params + QVariantList{m_setId},
                      [&](sqlite3_stmt *row) {
                          Entry e;
                          e.id = sqlite3_column_int(row, 0);
                          if (byTable && (e.id < 0 || e.id > maxId || passes[size_t(e.id)] != rounds))
                              return;
                          e.box = sqlite3_column_int(row, 1);
                          e.next = sqlite3_column_double(row, 2);
                          m_entries.push_back(e);
                      });
}

void DueIndex::buildQueues()
{
    // Cards due already go to their buckets; the others wait by date. The buckets and queues are
    // sized first, so that none grows on the way.
    const double now = SerialDate::now();
    size_t pending = 0, byGroupId = 0;
    std::map<std::pair<int, int>, int> byBox, byGroup;
    for (Entry &e : m_entries) {
        if (e.disabled || e.box <= 0)
            continue;
        e.state = e.next <= now ? Due : Pending;
        if (e.state == Pending)
            ++pending;
        else {
            ++byBox[boxKey(e)];
            if (e.grouped && m_order == OrderGroupBoxDescending)
                ++byGroup[groupKey(e)];
            else if (e.grouped && m_order == OrderGroup)
                ++byGroupId;
        }
    }
    m_pending.reserve(pending);
    m_byGroupId.reserve(byGroupId);
    m_byBox.reserve(byBox);
    m_byGroup.reserve(byGroup);
    for (int slot = 0; slot < int(m_entries.size()); ++slot) {
        const Entry &e = m_entries[size_t(slot)];
        if (e.state == Pending)
            m_pending.push_back({e.next, e.id, slot, e.stamp});
        else if (e.state == Due) {
            m_byBox.add(m_entries, slot, boxKey(e), &Entry::boxPos);
            if (e.grouped && m_order == OrderGroupBoxDescending)
                m_byGroup.add(m_entries, slot, groupKey(e), &Entry::groupPos);
            else if (e.grouped && m_order == OrderGroup)
                m_byGroupId.push_back({double(e.groupSort), e.id, slot, e.stamp});
        }
    }
    std::make_heap(m_pending.begin(), m_pending.end(), Greater());
    std::make_heap(m_byGroupId.begin(), m_byGroupId.end(), Greater());
}

// The smallest sort number of each card's groups, over the set's groups.
void DueIndex::readGroups()
{
    Database::eachRow(QStringLiteral("SELECT gf.flashcardid, g.sortnumber FROM [group] g "
                                     "JOIN groupflashcard gf ON gf.groupid=g.id WHERE g.libraryid=?"),
                      {m_setId}, [this](sqlite3_stmt *row) {
                          const int slot = slotOf(sqlite3_column_int(row, 0));
                          if (slot < 0)
                              return;
                          Entry &e = m_entries[size_t(slot)];
                          const int sort = sqlite3_column_int(row, 1);
                          if (!e.grouped || sort < e.groupSort)
                              e.groupSort = sort;
                          e.grouped = true;
                      });
}

void DueIndex::indexSlots()
{
    if (m_entries.empty())
        return;
    const auto [low, high] = std::minmax_element(m_entries.begin(), m_entries.end(),
                                                 [](const Entry &a, const Entry &b) { return a.id < b.id; });
    const qint64 range = qint64(high->id) - low->id + 1;
    if (range <= 4 * qint64(m_entries.size()) + 1024) {
        m_firstId = low->id;
        m_slotTable.assign(size_t(range), -1);
        for (size_t slot = 0; slot < m_entries.size(); ++slot)
            m_slotTable[size_t(m_entries[slot].id - m_firstId)] = int(slot);
    } else {
        m_slots.reserve(qsizetype(m_entries.size()));
        for (size_t slot = 0; slot < m_entries.size(); ++slot)
            m_slots.insert(m_entries[slot].id, int(slot));
    }
}

int DueIndex::slotOf(int id) const
{
    const qint64 at = qint64(id) - m_firstId;
    if (at >= 0 && at < qint64(m_slotTable.size()) && m_slotTable[size_t(at)] >= 0)
        return m_slotTable[size_t(at)];
    return m_slots.value(id, -1);
}

void DueIndex::markSynced(qint64 counterBefore)
{
    if (counterBefore == m_synced)
        m_synced = changeCounter();
}

std::pair<int, int> DueIndex::boxKey(const Entry &e) const
{
    return {m_order == OrderBoxAscending ? e.box : -e.box, 0};
}

std::pair<int, int> DueIndex::groupKey(const Entry &e) const
{
    // Group then box: by the groups' sort number, then the highest box, with a random pick within.
    return {e.groupSort, -e.box};
}

bool DueIndex::valid(const Queued &q, State state) const
{
    const Entry &e = m_entries[size_t(q.slot)];
    return e.state == state && e.stamp == q.stamp;
}

void DueIndex::makeDue(int slot)
{
    Entry &e = m_entries[size_t(slot)];
    e.state = Due;
    m_byBox.add(m_entries, slot, boxKey(e), &Entry::boxPos);
    if (e.grouped && m_order == OrderGroupBoxDescending)
        m_byGroup.add(m_entries, slot, groupKey(e), &Entry::groupPos);
    else if (e.grouped && m_order == OrderGroup) {
        m_byGroupId.push_back({double(e.groupSort), e.id, slot, e.stamp});
        std::push_heap(m_byGroupId.begin(), m_byGroupId.end(), Greater());
    }
    ++m_dueChanges;
}

void DueIndex::place(int slot)
{
    Entry &e = m_entries[size_t(slot)];
    e.state = Absent;
    if (e.disabled || e.box <= 0)
        return;
    e.state = Pending;
    m_pending.push_back({e.next, e.id, slot, e.stamp});
    std::push_heap(m_pending.begin(), m_pending.end(), Greater());
}

void DueIndex::unplace(int slot)
{
    Entry &e = m_entries[size_t(slot)];
    if (e.state == Due) {
        m_byBox.remove(m_entries, slot, boxKey(e), &Entry::boxPos);
        if (e.groupPos >= 0)
            m_byGroup.remove(m_entries, slot, groupKey(e), &Entry::groupPos);
        ++m_dueChanges;
    }
    // Its queue items, if any, are void from now on.
    ++e.stamp;
    e.state = Absent;
}

void DueIndex::advance(double now)
{
    while (!m_pending.empty() && m_pending.front().key1 <= now) {
        const Queued q = m_pending.front();
        std::pop_heap(m_pending.begin(), m_pending.end(), Greater());
        m_pending.pop_back();
        if (valid(q, Pending))
            makeDue(q.slot);
    }
}

int DueIndex::firstByGroupId(int except)
{
    // Void items leave the top for good; the card left out is only stepped over.
    const auto clean = [this] {
        while (!m_byGroupId.empty() && !valid(m_byGroupId.front(), Due)) {
            std::pop_heap(m_byGroupId.begin(), m_byGroupId.end(), Greater());
            m_byGroupId.pop_back();
        }
    };
    clean();
    if (m_byGroupId.empty() || m_byGroupId.front().slot != except)
        return m_byGroupId.empty() ? -1 : m_byGroupId.front().slot;
    std::pop_heap(m_byGroupId.begin(), m_byGroupId.end(), Greater());
    const Queued held = m_byGroupId.back();
    m_byGroupId.pop_back();
    clean();
    const int slot = m_byGroupId.empty() ? -1 : m_byGroupId.front().slot;
    m_byGroupId.push_back(held);
    std::push_heap(m_byGroupId.begin(), m_byGroupId.end(), Greater());
    return slot;
}

int DueIndex::choose(int except)
{
    int slot = -1;
    if (m_order == OrderGroup)
        slot = firstByGroupId(except);
    else if (m_order == OrderGroupBoxDescending)
        slot = m_byGroup.first(m_entries, m_random, except, &Entry::groupPos);
    if (slot < 0)
        slot = m_byBox.first(m_entries, m_random, except, &Entry::boxPos);
    return slot >= 0 ? m_entries[size_t(slot)].id : 0;
}

int DueIndex::next(double now)
{
    advance(now);
    const std::optional<Drawn> drawn = std::exchange(m_drawn, std::nullopt);
    if (drawn && !drawn->waitsForLeaving && drawn->dueChanges == m_dueChanges)
        return drawn->id;
    return choose(-1);
}

int DueIndex::drawAfter(int leaving, double now)
{
    advance(now);
    int except = slotOf(leaving);
    if (except >= 0 && m_entries[size_t(except)].state != Due)
        except = -1;
    const int id = choose(except);
    m_drawn = Drawn{id, leaving, m_dueChanges, except >= 0};
    return id;
}

int DueIndex::countDue(double now)
{
    advance(now);
    return m_byBox.count;
}

bool DueIndex::isDue(int id, double now)
{
    advance(now);
    const int slot = slotOf(id);
    return slot >= 0 && m_entries[size_t(slot)].state == Due;
}

void DueIndex::update(int id, int box, double nextAskDate, bool disabled)
{
    int slot = slotOf(id);
    if (slot < 0 && (slot = readCard(id)) < 0)
        return;
    // The card drawn ahead stays good when the card on show is the only one to leave.
    const bool drawnStays =
        m_drawn && m_drawn->leaving == id && m_drawn->waitsForLeaving && m_drawn->dueChanges == m_dueChanges;
    unplace(slot);
    if (drawnStays)
        *m_drawn = Drawn{m_drawn->id, id, m_dueChanges, false};
    else if (m_drawn && (m_drawn->leaving != id || m_drawn->waitsForLeaving))
        m_drawn.reset();
    Entry &e = m_entries[size_t(slot)];
    e.box = box;
    e.next = nextAskDate;
    e.disabled = disabled;
    place(slot);
}

int DueIndex::readCard(int id)
{
    // Only a card under the filter joins.
    const CardFilter filter = CardFilter::active(QStringLiteral("id"));
    bool found = false;
    Database::eachRow(QStringLiteral("SELECT id FROM flashcard WHERE ") + filter.sql +
                          QStringLiteral("libraryid=? AND id=?"),
                      filter.params + QVariantList{m_setId, id}, [&](sqlite3_stmt *) { found = true; });
    if (!found)
        return -1;
    Entry e;
    e.id = id;
    if (groupOrder()) {
        Database::eachRow(
            QStringLiteral(
                "SELECT min(g.sortnumber) FROM groupflashcard gf JOIN [group] g ON g.id=gf.groupid "
                "WHERE gf.flashcardid=? AND g.libraryid=?"),
            {id, m_setId}, [&](sqlite3_stmt *row) {
                e.grouped = sqlite3_column_type(row, 0) != SQLITE_NULL;
                e.groupSort = sqlite3_column_int(row, 0);
            });
    }
    const int slot = int(m_entries.size());
    m_entries.push_back(e);
    m_slots.insert(id, slot);
    return slot;
}

void DueIndex::Buckets::add(LargeList<Entry> &entries, int slot, std::pair<int, int> key, int Entry::*pos)
{
    LargeList<int> &bucket = buckets[key];
    entries[size_t(slot)].*pos = int(bucket.size());
    bucket.push_back(slot);
    ++count;
}

void DueIndex::Buckets::remove(LargeList<Entry> &entries, int slot, std::pair<int, int> key, int Entry::*pos)
{
    const auto b = buckets.find(key);
    int &at = entries[size_t(slot)].*pos;
    if (b == buckets.end() || at < 0)
        return;
    LargeList<int> &bucket = b->second;
    const int last = bucket.back();
    bucket[size_t(at)] = last;
    entries[size_t(last)].*pos = at;
    bucket.pop_back();
    at = -1;
    --count;
    if (bucket.empty())
        buckets.erase(b);
}

int DueIndex::Buckets::first(const LargeList<Entry> &entries, QRandomGenerator &random, int except,
                             int Entry::*pos) const
{
    for (const auto &[key, bucket] : buckets) {
        // Where the card left out lies in this bucket, if it does.
        int skip = except >= 0 ? entries[size_t(except)].*pos : -1;
        if (skip >= 0 && (skip >= int(bucket.size()) || bucket[size_t(skip)] != except))
            skip = -1;
        const int n = int(bucket.size()) - (skip >= 0 ? 1 : 0);
        if (n <= 0)
            continue;
        const int r = n == 1 ? 0 : int(random.bounded(n));
        return bucket[size_t(skip >= 0 && r >= skip ? r + 1 : r)];
    }
    return -1;
}

void DueIndex::Buckets::reserve(const std::map<std::pair<int, int>, int> &counts)
{
    for (const auto &[key, n] : counts)
        buckets[key].reserve(size_t(n));
}

void DueIndex::Buckets::clear()
{
    buckets.clear();
    count = 0;
}
