#include "cardselection.h"

#include "cardfilter.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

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

QString ChooseLabels(const QString &tagList, int cardId, QWidget *parent)
{
    const LabelChooser &chooser = labelChooser();
    if (!chooser)
        return tagList;
    const std::optional<QString> chosen = chooser(tagList, cardId, parent);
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
    return dueCount(setId, SerialDate::now(), CardFilter::ofSet(setId));
}

QList<int> NearbyCards(const QList<int> &ids, int cardId, const std::function<double()> &random)
{
    struct Row
    {
        int id;
        double key;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(ids.size()));
    for (int id : ids)
        rows.push_back({id, std::abs(double(id) - double(cardId) + random() * 35)});
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.key < b.key; });
    QList<int> out;
    out.reserve(ids.size());
    for (const Row &r : rows)
        out << r.id;
    return out;
}
