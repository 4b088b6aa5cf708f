#pragma once

#include "largeallocator.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The due cards of the open set, held in memory so that the next card after an answer is found
// at once. It follows the set's cards under the active group and tag filter and the set's test
// order; the study's own answers update it directly, and any other change of the cards, their
// groups or their tags (card list, report, another window) is noticed through a change counter
// that temporary triggers keep in the database, after which the index is read again.
class DueIndex
{
public:
    // Reads the set's cards under the active filter for a test order (0..3; others as 0).
    void load(int setId, int testOrder);
    // True when the index no longer matches the database (or the set, order or filter changed).
    bool isStale(int setId, int testOrder) const;
    // Loads again when stale; returns true when it did.
    bool refresh(int setId, int testOrder);

    // The card to ask now in the test order, 0 when none is due.
    int next(double now);
    // How many cards are due now.
    int countDue(double now);
    // Whether the card is one of those countDue counts.
    bool isDue(int id, double now);

    // The card that next() will give once `leaving` (the card on show) is answered, drawn ahead
    // so that it can be made ready before the answer: next() gives this very card unless the due
    // cards change otherwise meanwhile (then it draws afresh). 0 when none would be due.
    int drawAfter(int leaving, double now);

    // A card of the set changed by the study itself (answer, undo, new-card draw); the change is
    // already in the database. Cards outside the filter are ignored.
    void update(int id, int box, double nextAskDate, bool disabled);
    // After the study's own writes, made when the change counter read counterBefore: the counter
    // now includes changes this index already knows. When the counter had moved before those
    // writes (another window added, moved or changed cards meanwhile), the index stays stale and
    // is read again at the next look.
    void markSynced(qint64 counterBefore);

    int setId() const { return m_setId; }
    // How many times the index was read: a card drawn ahead is the same card only while this
    // stays the same.
    quint64 loadCount() const { return m_loads; }
    bool isLoaded() const { return m_loaded; }

    // The change counter the triggers keep; -1 when it cannot be read.
    static qint64 changeCounter();
    static void ensureTriggers();

    void setRandomGenerator(QRandomGenerator generator) { m_random = generator; }

private:
    // The lists that hold a large set's cards.
    template <typename T> using LargeList = std::vector<T, LargeAllocator<T>>;

    enum State : quint8 { Absent, Pending, Due };
    struct Entry
    {
        double next = 0;
        int id = 0;
        int box = 0;
        int groupSort = 0; // the smallest sort number of the card's groups
        int boxPos = -1;   // place in its bucket while due
        int groupPos = -1;
        quint32 stamp = 0; // raised whenever the card leaves a queue: older heap items are void
        bool grouped = false;
        bool disabled = false;
        State state = Absent;
    };

    // Due cards (by their place in m_entries) in buckets by an ordered key; a card is drawn at
    // random from the first bucket.
    struct Buckets
    {
        std::map<std::pair<int, int>, LargeList<int>> buckets;
        int count = 0;
        void add(LargeList<Entry> &entries, int slot, std::pair<int, int> key, int Entry::*pos);
        void remove(LargeList<Entry> &entries, int slot, std::pair<int, int> key, int Entry::*pos);
        // A card of the first bucket at random, leaving the card at `except` out; -1 when there
        // is none.
        int first(const LargeList<Entry> &entries, QRandomGenerator &random, int except,
                  int Entry::*pos) const;
        // Room for the number of cards of each key.
        void reserve(const std::map<std::pair<int, int>, int> &counts);
        void clear();
    };

    // A queue item: a card's place with the stamp it had when queued, under an ordered key.
    struct Queued
    {
        double key1;
        int key2;
        int slot;
        quint32 stamp;
        bool operator>(const Queued &o) const { return key1 != o.key1 ? key1 > o.key1 : key2 > o.key2; }
    };
    using Queue = LargeList<Queued>; // a heap: smallest key on top

    bool groupOrder() const;
    std::pair<int, int> boxKey(const Entry &e) const;
    std::pair<int, int> groupKey(const Entry &e) const;
    bool valid(const Queued &q, State state) const;
    void makeDue(int slot);
    void place(int slot);
    void unplace(int slot);
    void advance(double now);
    // The card next() gives, leaving the card at slot `except` (-1 for none) out.
    int choose(int except);
    int firstByGroupId(int except);
    // The cards under the filter due before the horizon, into m_entries.
    void readDue();
    void readGroups();
    void buildQueues();
    QString filterKey() const;

    bool m_loaded = false;
    quint64 m_loads = 0;
    int m_setId = 0;
    int m_order = 0;
    QString m_filter;
    qint64 m_synced = -2;
    LargeList<Entry> m_entries;
    // A card of the set not read yet (one whose box or date kept it out); -1 when it is not
    // under the filter.
    int readCard(int id);
    // How far ahead of now the cards that will come due are read (a day's twenty-fourth).
    static constexpr double Horizon = 1.0 / 24;
    // The largest card id for which a filter is applied through a table of pass marks (a byte
    // per id).
    static constexpr qint64 MaxIdTable = qint64(1) << 24;
    double m_horizon = 0;
    // Card id -> place in m_entries: a table over the ids' range when they lie close together (a
    // set's cards mostly do), and a hash for the others.
    int slotOf(int id) const;
    void indexSlots();
    int m_firstId = 0;
    LargeList<int> m_slotTable;
    QHash<int, int> m_slots;
    Queue m_pending;          // not yet due, by date
    Buckets m_byBox;          // every due card: highest (or lowest) box first
    Buckets m_byGroup;        // group then box order: due cards in a group, by group then box
    Queue m_byGroupId;        // group order: due cards in a group, by group then card id
    quint64 m_dueChanges = 0; // raised whenever a card joins or leaves the due cards
    struct Drawn
    {
        int id;
        int leaving;
        quint64 dueChanges;   // the due cards it was drawn from (less `leaving` once it has left)
        bool waitsForLeaving; // `leaving` was due and has not left yet
    };
    std::optional<Drawn> m_drawn;
    QRandomGenerator m_random = QRandomGenerator::securelySeeded();
};
