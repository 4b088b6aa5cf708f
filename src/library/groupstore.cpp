#include "groupstore.h"

#include "cards/cardfilter.h"
#include "core/appstate.h"
#include "core/database.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {
int setOrCurrent(int setId)
{
    return setId == 0 ? appState().LibraryId() : setId;
}

QVariant nullableParent(qint64 parentId)
{
    return parentId > 0 ? QVariant(parentId) : QVariant(QMetaType::fromType<qint64>());
}

qint64 groupIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, GroupStore::IdRole).toLongLong() : -1;
}
} // namespace

QTreeWidgetItem *GroupStore::node(QTreeWidget *tree, qint64 groupId)
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending << tree->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        if (groupIdOf(item) == groupId)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return nullptr;
}

QList<GroupStore::Group> GroupStore::groups(int setId)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, parentgroup, groupname FROM [group] "
                                                 "WHERE libraryid=? ORDER BY sortnumber, id"),
                                  {setOrCurrent(setId)});
    QList<Group> list;
    while (q.next())
        list.append({q.value(0).toLongLong(), qMax<qint64>(0, q.value(1).toLongLong()), q.value(2).toString()});
    return list;
}

QList<GroupStore::Group> GroupStore::placed(const QList<Group> &groups)
{
    QHash<qint64, QList<qsizetype>> children; // parent id -> positions, in the given order
    for (qsizetype i = 0; i < groups.size(); ++i)
        children[groups.at(i).parent].append(i);
    // Level by level from the top. Each group has one parent, so none is reached twice, and a
    // cycle that never touches the top level is never reached at all.
    QList<Group> order;
    QList<qint64> level{0};
    QSet<qint64> seen{0};
    while (!level.isEmpty()) {
        QList<qint64> next;
        for (qint64 parent : std::as_const(level)) {
            for (qsizetype i : children.value(parent)) {
                const Group &g = groups.at(i);
                if (seen.contains(g.id))
                    continue;
                seen.insert(g.id);
                order.append(g);
                next.append(g.id);
            }
        }
        level = next;
    }
    return order;
}

void GroupStore::LoadGroupTree(QTreeWidget *tree, int setId, const std::function<QIcon(qint64)> &icon)
{
    setId = setOrCurrent(setId);
    Database::OpenDB();
    const QList<Group> all = groups(setId);
    // The sort numbers become the places 1..n, so that the next new group (20000) comes last.
    Database::transact([&] {
        for (qsizetype i = 0; i < all.size(); ++i)
            Database::exec(QStringLiteral("UPDATE [group] SET sortnumber=? WHERE id=? AND "
                                          "(sortnumber IS NULL OR sortnumber<>?)"),
                           {qint64(i + 1), all.at(i).id, qint64(i + 1)});
    });

    const QSignalBlocker blocker(tree);
    const qint64 selected = groupIdOf(tree->currentItem());
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("..")});
    root->setData(0, IdRole, qint64(0));
    if (icon)
        root->setIcon(0, icon(0));
    QHash<qint64, QTreeWidgetItem *> nodes{{0, root}};
    for (const Group &g : placed(all)) {
        QTreeWidgetItem *parent = nodes.value(g.parent);
        auto *node = new QTreeWidgetItem(parent, {g.name});
        node->setData(0, IdRole, g.id);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        if (icon)
            node->setIcon(0, icon(g.id));
        parent->setExpanded(true);
        nodes.insert(g.id, node);
    }
    if (QTreeWidgetItem *again = selected >= 0 ? nodes.value(selected) : nullptr)
        tree->setCurrentItem(again);
}

void GroupStore::ListGroupFlashcards(QTreeWidget *list, int groupId, int setId)
{
    setId = setOrCurrent(setId);
    list->clear();
    QSqlQuery q =
        groupId < 1
            ? Database::query(QStringLiteral("SELECT id, title, boxnumber, flashcardnumber, disabled FROM "
                                             "flashcard f WHERE libraryid=? AND NOT EXISTS (SELECT 1 FROM "
                                             "groupflashcard WHERE flashcardid=f.id) ORDER BY id"),
                              {setId})
            : Database::query(QStringLiteral("SELECT id, title, boxnumber, flashcardnumber, disabled FROM "
                                             "flashcard WHERE libraryid=? AND id IN (SELECT flashcardid "
                                             "FROM groupflashcard WHERE groupid=?) ORDER BY flashcardnumber, id"),
                              {setId, groupId});
    QList<QTreeWidgetItem *> rows;
    while (q.next()) {
        // The number is padded with blanks so that the list's text sort puts it in order.
        auto *row = new QTreeWidgetItem({q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString().rightJustified(5, QLatin1Char(' ')),
                                         q.value(0).toString()});
        row->setData(0, IdRole, q.value(0).toLongLong());
        if (q.value(4).toLongLong() != 0) {
            for (int c = 0; c < 4; ++c)
                row->setForeground(c, QColor(170, 0, 0));
        }
        rows << row;
    }
    list->addTopLevelItems(rows);
}

void GroupStore::SetFlashcardsGroup(int groupId, QString &cardIds)
{
    const QList<qint64> ids = parseCardIds(cardIds);
    Database::transact([&] {
        for (qint64 id : ids) {
            Database::exec(QStringLiteral("DELETE FROM groupflashcard WHERE flashcardid=?"), {id});
            if (groupId > 0)
                Database::exec(QStringLiteral("INSERT INTO groupflashcard(flashcardid,groupid) VALUES(?,?)"),
                               {id, groupId});
        }
    });
    cardIds.clear();
}

