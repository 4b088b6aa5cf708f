#pragma once

#include <QHash>
#include <QRandomGenerator>
#include <map>
#include <set>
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

    // A card of the set changed by the study itself (answer, undo, new-card draw); the change is
    // already in the database. Cards outside the filter are ignored.
    void update(int id, int box, double nextAskDate, bool disabled);
    // The database's own change counter now includes changes this index already knows.
    void markSynced();

    int setId() const { return m_setId; }
    bool isLoaded() const { return m_loaded; }

    // The change counter the triggers keep; -1 when it cannot be read.
    static qint64 changeCounter();
    static void ensureTriggers();

    void setRandomGenerator(QRandomGenerator generator) { m_random = generator; }

private:
    enum State : quint8 { Absent, Pending, Due };
    struct Entry
    {
        int box = 0;
        double next = 0;
        int groupSort = 0; // the smallest sort number of the card's groups
        bool grouped = false;
        bool disabled = false;
        State state = Absent;
    };

    // Due cards in buckets by an ordered key; a card is drawn at random from the first bucket.
    struct Buckets
    {
        std::map<std::pair<int, int>, std::vector<int>> buckets;
        QHash<int, std::pair<std::pair<int, int>, int>> where; // id -> (key, position)
        void add(int id, std::pair<int, int> key);
        void remove(int id);
        int first(QRandomGenerator &random, bool randomWithin) const;
        void clear();
        int size() const { return int(where.size()); }
    };

    std::pair<int, int> boxKey(const Entry &e) const;
    std::pair<int, int> groupKey(int id, const Entry &e) const;
    void place(int id, Entry &e);
    void unplace(int id, Entry &e);
    void advance(double now);
    QString filterKey() const;

    bool m_loaded = false;
    int m_setId = 0;
    int m_order = 0;
    QString m_filter;
    qint64 m_synced = -2;
    QHash<int, Entry> m_entries;
    std::set<std::pair<double, int>> m_pending; // not yet due, by date
    Buckets m_byBox;   // every due card: highest (or lowest) box first
    Buckets m_byGroup; // due cards in a group: group order, then id or box
    QRandomGenerator m_random = QRandomGenerator::securelySeeded();
};
