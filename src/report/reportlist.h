#pragma once

#include "cards/cardfilter.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>

// One card of the report's card list.
struct ReportRow
{
    qint64 id = 0;
    QString title;
    int box = 0;
    double lastAsk = 0;
    double nextAsk = 0;
    bool hasStats = false; // the card has counted answers ("knew" or "did not know")
    int passed = 0;
    int rejects = 0;
    int number = 0;
    QString labels; // tag names by tag id, joined by "|"
    QString delays; // the delay list without its frame
    bool disabled = false;
    bool ticked = false;

    int score() const { return passed - rejects + 100; }
};

// The report's checkable card list: every card that passes the filters (no cap), sorted by any
// column on demand, numbers and dates by value, with the sort marker in the header text.
class ReportList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Title, Box, LastAsk, NextAsk, Passed, Rejects, Var, Number, Label, Delays, ID, Columns };

    // The column keys, in display order.
    static QString key(int column);
    // The header texts before language and markers.
    static QString headerKey(int column);

    struct Loaded
    {
        QList<ReportRow> rows;
        bool anyStats = false; // the set has counted answers at all
    };
    // The cards of a set under a filter, by card number or (byNumber false) as stored, with their
    // answer counts and tag names: four queries, whatever the number of cards. Throws DbError.
    static Loaded read(int setId, const CardFilter &filter, bool byNumber);

    // The date text of the list: year/month/day and the locale's time with seconds.
    static QString cdate1(double serial);

    explicit ReportList(QObject *parent = nullptr);

    void setHeaderTexts(const QStringList &texts);
    // Replaces the rows; the ticks go, the sort is kept and applied again. Unsorted, keepShownOrder
    // keeps the order the list showed: the cards it held stay in their places, new ones follow
    // in the order read.
    void setRows(Loaded loaded, bool keepShownOrder = false);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const ReportRow &row(int r) const { return m_rows.at(r); }
    const QList<ReportRow> &rows() const { return m_rows; }
    int rowOf(qint64 id) const;
    // The text a cell shows.
    QString cellText(int r, int column) const;

    // The column click: an unmarked column sorts in its own first direction, a marked one turns.
    void clickColumn(int column);
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; } // -1 while unsorted
    Qt::SortOrder sortOrder() const { return m_order; }
    // The marker the header of a column ends in: "<" ascending, ">" descending, or none.
    QString marker(int column) const;

    // Ticks.
    int tickedCount() const;
    QList<qint64> tickedIds() const; // display order
    QList<qint64> listedIds() const; // display order
    QSet<qint64> tickedSet() const;
    void setTicked(int r, bool ticked);
    void setTicked(const QList<int> &rows, bool ticked);
    void tickIds(const QSet<qint64> &ids);

    // Changes the listed rows of some cards in place.
    template <typename Fn> void changeRows(const QSet<qint64> &ids, Fn &&fn)
    {
        for (int r = 0; r < m_rows.size(); ++r) {
            if (ids.contains(m_rows.at(r).id))
                fn(m_rows[r]);
        }
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, Columns - 1));
    }
    // Moves the ticked rows one place up or down; a ticked run moves as a block, a run at the
    // edge stays.
    void moveTicked(bool up);

signals:
    void ticksChanged();

private:
    void applySort();

    QList<ReportRow> m_rows;
    bool m_anyStats = false;
    QStringList m_headers;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