bool GroupStore::isSelfOrBelow(qint64 candidate, qint64 groupId)
{
    QSet<qint64> seen;
    for (qint64 g = candidate; g > 0 && !seen.contains(g);) {
        if (g == groupId)
            return true;
        seen.insert(g);
        g = Database::scalar(QStringLiteral("SELECT parentgroup FROM [group] WHERE id=?"), {g}).toLongLong();
    }
    return false;
}

bool GroupStore::SetParentGroup(int groupId, int parentId)
{
    if (parentId > 0) {
        if (isSelfOrBelow(parentId, groupId))
            return false;
        const QVariant same = Database::scalar(
            QStringLiteral("SELECT 1 FROM [group] p JOIN [group] g ON g.libraryid=p.libraryid "
                           "WHERE p.id=? AND g.id=?"),
            {parentId, groupId});
        if (!same.isValid())
            return false;
    }
    Database::exec(QStringLiteral("UPDATE [group] SET parentgroup=? WHERE id=?"),
                   {nullableParent(parentId), groupId});
    return true;
}

int GroupStore::NewGroup(const QString &name, int parentId, int setId)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO [group](parentgroup,libraryid,groupname,sortnumber) VALUES(?,?,?,20000)"),
        {nullableParent(parentId), setOrCurrent(setId), name}));
}

void GroupStore::RenameGroup(int groupId, const QString &name)
{
    Database::exec(QStringLiteral("UPDATE [group] SET groupname=? WHERE id=?"), {name, groupId});
}

QList<qint64> GroupStore::subtree(qint64 groupId)
{
    QSqlQuery q = Database::query(CardFilter::subtreeSelect(), {groupId});
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void GroupStore::DeleteGroup(int groupId)
{
    if (groupId < 1)
        return;
    Database::transact([&] {
        for (qint64 id : subtree(groupId)) {
            Database::exec(QStringLiteral("DELETE FROM groupflashcard WHERE groupid=?"), {id});
            Database::exec(QStringLiteral("DELETE FROM [group] WHERE id=?"), {id});
        }
    });
}

bool GroupStore::ShiftGroup(int groupId, bool down, int setId)
{
    setId = setOrCurrent(setId);
    QSqlQuery own = Database::query(QStringLiteral("SELECT parentgroup FROM [group] WHERE id=? AND libraryid=?"),
                                    {groupId, setId});
    if (groupId < 1 || !own.next())
        return false;
    const qint64 parent = qMax<qint64>(0, own.value(0).toLongLong());
    own.finish();
    // A top-level group may keep its parent as NULL or as 0.
    QSqlQuery q =
        parent == 0
            ? Database::query(QStringLiteral("SELECT id, sortnumber FROM [group] WHERE libraryid=? AND "
                                             "(parentgroup IS NULL OR parentgroup=0) ORDER BY sortnumber, id"),
                              {setId})
            : Database::query(QStringLiteral("SELECT id, sortnumber FROM [group] WHERE libraryid=? AND "
                                             "parentgroup=? ORDER BY sortnumber, id"),
                              {setId, parent});
    QList<QPair<qint64, QVariant>> siblings;
    while (q.next())
        siblings.append({q.value(0).toLongLong(), q.value(1)});
    qsizetype at = -1;
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        if (siblings.at(i).first == groupId)
            at = i;
    }
    const qsizetype other = down ? at + 1 : at - 1;
    if (at < 0 || other < 0 || other >= siblings.size())
        return false;
    Database::transact([&] {
        Database::exec(QStringLiteral("UPDATE [group] SET sortnumber=? WHERE id=?"),
                       {siblings.at(other).second, siblings.at(at).first});
        Database::exec(QStringLiteral("UPDATE [group] SET sortnumber=? WHERE id=?"),
                       {siblings.at(at).second, siblings.at(other).first});
    });
    return true;
}

void GroupStore::WriteTreeOrder(const QList<qint64> &preOrder, int setId)
{
    setId = setOrCurrent(setId);
    Database::transact([&] {
        for (qsizetype i = 0; i < preOrder.size(); ++i)
            Database::exec(QStringLiteral("UPDATE [group] SET sortnumber=? WHERE id=? AND libraryid=?"),
                           {qint64(i + 2), preOrder.at(i), setId});
    });
}

void GroupStore::SortFlashcardsNumber(int setId)
{
    setId = setOrCurrent(setId);
    QList<qint64> order;
    QSet<qint64> numbered;
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? AND id NOT IN (SELECT gf.flashcardid "
                           "FROM groupflashcard gf JOIN [group] g ON g.id=gf.groupid WHERE g.libraryid=?) "
                           "ORDER BY flashcardnumber, id"),
            {setId, setId});
        while (q.next())
            order << q.value(0).toLongLong();
    }
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT f.id FROM flashcard f JOIN groupflashcard gf ON gf.flashcardid=f.id "
                           "JOIN [group] g ON g.id=gf.groupid WHERE f.libraryid=? AND g.libraryid=? "
                           "ORDER BY g.sortnumber, g.id, f.flashcardnumber, f.id"),
            {setId, setId});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (!numbered.contains(id)) {
                numbered.insert(id);
                order << id;
            }
        }
    }
    Database::transact([&] {
        for (qsizetype i = 0; i < order.size(); ++i)
            Database::exec(QStringLiteral("UPDATE flashcard SET flashcardnumber=? WHERE id=?"),
                           {qint64(i + 1), order.at(i)});
    });
}

QList<qint64> GroupStore::parseCardIds(const QString &cardIds)
{
    QString inner = cardIds.trimmed();
    if (inner.startsWith(QLatin1Char('(')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(')')))
        inner.chop(1);
    QList<qint64> ids;
    for (qint64 id : Database::parseIdList(inner)) {
        if (id > 0)
            ids << id;
    }
    return ids;
}

QString GroupStore::cardIdList(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QString();
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}
