#include "cardselection.h"

#include "cardfilter.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"

#include <QSet>
#include <QSqlQuery>

namespace {
QString idListText(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QStringLiteral("(0)");
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

LabelChooser &labelChooser()
{
    static LabelChooser chooser;
    return chooser;
}

// The set's box numbers above 0 in one direction, one index seek each, so that the due cards are
// found box by box through the due index without walking the cards that are not due.
QString boxWalk(bool descending)
{
    const QString agg = descending ? QStringLiteral("max") : QStringLiteral("min");
    const QString step = descending ? QStringLiteral("boxnumber<boxes.b AND boxnumber>0")
                                    : QStringLiteral("boxnumber>boxes.b");
    return QStringLiteral("WITH RECURSIVE boxes(b) AS (SELECT (SELECT ") + agg +
           QStringLiteral("(boxnumber) FROM flashcard WHERE libraryid=? AND disabled=0 AND boxnumber>0) "
                          "UNION ALL SELECT (SELECT ") +
           agg + QStringLiteral("(boxnumber) FROM flashcard WHERE libraryid=? AND disabled=0 AND ") + step +
           QStringLiteral(") FROM boxes WHERE b IS NOT NULL) ");
}

// Due cards in the set's box order: enabled, in a box above 0, date come; counted box by box.
int dueCount(int setId, double now, const CardFilter &filter)
{
    QVariantList params{setId, setId};
    params += filter.params;
    params << setId << now;
    return Database::scalar(
               boxWalk(false) + QStringLiteral("SELECT count(*) FROM flashcard WHERE ") + filter.sql +
                   QStringLiteral("libraryid=? AND disabled=0 AND boxnumber IN "
                                  "(SELECT b FROM boxes WHERE b IS NOT NULL) AND nextaskdate<=?"),
               params)
        .toInt();
}

// Orders 0 and 1: the first box (in the order) holding a due card of the study, then a random
// due card of that box.
int dueByBox(int setId, bool descending, double now, const CardFilter &filter)
{
    const QString due =
        filter.sql + QStringLiteral("libraryid=? AND disabled=0 AND boxnumber=%1 AND nextaskdate<=?");
    const QString sql = boxWalk(descending) + QStringLiteral("SELECT id FROM flashcard WHERE ") +
                        due.arg(QStringLiteral("(SELECT b FROM boxes WHERE b IS NOT NULL AND EXISTS "
                                               "(SELECT 1 FROM flashcard WHERE ") +
                                due.arg(QStringLiteral("boxes.b")) + QStringLiteral(") LIMIT 1)")) +
                        QStringLiteral(" ORDER BY random() LIMIT 1");
    // In text order: the box walk, the outer filter and set, the inner condition, the outer now.
    QVariantList params{setId, setId};
    params += filter.params;
    params << setId;
    params += filter.params;
    params << setId << now << now;
    const QVariant id = Database::scalar(sql, params);
    return id.isValid() ? id.toInt() : 0;
}

// Orders 2 and 3: the groups of the set by sort number. With few due cards they are read through
// the due index and joined to their groups; otherwise the sort levels are tried in turn, each
// level's cards in id order until the first due one, which with many due cards comes at once.
int dueByGroup(int setId, bool boxOrder, double now)
{
    const CardFilter filter = CardFilter::active(QStringLiteral("f.id"));
    constexpr int FewDue = 2000;
    QList<QList<qint64>> levels;
    {
        QSqlQuery q = Database::query(QStringLiteral("SELECT id, sortnumber FROM [group] WHERE libraryid=? "
                                                     "ORDER BY sortnumber, id"),
                                      {setId});
        QVariant last;
        while (q.next()) {
            const QVariant s = q.value(1);
            if (levels.isEmpty() || last.isNull() != s.isNull() ||
                (!s.isNull() && last.toLongLong() != s.toLongLong()))
                levels.append(QList<qint64>());
            levels.last() << q.value(0).toLongLong();
            last = s;
        }
    }
    if (levels.isEmpty())
        return 0;
    const int due = dueCount(setId, now, CardFilter());
    if (due == 0)
        return 0;
    const QString dueTerms =
        QStringLiteral("f.libraryid=? AND f.disabled=0 AND f.boxnumber>0 AND f.nextaskdate<=? ");
    qsizetype level = -1;
    int first = 0;
    if (due <= FewDue) {
        QVariantList params = filter.params;
        params << setId << now << setId;
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT g.sortnumber, f.id, g.id FROM flashcard f "
                                           "JOIN groupflashcard gf ON gf.flashcardid=f.id "
                                           "JOIN [group] g ON g.id=gf.groupid WHERE ") +
                                filter.sql + dueTerms +
                                QStringLiteral("AND g.libraryid=? ORDER BY g.sortnumber, f.id LIMIT 1"),
                            params);
        if (!q.next())
            return 0;
        first = q.value(1).toInt();
        const qint64 group = q.value(2).toLongLong();
        for (qsizetype i = 0; i < levels.size() && level < 0; ++i) {
            if (levels.at(i).contains(group))
                level = i;
        }
    } else {
        // The unary + keeps the due index out, so the level's card ids drive in id order.
        const QString plainDue = QStringLiteral("+f.libraryid=? AND +f.disabled=0 AND +f.boxnumber>0 "
                                                "AND +f.nextaskdate<=? ");
        for (qsizetype i = 0; i < levels.size() && level < 0; ++i) {
            const CardFilter inLevel = CardFilter::groups(levels.at(i), QStringLiteral("f.id"));
            QVariantList params = inLevel.params + filter.params;
            params << setId << now;
            const QVariant id =
                Database::scalar(QStringLiteral("SELECT f.id FROM flashcard f WHERE ") + inLevel.sql +
                                     filter.sql + plainDue + QStringLiteral("ORDER BY f.id LIMIT 1"),
                                 params);
            if (id.isValid()) {
                first = id.toInt();
                level = i;
            }
        }
    }
    if (level < 0)
        return 0;
    if (!boxOrder)
        return first;
    // Within the first sort level that has a due card: highest box first, random within.
    CardFilter within = CardFilter::groups(levels.at(level), QStringLiteral("id"));
    within += CardFilter::active();
    const int id = dueByBox(setId, true, now, within);
    return id != 0 ? id : first;
}
} // namespace

