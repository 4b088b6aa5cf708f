#include "reportlist.h"

#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QColor>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <sqlite3.h>

namespace {
QString textOf(sqlite3_stmt *row, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(row, column)) : QString();
}

// "Day{0.083,2,4}" and "day{...}" show as the bare list.
QString bareDelays(const QString &testMod)
{
    QString s = testMod.toLower();
    s.remove(QStringLiteral("day{"));
    s.remove(QLatin1Char('}'));
    return s;
}

bool descendingFirst(int column)
{
    switch (column) {
    case ReportList::Box:
    case ReportList::LastAsk:
    case ReportList::NextAsk:
    case ReportList::Passed:
    case ReportList::Rejects:
    case ReportList::Label:
        return true;
    default:
        return false;
    }
}

// -1 for a card without counted answers, so such cards sort below every counted one.
int statOf(const ReportRow &r, int column)
{
    if (!r.hasStats)
        return -1;
    switch (column) {
    case ReportList::Passed:
        return r.passed;
    case ReportList::Rejects:
        return r.rejects;
    default:
        return r.score();
    }
}

// Negative, zero or positive as a sorts before, with or after b by the column, ascending.
int compareBy(int column, const ReportRow &a, const ReportRow &b)
{
    const auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
    case ReportList::Title:
        return a.title.compare(b.title, Qt::CaseInsensitive);
    case ReportList::Box:
        return cmp(a.box, b.box);
    case ReportList::LastAsk:
        return cmp(a.lastAsk, b.lastAsk);
    case ReportList::NextAsk:
        return cmp(a.nextAsk, b.nextAsk);
    case ReportList::Passed:
    case ReportList::Rejects:
    case ReportList::Var:
        return cmp(statOf(a, column), statOf(b, column));
    case ReportList::Number:
        return cmp(a.number, b.number);
    case ReportList::Label:
        return a.labels.compare(b.labels, Qt::CaseInsensitive);
    case ReportList::Delays:
        return a.delays.compare(b.delays, Qt::CaseInsensitive);
    default:
        return cmp(a.id, b.id);
    }
}
} // namespace

QString ReportList::key(int column)
{
    static const char *const keys[] = {"Title", "Box",    "LastAsk", "NextAsk", "Passed", "Rejects",
                                       "Var",   "Number", "Label",   "Delays",  "ID"};
    return column >= 0 && column < Columns ? QLatin1String(keys[column]) : QString();
}

QString ReportList::headerKey(int column)
{
    static const char *const keys[] = {"%201%", "%47%", "%126%", "%142%", "%145%", "%160%",
                                       "%210%", "#",    "%180%", "%71%",  "%119%"};
    return column >= 0 && column < Columns ? QLatin1String(keys[column]) : QString();
}

