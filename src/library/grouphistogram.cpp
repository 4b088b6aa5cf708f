#include "grouphistogram.h"

#include "core/appstate.h"
#include "core/database.h"

#include <QPainter>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace {
constexpr quint8 NoCard = 0xFF;

// What a count reads is kept between counts: an answer changes one card and no link, and reading
// the links and the cards' boxes is nearly all the cost of a count. Triggers in the connection's
// temporary schema tell what changed since: a counter raised by every write to groupflashcard, and
// the ids of the cards inserted, deleted, or given another set, box or flag. Each connection makes
// them anew under a random epoch, so nothing kept from an earlier connection is ever taken.
struct Tracking
{
    qint64 epoch = 0;
    qint64 links = 0;
};

Tracking readTracking()
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT epoch, links FROM temp.quendal_histogram"));
    Tracking t;
    if (q.next())
        t = {q.value(0).toLongLong(), q.value(1).toLongLong()};
    return t;
}

Tracking tracking()
{
    try {
        return readTracking();
    } catch (const DbError &) {
    }
    Database::transact([] {
        Database::exec(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS quendal_histogram(epoch INTEGER, links INTEGER)"));
        Database::exec(QStringLiteral("DELETE FROM temp.quendal_histogram"));
        Database::exec(QStringLiteral(
            "INSERT INTO temp.quendal_histogram VALUES(abs(random() % 4611686018427387904), 0)"));
        Database::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS quendal_card_changes(id INTEGER)"));
        Database::exec(QStringLiteral("DELETE FROM temp.quendal_card_changes"));
        for (const char *event : {"INSERT", "DELETE", "UPDATE"}) {
            Database::exec(
                QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS quendal_link_%1 AFTER %1 ON "
                               "main.groupflashcard BEGIN UPDATE quendal_histogram SET links=links+1; END")
                    .arg(QLatin1String(event)));
        }
        Database::exec(
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS quendal_card_insert AFTER INSERT ON "
                           "main.flashcard BEGIN INSERT INTO quendal_card_changes VALUES(NEW.id); END"));
        Database::exec(
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS quendal_card_delete AFTER DELETE ON "
                           "main.flashcard BEGIN INSERT INTO quendal_card_changes VALUES(OLD.id); END"));
        Database::exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS quendal_card_update AFTER UPDATE OF "
                                      "libraryid, boxnumber, disabled ON main.flashcard BEGIN "
                                      "INSERT INTO quendal_card_changes VALUES(NEW.id); END"));
    });
    return readTracking();
}

struct LinkCache
{
    int setId = -1;
    Tracking seen;
    QList<qint64> groups;  // group ids, ascending
    QList<qsizetype> ends; // end of each group's run in cards
    QList<qint64> cards;
};

LinkCache &linkCache()
{
    static LinkCache cache;
    return cache;
}

const LinkCache &links(int setId, const Tracking &now)
{
    LinkCache &cache = linkCache();
    if (cache.setId == setId && cache.seen.epoch == now.epoch && cache.seen.links == now.links)
        return cache;
    cache = LinkCache();
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT groupid, flashcardid FROM groupflashcard WHERE groupid IN "
                                       "(SELECT id FROM [group] WHERE libraryid=?) ORDER BY groupid"),
                        {setId});
    while (q.next()) {
        const qint64 group = q.value(0).toLongLong();
        if (cache.groups.isEmpty() || cache.groups.last() != group) {
            if (!cache.groups.isEmpty())
                cache.ends << cache.cards.size();
            cache.groups << group;
        }
        cache.cards << q.value(1).toLongLong();
    }
    if (!cache.groups.isEmpty())
        cache.ends << cache.cards.size();
    cache.setId = setId;
    cache.seen = now;
    return cache;
}

// The state of every card of the set (its box 0..9, or Other), by id.
class CardStates
{
public:
    static quint8 stateOf(bool enabled, const QVariant &box)
    {
        const qint64 b = box.toLongLong();
        return enabled && !box.isNull() && b >= 0 && b <= 9 ? quint8(b) : quint8(GroupHistogram::Other);
    }