QString GetGroupFlashcards(int groupId)
{
    // One row per link: a card linked to two groups of the subtree is listed twice.
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT flashcardid FROM groupflashcard WHERE groupid IN (") +
                            CardFilter::subtreeSelect() + QStringLiteral(") ORDER BY rowid"),
                        {groupId});
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return idListText(ids);
}

QString GetLabelFlashcards(const QString &tagList)
{
    const QList<qint64> tags = Database::parseIdList(tagList);
    QList<qint64> ids;
    if (!tags.isEmpty()) {
        QVariantList params;
        for (qint64 t : tags)
            params << t;
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT flashcardid FROM labelflashcard WHERE labelid IN (") +
                                CardFilter::placeholders(tags.size()) + QStringLiteral(") ORDER BY rowid"),
                            params);
        QSet<qint64> seen;
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (!seen.contains(id)) {
                seen.insert(id);
                ids << id;
            }
        }
    }
    return idListText(ids);
}

void SetLabelChooser(LabelChooser chooser)
{
    labelChooser() = std::move(chooser);
}

QString ChooseLabels(const QString &tagList, int cardId)
{
    const LabelChooser &chooser = labelChooser();
    if (!chooser)
        return tagList;
    const std::optional<QString> chosen = chooser(tagList, cardId);
    if (!chosen)
        return tagList;
    // Only whole ids leave here, so the list can go into a filter as it stands.
    QStringList ids;
    for (qint64 id : Database::parseIdList(*chosen))
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

int CountDueCards(int setId)
{
    Database::OpenDB();
    // The due index is read box by box ((set, enabled, box) then the date range), which skips
    // the cards that are not due instead of checking each of them.
    return dueCount(setId, SerialDate::now(), CardFilter::active());
}

int FirstDueCard(int setId, int testOrder)
{
    Database::OpenDB();
    const double now = SerialDate::now();
    if (testOrder == OrderGroup || testOrder == OrderGroupBoxDescending) {
        if (const int id = dueByGroup(setId, testOrder == OrderGroupBoxDescending, now))
            return id;
    }
    return dueByBox(setId, testOrder != OrderBoxAscending, now, CardFilter::active());
}
