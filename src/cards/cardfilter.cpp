#include "cardfilter.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"

#include <QRegularExpression>

namespace {
// Column names come from the code, never from data; anything else is refused.
QString checkedColumn(const QString &column)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!re.match(column).hasMatch())
        throw DbError(("Bad column name " + column).toStdString());
    return column;
}

CardFilter linkFilter(const QString &column, const QString &table, const QString &key, const QString &keys)
{
    CardFilter f;
    const QString select = QStringLiteral("SELECT flashcardid FROM ") + table + QStringLiteral(" WHERE ") +
                           key + QStringLiteral(" IN (") + keys + QLatin1Char(')');
    f.sql = checkedColumn(column) + QStringLiteral(" IN (") + select + QStringLiteral(") AND ");
    f.members.append({select, {}});
    return f;
}
} // namespace

QString CardFilter::subtreeSelect()
{
    return QStringLiteral("WITH RECURSIVE subtree(id) AS (VALUES(?) UNION "
                          "SELECT g.id FROM [group] g JOIN subtree ON g.parentgroup=subtree.id) "
                          "SELECT id FROM subtree");
}

QString CardFilter::placeholders(qsizetype n)
{
    QString m;
    for (qsizetype i = 0; i < n; ++i)
        m += i ? QStringLiteral(",?") : QStringLiteral("?");
    return m;
}

CardFilter CardFilter::group(int groupId, const QString &column)
{
    CardFilter f =
        linkFilter(column, QStringLiteral("groupflashcard"), QStringLiteral("groupid"), subtreeSelect());
    f.params << groupId;
    f.members.last().params = f.params;
    return f;
}

CardFilter CardFilter::groups(const QList<qint64> &groupIds, const QString &column)
{
    CardFilter f = linkFilter(column, QStringLiteral("groupflashcard"), QStringLiteral("groupid"),
                              placeholders(qMax<qsizetype>(1, groupIds.size())));
    for (qint64 id : groupIds)
        f.params << id;
    if (groupIds.isEmpty())
        f.params << 0;
    f.members.last().params = f.params;
    return f;
}

CardFilter CardFilter::labels(const QString &tagList, const QString &column)
{
    QList<qint64> tags = Database::parseIdList(tagList);
    if (tags.isEmpty())
        tags << 0; // no tag has id 0: the empty list selects nothing
    CardFilter f = linkFilter(column, QStringLiteral("labelflashcard"), QStringLiteral("labelid"),
                              placeholders(tags.size()));
    for (qint64 id : tags)
        f.params << id;
    f.members.last().params = f.params;
    return f;
}

CardFilter CardFilter::active(const QString &column)
{
    CardFilter f;
    if (appState().ActiveGroup() > 0)
        f += group(appState().ActiveGroup(), column);
    if (!appState().ActiveLabel().isEmpty())
        f += labels(appState().ActiveLabel(), column);
    return f;
}

CardFilter CardFilter::ofSet(int setId, const QString &column)
{
    if (setId == appState().LibraryId())
        return active(column);
    const LibraryFilter stored = GetLibraryFilter(setId);
    CardFilter f;
    if (stored.group > 0)
        f += group(stored.group, column);
    if (!Database::parseIdList(stored.labels).isEmpty())
        f += labels(stored.labels, column);
    return f;
}

CardFilter &CardFilter::operator+=(const CardFilter &other)
{
    sql += other.sql;
    params += other.params;
    members += other.members;
    return *this;
}