    CardStates() = default;
    explicit CardStates(int setId)
    {
        // The ids of each (flag, box) in one text: the due index gives them in that order, so
        // neither the card rows nor a sort is needed, and few rows cross to the program.
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT disabled, boxnumber, group_concat(id) FROM flashcard "
                                           "WHERE libraryid=? GROUP BY disabled, boxnumber"),
                            {setId});
        QList<QPair<quint8, QList<qint64>>> runs;
        qint64 low = std::numeric_limits<qint64>::max();
        qint64 high = std::numeric_limits<qint64>::min();
        while (q.next()) {
            const quint8 state = stateOf(q.value(0).toLongLong() == 0, q.value(1));
            QList<qint64> ids;
            const QString text = q.value(2).toString();
            qint64 v = 0;
            bool digits = false;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if (u >= u'0' && u <= u'9') {
                    v = v * 10 + (u - u'0');
                    digits = true;
                } else if (digits) {
                    ids << v;
                    v = 0;
                    digits = false;
                }
            }
            if (digits)
                ids << v;
            for (qint64 id : std::as_const(ids)) {
                low = qMin(low, id);
                high = qMax(high, id);
            }
            runs.append({state, ids});
        }
        if (runs.isEmpty())
            return;
        m_low = low;
        // Card ids of a set lie close together; a table over their range is looked up at once.
        constexpr qint64 MaxDense = 1 << 25;
        m_dense = high - low < MaxDense;
        if (m_dense)
            m_states = QByteArray(high - low + 1, char(NoCard));
        for (const auto &run : std::as_const(runs)) {
            for (qint64 id : run.second) {
                if (m_dense)
                    m_states[id - low] = char(run.first);
                else
                    m_sparse.insert(id, run.first);
            }
        }
    }

    // A card's new state (NoCard: it left the set); false when the table cannot take it without
    // being read again.
    bool set(qint64 id, quint8 state)
    {
        if (!m_dense) {
            if (state == NoCard)
                m_sparse.remove(id);
            else
                m_sparse.insert(id, state);
            return true;
        }
        const qint64 at = id - m_low;
        if (at >= 0 && at < m_states.size()) {
            m_states[at] = char(state);
            return true;
        }
        return state == NoCard;
    }

    quint8 state(qint64 id) const
    {
        if (!m_dense)
            return m_sparse.value(id, NoCard);
        const qint64 at = id - m_low;
        return at >= 0 && at < m_states.size() ? quint8(m_states.at(at)) : NoCard;
    }

private:
    qint64 m_low = 0;
    bool m_dense = true;
    QByteArray m_states;
    QHash<qint64, quint8> m_sparse;
};

struct CardCache
{
    int setId = -1;
    qint64 epoch = 0;
    CardStates states;
};

// The cards' states, read whole only for another set, a new connection, or many changes at once.
const CardStates &cardStates(int setId, qint64 epoch)
{
    static CardCache cache;
    constexpr int MaxChanges = 5000;
    if (cache.setId == setId && cache.epoch == epoch) {
        QSqlQuery q = Database::query(QStringLiteral(
            "SELECT c.id, f.libraryid, f.disabled, f.boxnumber FROM "
            "(SELECT DISTINCT id FROM temp.quendal_card_changes) c LEFT JOIN flashcard f ON f.id=c.id"));
        bool changed = false;
        bool kept = true;
        for (int n = 0; kept && q.next(); ++n) {
            changed = true;
            const QVariant set = q.value(1);
            const quint8 state = !set.isNull() && set.toLongLong() == setId
                                     ? CardStates::stateOf(q.value(2).toLongLong() == 0, q.value(3))
                                     : NoCard;
            kept = n < MaxChanges && cache.states.set(q.value(0).toLongLong(), state);
        }
        q.finish();
        if (changed)
            Database::exec(QStringLiteral("DELETE FROM temp.quendal_card_changes"));
        if (kept)
            return cache.states;
    } else {
        Database::exec(QStringLiteral("DELETE FROM temp.quendal_card_changes"));
    }
    cache.setId = -1;
    cache.states = CardStates(setId);
    cache.setId = setId;
    cache.epoch = epoch;
    return cache.states;
}
} // namespace