ReportList::Loaded ReportList::read(int setId, const CardFilter &filter, bool byNumber)
{
    Loaded out;
    QHash<qint64, std::pair<int, int>> stats; // card: did not know, counted
    Database::eachRow(QStringLiteral("SELECT flashcardid, SUM(answer), COUNT(answer) FROM flashcardhistory "
                                     "WHERE libraryid=? AND answer<2 GROUP BY flashcardid"),
                      {setId}, [&](sqlite3_stmt *row) {
                          stats.insert(sqlite3_column_int64(row, 0),
                                       {sqlite3_column_int(row, 1), sqlite3_column_int(row, 2)});
                      });
    out.anyStats = !stats.isEmpty();

    QHash<qint64, QString> tags;
    qint64 lastCard = 0;
    qint64 lastTag = 0;
    Database::eachRow(QStringLiteral("SELECT lf.flashcardid, l.id, l.labelname FROM labelflashcard lf "
                                     "JOIN label l ON l.id=lf.labelid "
                                     "WHERE lf.libraryid=? AND l.libraryid=? ORDER BY lf.flashcardid, l.id"),
                      {setId, setId}, [&](sqlite3_stmt *row) {
                          const qint64 card = sqlite3_column_int64(row, 0);
                          const qint64 tag = sqlite3_column_int64(row, 1);
                          if (card == lastCard && tag == lastTag)
                              return; // a link made twice names its tag once
                          QString &names = tags[card];
                          if (!names.isEmpty())
                              names += QLatin1Char('|');
                          names += textOf(row, 2);
                          lastCard = card;
                          lastTag = tag;
                      });

    const QString sql =
        QStringLiteral("SELECT id, title, boxnumber, lastaskdate, nextaskdate, flashcardnumber, "
                       "testmod, disabled FROM flashcard WHERE ") +
        filter.sql + QStringLiteral("libraryid=?") +
        (byNumber ? QStringLiteral(" ORDER BY flashcardnumber, id") : QString());
    Database::eachRow(sql, filter.params + QVariantList{setId}, [&](sqlite3_stmt *row) {
        ReportRow r;
        r.id = sqlite3_column_int64(row, 0);
        r.title = textOf(row, 1);
        r.box = sqlite3_column_int(row, 2);
        r.lastAsk = sqlite3_column_double(row, 3);
        r.nextAsk = sqlite3_column_double(row, 4);
        r.number = sqlite3_column_int(row, 5);
        r.delays = bareDelays(textOf(row, 6));
        r.disabled = sqlite3_column_int64(row, 7) != 0;
        if (const auto s = stats.constFind(r.id); s != stats.cend()) {
            r.hasStats = true;
            r.rejects = s->first;
            r.passed = s->second - s->first;
        }
        r.labels = tags.value(r.id);
        out.rows.append(std::move(r));
    });
    return out;
}

QString ReportList::cdate1(double serial)
{
    const QDateTime moment = SerialDate::toDateTime(serial);
    // The interface language's clock (a Persian interface writes no "AM"), in the date's digits.
    QString format = interfaceLocale().timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s')))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return moment.date().toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') +
           QLocale::c().toString(moment.time(), format);
}

ReportList::ReportList(QObject *parent) : QAbstractTableModel(parent)
{
    for (int c = 0; c < Columns; ++c)
        m_headers << headerKey(c);
}

void ReportList::setHeaderTexts(const QStringList &texts)
{
    for (int c = 0; c < Columns && c < texts.size(); ++c) {
        QString t = texts.at(c);
        t.remove(QLatin1Char('<'));
        t.remove(QLatin1Char('>'));
        m_headers[c] = t;
    }
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

void ReportList::setRows(Loaded loaded, bool keepShownOrder)
{
    beginResetModel();
    if (keepShownOrder && m_sortColumn < 0) {
        QHash<qint64, qsizetype> shown;
        for (qsizetype r = 0; r < m_rows.size(); ++r)
            shown.insert(m_rows.at(r).id, r);
        const auto place = [&](const ReportRow &row) { return shown.value(row.id, m_rows.size()); };
        std::stable_sort(loaded.rows.begin(), loaded.rows.end(),
                         [&](const ReportRow &a, const ReportRow &b) { return place(a) < place(b); });
    }
    m_rows = std::move(loaded.rows);
    m_anyStats = loaded.anyStats;
    if (m_sortColumn >= 0)
        applySort();
    endResetModel();
    emit ticksChanged();
}

int ReportList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString ReportList::cellText(int r, int column) const
{
    const ReportRow &row = m_rows.at(r);
    switch (column) {
    case Title:
        return row.title;
    case Box:
        return QString::number(row.box);
    case LastAsk:
        return cdate1(row.lastAsk);
    case NextAsk:
        return cdate1(row.nextAsk);
    case Passed:
    case Rejects:
    case Var:
        if (!m_anyStats)
            return {};
        if (!row.hasStats)
            return column == Var ? QStringLiteral("_") : QStringLiteral("-");
        return QString::number(statOf(row, column));
    case Number:
        return QString::number(row.number);
    case Label:
        return row.labels;
    case Delays:
        return row.delays;
    case ID:
        return QString::number(row.id);
    default:
        return {};
    }
}

QVariant ReportList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReportRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A date keeps its left-to-right order in a right-to-left list.
        if (index.column() == LastAsk || index.column() == NextAsk)
            return QChar(0x200E) + cellText(index.row(), index.column()) + QChar(0x200E);
        // A title or tag name keeps its own direction: an English one in a Persian list too.
        if (index.column() == Title || index.column() == Label)
            return isolateDirection(cellText(index.row(), index.column()));
        return cellText(index.row(), index.column());
    case Qt::AccessibleTextRole:
        return spokenText(data(index, Qt::DisplayRole).toString());
    case Qt::CheckStateRole:
        return index.column() == Title ? QVariant(row.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ForegroundRole:
        return index.column() == Title && row.disabled ? QVariant(QColor(170, 0, 0)) : QVariant();
    case Qt::TextAlignmentRole: {
        const int c = index.column();
        const bool centred = c == Box || c == Passed || c == Rejects || c == Var || c == Number;
        return int((centred ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool ReportList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != Title)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReportList::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Title)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReportList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section) + marker(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeading | Qt::AlignVCenter);
    return {};
}

int ReportList::rowOf(qint64 id) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).id == id)
            return r;
    }
    return -1;
}

