#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <functional>

class QIcon;
class QTreeWidget;
class QTreeWidgetItem;

// The group tree of a set: the tables `group` (a parent of NULL or 0 is the top level) and
// `groupflashcard`. Every write of several rows is one transaction. A stored cycle of parents, or a
// parent that names no group of the set, keeps a group out of the tree; every walk up the tree stops
// at a group it has met before, so such rows never make it loop.
class GroupStore
{
public:
    struct Group
    {
        qint64 id = 0;
        qint64 parent = 0; // 0: top level
        QString name;
    };

    // Tree and list items carry their group or card id in this role.
    static constexpr int IdRole = Qt::UserRole;

    // The set's groups (0: the current set) in (sortnumber, id) order.
    static QList<Group> groups(int setId);
    // The groups whose parent chain reaches the top level, level by level, siblings in the order
    // given: the order in which the tree adds them.
    static QList<Group> placed(const QList<Group> &groups);

    // Rebuilds the tree of the set: the root ".." (id 0) and every placed group under its parent,
    // with the icon the function gives for its id. The set's sort numbers become 1..n in their
    // (sortnumber, id) order. The selected group stays selected when it is still there. No signal
    // of the tree fires during the build.
    static void LoadGroupTree(QTreeWidget *tree, int setId,
                              const std::function<QIcon(qint64 groupId)> &icon = {});
    // The node of a group in a tree built here (0: the root); nullptr when it is not there.
    static QTreeWidgetItem *node(QTreeWidget *tree, qint64 groupId);
    // Fills a four-column list (title, box, number, id) with the cards of a group, by number; for
    // the root (0 or less) with the set's cards that are in no group, by id.
    static void ListGroupFlashcards(QTreeWidget *list, int groupId, int setId);

    // Takes the cards of a card id list out of every group and, for a group above 0, links them to
    // it. The list is emptied (the caller's clipboard is used up).
    static void SetFlashcardsGroup(int groupId, QString &cardIds);
    // Puts a group under another (0 or less: the top level). Refused (false) when the new parent is
    // the group itself or lies below it, or is no group of the same set.
    static bool SetParentGroup(int groupId, int parentId);
    // Whether candidate is the group itself or one of the groups below it.
    static bool isSelfOrBelow(qint64 candidate, qint64 groupId);
    // A new group, last among its siblings at the next build; returns its id.
    static int NewGroup(const QString &name, int parentId, int setId);
    static void RenameGroup(int groupId, const QString &name);
    // Deletes a group with every group below it and all their card links.
    static void DeleteGroup(int groupId);
    // The group and every group below it.
    static QList<qint64> subtree(qint64 groupId);
    // Exchanges a group's place with its previous or next sibling; false when it has none.
    static bool ShiftGroup(int groupId, bool down, int setId);
    // Writes the tree order: the groups given in pre-order get the sort numbers 2, 3, ... (the root
    // counts as 1).
    static void WriteTreeOrder(const QList<qint64> &preOrder, int setId);
    // Numbers the set's cards 1, 2, ...: first those in no group of the set, by their old number,
    // then group by group in sort order, by old number within a group. A card in two groups is
    // numbered once, at its first group.
    static void SortFlashcardsNumber(int setId);

    // Card id lists as the windows pass them: "(12,34)".
    static QList<qint64> parseCardIds(const QString &cardIds);
    static QString cardIdList(const QList<qint64> &ids); // "" when empty
};