QHash<qint64, GroupHistogram::Counters> GroupHistogram::count(int setId,
                                                              const QList<GroupStore::Group> &groups)
{
    QHash<qint64, qsizetype> position;
    for (qsizetype i = 0; i < groups.size(); ++i)
        position.insert(groups.at(i).id, i);
    QList<Counters> own(groups.size(), Counters{});

    // A card counts once per link, in the group the link names, when it is a card of the set.
    const Tracking now = tracking();
    const LinkCache &cached = links(setId, now);
    const CardStates &states = cardStates(setId, now.epoch);
    qsizetype begin = 0;
    for (qsizetype g = 0; g < cached.groups.size(); ++g) {
        const qsizetype end = cached.ends.at(g);
        const qsizetype at = position.value(cached.groups.at(g), -1);
        if (at >= 0) {
            Counters &c = own[at];
            for (qsizetype i = begin; i < end; ++i) {
                const quint8 state = states.state(cached.cards.at(i));
                if (state == NoCard)
                    continue;
                ++c[state];
                ++c[Total];
            }
        }
        begin = end;
    }

    // Each group's own cards count in it, in every group above it and in the root. A group whose
    // chain of parents never reaches the top is not in the tree, and its cards stay out of the
    // root; the walk stops at a group it has met, so a cycle ends it.
    QHash<qint64, Counters> totals;
    totals.insert(0, Counters{});
    for (const GroupStore::Group &g : groups)
        totals.insert(g.id, Counters{});
    QSet<qint64> seen;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const Counters &c = own.at(i);
        if (c[Total] == 0)
            continue;
        seen.clear();
        qint64 g = groups.at(i).id;
        while (true) {
            seen.insert(g);
            Counters &t = totals[g];
            for (int k = 0; k < 12; ++k)
                t[k] += c[k];
            const qint64 parent = groups.at(position.value(g)).parent;
            if (parent == 0) {
                Counters &root = totals[0];
                for (int k = 0; k < 12; ++k)
                    root[k] += c[k];
                break;
            }
            if (!position.contains(parent) || seen.contains(parent))
                break;
            g = parent;
        }
    }
    return totals;
}

QImage GroupHistogram::draw(const Counters &counters, bool rightToLeft)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    int top = 0;
    for (int b = 1; b <= 6; ++b)
        top = qMax(top, counters[b]);
    if (top > 0) {
        const QList<qint64> &colors = appState().ChartColors;
        for (int b = 1; b <= 6; ++b) {
            // Rounded half to even, as the bar lengths always were; an empty box still shows as
            // a line of its colour.
            const int length = int(std::nearbyint(double(Height) * counters[b] / top));
            const QColor color = b < colors.size() ? colorFromWin(colors.at(b)) : QColor(Qt::gray);
            // From (4b-4, H-2) up to (4b-1, H-2-length), both corners inside.
            p.fillRect(QRect(QPoint(4 * b - 4, Height - 2 - length), QPoint(4 * b - 1, Height - 2)), color);
        }
    }
    // Right to left the bars stand mirrored, box 1 at the right edge, and the total in the right
    // corner; the digits themselves stay readable, as the tree does not mirror its icons.
    if (rightToLeft) {
        p.end();
        image = image.mirrored(true, false);
        p.begin(&image);
    }
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPointSizeF(9.75);
    p.setFont(font);
    p.setPen(QColor(0x80, 0x80, 0x80));
    const QString total = QString::number(counters[Total]);
    if (rightToLeft)
        p.drawText(QRect(Width + 2 - 200, -1, 200, Height + 4), Qt::AlignRight | Qt::AlignTop,
                   total + QLatin1Char(' '));
    else
        p.drawText(QRect(-2, -1, 200, Height + 4), Qt::AlignLeft | Qt::AlignTop, QLatin1Char(' ') + total);
    p.end();
    return image;
}
