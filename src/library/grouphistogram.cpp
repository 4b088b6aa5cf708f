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

// The links of a set's groups, kept between counts: an answer changes no link, and reading the
// links is most of the cost of a count. A counter in the connection's temporary schema, raised by
// triggers on every write to groupflashcard, tells when they must be read again; a connection
// opened anew starts it at a random value, so links kept from an earlier one are never taken.
struct LinkCache
{
    int setId = -1;
    qint64 version = 0;
    QList<qint64> groups; // group ids, ascending
    QList<qsizetype> ends; // end of each group's run in cards
    QList<qint64> cards;
};

LinkCache &linkCache()
{
    static LinkCache cache;
    return cache;
}

qint64 linksVersion()
{
    try {
        return Database::scalar(QStringLiteral("SELECT v FROM temp.quendal_link_version")).toLongLong();
    } catch (const DbError &) {
    }
    Database::transact([] {
        Database::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS quendal_link_version(v INTEGER)"));
        Database::exec(QStringLiteral("DELETE FROM temp.quendal_link_version"));
        Database::exec(QStringLiteral("INSERT INTO temp.quendal_link_version VALUES(abs(random() % 4611686018427387904))"));
        for (const char *event : {"INSERT", "DELETE", "UPDATE"}) {
            Database::exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS quendal_link_%1 AFTER %1 ON "
                                          "main.groupflashcard BEGIN UPDATE quendal_link_version SET v=v+1; END")
                               .arg(QLatin1String(event)));
        }
    });
    return Database::scalar(QStringLiteral("SELECT v FROM temp.quendal_link_version")).toLongLong();
}

const LinkCache &links(int setId)
{
    LinkCache &cache = linkCache();
    const qint64 version = linksVersion();
    if (cache.setId == setId && cache.version == version)
        return cache;
    cache = LinkCache();
    QSqlQuery q = Database::query(QStringLiteral("SELECT groupid, flashcardid FROM groupflashcard WHERE groupid IN "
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
    cache.version = version;
    return cache;
}

// The state of every card of the set (its box 0..9, or Other), by id.
class CardStates
{
public:
    explicit CardStates(int setId)
    {
        // The ids of each (flag, box) in one text: the due index gives them in that order, so
        // neither the card rows nor a sort is needed, and few rows cross to the program.
        QSqlQuery q = Database::query(QStringLiteral("SELECT disabled, boxnumber, group_concat(id) FROM flashcard "
                                                     "WHERE libraryid=? GROUP BY disabled, boxnumber"),
                                      {setId});
        QList<QPair<quint8, QList<qint64>>> runs;
        qint64 low = std::numeric_limits<qint64>::max();
        qint64 high = std::numeric_limits<qint64>::min();
        while (q.next()) {
            const QVariant box = q.value(1);
            const qint64 b = box.toLongLong();
            const bool enabled = q.value(0).toLongLong() == 0;
            const quint8 state = enabled && !box.isNull() && b >= 0 && b <= 9 ? quint8(b) : GroupHistogram::Other;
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
} // namespace

QHash<qint64, GroupHistogram::Counters> GroupHistogram::count(int setId, const QList<GroupStore::Group> &groups)
{
    QHash<qint64, qsizetype> position;
    for (qsizetype i = 0; i < groups.size(); ++i)
        position.insert(groups.at(i).id, i);
    QList<Counters> own(groups.size(), Counters{});

    // A card counts once per link, in the group the link names, when it is a card of the set.
    const LinkCache &cached = links(setId);
    const CardStates states(setId);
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
        p.drawText(QRect(Width + 2 - 200, -1, 200, Height + 4), Qt::AlignRight | Qt::AlignTop, total + QLatin1Char(' '));
    else
        p.drawText(QRect(-2, -1, 200, Height + 4), Qt::AlignLeft | Qt::AlignTop, QLatin1Char(' ') + total);
    p.end();
    return image;
}