QString ReportList::marker(int column) const
{
    if (column != m_sortColumn)
        return {};
    return m_order == Qt::AscendingOrder ? QStringLiteral("<") : QStringLiteral(">");
}

void ReportList::clickColumn(int column)
{
    if (column < 0 || column >= Columns)
        return;
    Qt::SortOrder order = descendingFirst(column) ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (column == m_sortColumn)
        order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortBy(column, order);
}

void ReportList::sortBy(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    m_sortColumn = column;
    m_order = order;
    applySort();
    emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

void ReportList::applySort()
{
    const int column = m_sortColumn;
    const bool descending = m_order == Qt::DescendingOrder;
    // Equal values stand by card number, so a reload gives the same order.
    std::sort(m_rows.begin(), m_rows.end(), [&](const ReportRow &a, const ReportRow &b) {
        if (const int c = compareBy(column, a, b))
            return descending ? c > 0 : c < 0;
        return a.number != b.number ? a.number < b.number : a.id < b.id;
    });
}

int ReportList::tickedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const ReportRow &r) { return r.ticked; }));
}

QList<qint64> ReportList::tickedIds() const
{
    QList<qint64> ids;
    for (const ReportRow &r : m_rows) {
        if (r.ticked)
            ids << r.id;
    }
    return ids;
}

QList<qint64> ReportList::listedIds() const
{
    QList<qint64> ids;
    ids.reserve(m_rows.size());
    for (const ReportRow &r : m_rows)
        ids << r.id;
    return ids;
}

QSet<qint64> ReportList::tickedSet() const
{
    const QList<qint64> ids = tickedIds();
    return QSet<qint64>(ids.cbegin(), ids.cend());
}

void ReportList::setTicked(int r, bool ticked)
{
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).ticked == ticked)
        return;
    m_rows[r].ticked = ticked;
    emit dataChanged(index(r, Title), index(r, Title), {Qt::CheckStateRole});
    emit ticksChanged();
}

void ReportList::setTicked(const QList<int> &rows, bool ticked)
{
    for (int r : rows) {
        if (r >= 0 && r < m_rows.size())
            m_rows[r].ticked = ticked;
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Title), index(int(m_rows.size()) - 1, Title), {Qt::CheckStateRole});
    emit ticksChanged();
}

void ReportList::tickIds(const QSet<qint64> &ids)
{
    for (ReportRow &r : m_rows)
        r.ticked = ids.contains(r.id);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Title), index(int(m_rows.size()) - 1, Title), {Qt::CheckStateRole});
    emit ticksChanged();
}

void ReportList::moveTicked(bool up)
{
    emit layoutAboutToBeChanged();
    const int n = int(m_rows.size());
    if (up) {
        for (int p = 1; p < n; ++p) {
            if (m_rows.at(p).ticked && !m_rows.at(p - 1).ticked)
                m_rows.swapItemsAt(p, p - 1);
        }
    } else {
        for (int p = n - 2; p >= 0; --p) {
            if (m_rows.at(p).ticked && !m_rows.at(p + 1).ticked)
                m_rows.swapItemsAt(p, p + 1);
        }
    }
    emit layoutChanged();
}
