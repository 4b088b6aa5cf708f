#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "library/ctlesson.h"
#include "library/frmgroup.h"
#include "library/grouphooks.h"
#include "library/groupstore.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"
#include "support_groups.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace GroupTest;

namespace {
// Groups written from "name|parent|sort" rows: parent "-" is NULL, "0" is 0, "#gone" names no
// group, any other text the group of that name; "other:" before the name puts it in another set.
QHash<QString, int> writeGroups(int setId, int otherSetId, const QStringList &rows)
{
    QHash<QString, int> ids;
    QList<QStringList> parts;
    for (const QString &row : rows) {
        QStringList p = row.split(QLatin1Char('|'));
        const bool other = p[0].startsWith(QLatin1String("other:"));
        const QString name = other ? p[0].mid(6) : p[0];
        ids.insert(name, addGroup(other ? otherSetId : setId, name, 0, p[2].toInt()));
        p[0] = name;
        parts << p;
    }
    for (const QStringList &p : std::as_const(parts)) {
        QVariant parent;
        if (p[1] == QLatin1String("0"))
            parent = 0;
        else if (p[1] == QLatin1String("#gone"))
            parent = 999999;
        else if (p[1] != QLatin1String("-"))
            parent = ids.value(p[1]);
        if (parent.isValid())
            Database::exec(QStringLiteral("UPDATE [group] SET parentgroup=? WHERE id=?"), {parent, ids.value(p[0])});
    }
    return ids;
}

QStringList sortNumbers(int setId)
{
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT groupname, sortnumber FROM [group] WHERE libraryid=? ORDER BY sortnumber, id"), {setId});
    QStringList list;
    while (q.next())
        list << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return list;
}

QVariant parentOf(int groupId)
{
    return Database::scalar(QStringLiteral("SELECT parentgroup FROM [group] WHERE id=?"), {groupId});
}

int setOf(int cardId)
{
    return Database::scalar(QStringLiteral("SELECT groupid FROM groupflashcard WHERE flashcardid=?"), {cardId}).toInt();
}

struct Fixture
{
    TestDataFolder folder;
    int set = 0;
    int otherSet = 0;
    Fixture()
    {
        set = folder.addUserAndSet();
        otherSet = AddLibrary(QStringLiteral("Other"), appState().UserId(), QStringLiteral("Day{1}"), QString());
        loadGroupTexts(); // the data folder starts the program state afresh
    }
};

// A tree control of the current set, shown and loaded.
struct Lesson
{
    CTLesson tree;
    explicit Lesson(bool sidePanel = false)
    {
        if (sidePanel)
            tree.setJustTree(true);
        tree.resize(900, 500);
        tree.show();
        tree.Load();
    }
    void click(qint64 groupId)
    {
        QTreeWidgetItem *n = tree.node(groupId);
        QVERIFY(n);
        tree.TreGroup->setCurrentItem(n);
        emit tree.TreGroup->itemClicked(n, 0);
    }
};
} // namespace

class TstGroups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        noQuestions();
        loadGroupTexts();
        groupHooks() = GroupHooks();
        CTLesson::ChosenGroupId = 0;
    }

    void treeBuild_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("shape");
        QTest::addColumn<QStringList>("sorts");
        QTest::newRow("no groups") << QStringList() << QStringList{".."} << QStringList();
        QTest::newRow("siblings by sort number, then id")
            << QStringList{"B|-|5", "A|-|5", "C|-|1"} << QStringList{"..", "  C", "  B", "  A"}
            << QStringList{"C=1", "B=2", "A=3"};
        QTest::newRow("a new group comes last")
            << QStringList{"N|-|20000", "A|-|1", "A1|A|2"} << QStringList{"..", "  A", "    A1", "  N"}
            << QStringList{"A=1", "A1=2", "N=3"};
        QTest::newRow("levels, children in sort order")
            << QStringList{"A1|A|1", "A|-|2", "B|-|3", "A2|A|4", "B1|B|0"}
            << QStringList{"..", "  A", "    A1", "    A2", "  B", "    B1"}
            << QStringList{"B1=1", "A1=2", "A=3", "B=4", "A2=5"};
        QTest::newRow("top level stored as 0") << QStringList{"Z|0|1", "Y|-|2"} << QStringList{"..", "  Z", "  Y"}
                                               << QStringList{"Z=1", "Y=2"};
        QTest::newRow("parent gone: the group and its children stay out")
            << QStringList{"A|-|1", "X|#gone|2", "X1|X|3"} << QStringList{"..", "  A"}
            << QStringList{"A=1", "X=2", "X1=3"};
        QTest::newRow("cycles stay out") << QStringList{"A|B|1", "B|A|2", "C|-|3", "S|S|4", "T|S|5"}
                                         << QStringList{"..", "  C"}
                                         << QStringList{"A=1", "B=2", "C=3", "S=4", "T=5"};
        QTest::newRow("another set's groups") << QStringList{"A|-|7", "other:O|-|1"} << QStringList{"..", "  A"}
                                              << QStringList{"A=1"};
    }

    void treeBuild()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, shape);
        QFETCH(QStringList, sorts);
        Fixture f;
        writeGroups(f.set, f.otherSet, groups);
        QTreeWidget tree;
        GroupStore::LoadGroupTree(&tree, 0);
        QCOMPARE(GroupTest::shape(&tree), shape);
        QCOMPARE(sortNumbers(f.set), sorts);
        // A second build changes nothing.
        GroupStore::LoadGroupTree(&tree, 0);
        QCOMPARE(GroupTest::shape(&tree), shape);
        QCOMPARE(sortNumbers(f.set), sorts);
    }

    void buildKeepsSelection()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "B|-|2", "B1|B|3"});
        QTreeWidget tree;
        GroupStore::LoadGroupTree(&tree, 0);
        tree.setCurrentItem(GroupStore::node(&tree, ids["B1"]));
        GroupStore::LoadGroupTree(&tree, 0);
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("B1"));
        GroupStore::DeleteGroup(ids["B1"]);
        GroupStore::LoadGroupTree(&tree, 0);
        QVERIFY(!tree.currentItem() || tree.currentItem()->text(0) != QLatin1String("B1"));
    }

    void cardLists()
    {
        Fixture f;
        const int g = addGroup(f.set, QStringLiteral("G"));
        const int og = addGroup(f.otherSet, QStringLiteral("OG"));
        const int one = addCard(f.set, 1, false, 3, QStringLiteral("one"));
        const int two = addCard(f.set, 2, false, 7, QStringLiteral("two"));
        addCard(f.set, 1, false, 2, QStringLiteral("three"));
        const int four = addCard(f.set, 1, false, 9, QStringLiteral("four"));
        const int five = addCard(f.set, 4, true, 12345, QStringLiteral("five"));
        addCard(f.otherSet, 1, false, 1, QStringLiteral("elsewhere"));
        Q_UNUSED(one);
        link(g, two);
        link(g, five);
        link(og, four); // a link to any group keeps a card out of the root
        QTreeWidget list;
        list.setColumnCount(4);
        GroupStore::ListGroupFlashcards(&list, 0, 0);
        QCOMPARE(titles(&list), (QStringList{"one", "three"}));
        GroupStore::ListGroupFlashcards(&list, g, 0);
        QCOMPARE(titles(&list), (QStringList{"two", "five"}));
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("2"));
        QCOMPARE(list.topLevelItem(0)->text(2), QStringLiteral("    7"));
        QCOMPARE(list.topLevelItem(1)->text(2), QStringLiteral("12345"));
        QCOMPARE(list.topLevelItem(1)->text(3), QString::number(five));
        QCOMPARE(list.topLevelItem(1)->foreground(0).color(), QColor(170, 0, 0));
        QVERIFY(list.topLevelItem(0)->foreground(0).color() != QColor(170, 0, 0));
    }

    void moveCardsIntoGroups_data()
    {
        QTest::addColumn<bool>("toRoot");
        QTest::addColumn<QString>("garbage");
        QTest::newRow("into a group") << false << QString();
        QTest::newRow("to the root") << true << QString();
        QTest::newRow("only whole ids are read") << false << QStringLiteral(",x,1 OR 1=1");
    }

    void moveCardsIntoGroups()
    {
        QFETCH(bool, toRoot);
        QFETCH(QString, garbage);
        Fixture f;
        const int g3 = addGroup(f.set, QStringLiteral("three"));
        const int g9 = addGroup(f.set, QStringLiteral("nine"));
        const int a = addCard(f.set, 1);
        const int b = addCard(f.set, 1);
        const int c = addCard(f.set, 1);
        link(g3, a);
        link(g9, a); // in two groups
        link(g3, b);
        link(g3, c);
        QString list = QStringLiteral("(%1,%2%3)").arg(a).arg(b).arg(garbage);
        GroupStore::SetFlashcardsGroup(toRoot ? 0 : g9, list);
        QVERIFY(list.isEmpty());
        for (int card : {a, b}) {
            QCOMPARE(count("groupflashcard", "flashcardid=?", {card}), toRoot ? 0 : 1);
            if (!toRoot)
                QCOMPARE(setOf(card), g9);
        }
        QCOMPARE(setOf(c), g3);
        QCOMPARE(count("groupflashcard", QString()), toRoot ? 1 : 3);
    }

    void reparent_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("done");
        QTest::newRow("onto its own child") << "A" << "A1" << false;
        QTest::newRow("onto a grandchild") << "A" << "A11" << false;
        QTest::newRow("onto itself") << "A" << "A" << false;
        QTest::newRow("onto a sibling") << "A" << "B" << true;
        QTest::newRow("to the top with 0") << "A1" << "0" << true;
        QTest::newRow("to the top with -1") << "A1" << "-1" << true;
        QTest::newRow("into another set") << "A" << "O" << false;
        QTest::newRow("under a stored cycle ends") << "A" << "C" << true;
        QTest::newRow("a cycle member under its partner") << "C" << "D" << false;
    }

    void reparent()
    {
        QFETCH(QString, group);
        QFETCH(QString, target);
        QFETCH(bool, done);
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet,
                                     {"A|-|1", "A1|A|2", "A11|A1|3", "B|-|4", "C|D|5", "D|C|6", "other:O|-|1"});
        const QVariant before = parentOf(ids[group]);
        const int parent = ids.contains(target) ? ids[target] : target.toInt();
        QCOMPARE(GroupStore::SetParentGroup(ids[group], parent), done);
        if (!done)
            QCOMPARE(parentOf(ids[group]), before);
        else if (parent > 0)
            QCOMPARE(parentOf(ids[group]).toInt(), parent);
        else
            QVERIFY(parentOf(ids[group]).isNull());
    }

    void deleteSubtree()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "A1|A|2", "A11|A1|3", "A2|A|4", "B|-|5"});
        const int inA = addCard(f.set, 1);
        const int inA11 = addCard(f.set, 1);
        const int inB = addCard(f.set, 1);
        link(ids["A"], inA);
        link(ids["A11"], inA11);
        link(ids["A2"], 424242); // a link left behind by a card that is gone
        link(ids["B"], inB);
        GroupStore::DeleteGroup(ids["A"]);
        QCOMPARE(count("[group]", "libraryid=?", {f.set}), 1);
        QCOMPARE(count("groupflashcard", QString()), 1);
        QCOMPARE(setOf(inB), ids["B"]);
        QCOMPARE(count("flashcard", "libraryid=?", {f.set}), 3); // the cards stay, in no group
    }

    void shiftSiblings_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("shape");
        const QStringList unchanged{"..", "  X", "  Y", "    Y1", "  Z"};
        QTest::newRow("down on the first") << "X" << int(Qt::Key_PageDown)
                                           << QStringList{"..", "  Y", "    Y1", "  X", "  Z"};
        QTest::newRow("down on the last") << "Z" << int(Qt::Key_PageDown) << unchanged;
        QTest::newRow("up on the first") << "X" << int(Qt::Key_PageUp) << unchanged;
        QTest::newRow("up on the last") << "Z" << int(Qt::Key_PageUp)
                                        << QStringList{"..", "  X", "  Z", "  Y", "    Y1"};
        QTest::newRow("an only child") << "Y1" << int(Qt::Key_PageUp) << unchanged;
        QTest::newRow("the root") << ".." << int(Qt::Key_PageDown) << unchanged;
    }

    void shiftSiblings()
    {
        QFETCH(QString, group);
        QFETCH(int, key);
        QFETCH(QStringList, shape);
        Fixture f;
        // Y keeps its top level as 0, the others as NULL: they are siblings all the same.
        const auto ids = writeGroups(f.set, f.otherSet, {"X|-|1", "Y|0|2", "Y1|Y|3", "Z|-|4"});
        Lesson l;
        l.click(group == QLatin1String("..") ? 0 : ids[group]);
        QTest::keyClick(l.tree.TreGroup, Qt::Key(key));
        QCOMPARE(GroupTest::shape(l.tree.TreGroup), (QStringList{"..", "  X", "  Y", "    Y1", "  Z"}));
        l.tree.setEditable(true);
        l.click(group == QLatin1String("..") ? 0 : ids[group]);
        QTest::keyClick(l.tree.TreGroup, Qt::Key(key));
        QCOMPARE(GroupTest::shape(l.tree.TreGroup), shape);
        QCOMPARE(l.tree.TreGroup->currentItem()->text(0), group);
        // Leaving edit mode keeps the order.
        l.tree.setEditable(false);
        GroupStore::LoadGroupTree(l.tree.TreGroup, 0);
        QCOMPARE(GroupTest::shape(l.tree.TreGroup), shape);
    }

    void leavingEditModeWritesTreeOrder()
    {
        Fixture f;
        // Stored out of tree order: children before their parents.
        const auto ids = writeGroups(f.set, f.otherSet, {"A1|A|1", "A2|A|2", "B|-|4", "A|-|3"});
        Lesson l;
        l.tree.setEditable(true);
        QCOMPARE(l.tree.CmdEdit->text(), QStringLiteral("text%9%"));
        l.tree.setEditable(false);
        QCOMPARE(l.tree.CmdEdit->text(), QStringLiteral("text%8%"));
        QCOMPARE(sortNumbers(f.set), (QStringList{"A=2", "A1=3", "A2=4", "B=5"}));
    }

    void numberCardsInGroupOrder()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"G2|-|2", "G1|-|1"});
        const int free1 = addCard(f.set, 1, false, 50);
        const int free0 = addCard(f.set, 1, false, 40);
        const int g2a = addCard(f.set, 1, false, 1);
        const int g1a = addCard(f.set, 1, false, 9);
        const int g1b = addCard(f.set, 1, false, 3);
        const int both = addCard(f.set, 1, false, 2);
        link(ids["G2"], g2a);
        link(ids["G1"], g1a);
        link(ids["G1"], g1b);
        link(ids["G2"], both);
        link(ids["G1"], both);
        const int other = addCard(f.otherSet, 1, false, 77);
        GroupStore::SortFlashcardsNumber(0);
        auto number = [](int card) {
            return Database::scalar(QStringLiteral("SELECT flashcardnumber FROM flashcard WHERE id=?"), {card}).toInt();
        };
        // No group first by old number, then G1 (sort 1) by old number, then G2; a card in two
        // groups is numbered at the first, leaving no gap.
        QCOMPARE(number(free0), 1);
        QCOMPARE(number(free1), 2);
        QCOMPARE(number(both), 3);
        QCOMPARE(number(g1b), 4);
        QCOMPARE(number(g1a), 5);
        QCOMPARE(number(g2a), 6);
        QCOMPARE(number(other), 77);
    }

    void newFolderAndName()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1"});
        Lesson l;
        l.tree.setEditable(true);
        l.click(0);
        l.tree.MnuNewGroup_Click();
        const int id = Database::scalar(QStringLiteral("SELECT id FROM [group] WHERE groupname='text%138%'")).toInt();
        QVERIFY(id > ids["A"]);
        QVERIFY(parentOf(id).isNull());
        QCOMPARE(l.tree.selectedGroupId(), qint64(id));
        auto *editor = l.tree.TreGroup->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("text%138%"));
        editor->setText(QStringLiteral("Verbs"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Database::scalar(QStringLiteral("SELECT groupname FROM [group] WHERE id=?"), {id}).toString(),
                     QStringLiteral("Verbs"));
        QTRY_COMPARE(l.tree.selectedGroupId(), qint64(0));
        QCOMPARE(GroupTest::shape(l.tree.TreGroup), (QStringList{"..", "  A", "  Verbs"}));
    }

    void renameRefusesEmptyName()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1"});
        Lesson l;
        l.click(ids["A"]);
        // Outside edit mode nothing is renamed.
        l.tree.TreGroup_AfterLabelEdit(l.tree.node(ids["A"]), QStringLiteral("B"));
        l.tree.setEditable(true);
        Prompt::queueAnswers({1});
        l.tree.TreGroup_AfterLabelEdit(l.tree.node(ids["A"]), QString());
        QCOMPARE(askedTexts(), QStringList{"text%87%"});
        QCOMPARE(l.tree.node(ids["A"])->text(0), QStringLiteral("A"));
        QCOMPARE(count("[group]", "groupname='A'"), 1);
        // A name with quotes is stored as typed.
        l.tree.TreGroup_AfterLabelEdit(l.tree.node(ids["A"]), QStringLiteral("it's \"x\""));
        QCOMPARE(l.tree.node(ids["A"])->text(0), QStringLiteral("it's \"x\""));
    }

    void dragGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("parent"); // "" when refused, "-" for the top level
        QTest::newRow("onto its own child") << "A" << "A1" << "";
        QTest::newRow("onto a sibling") << "A" << "B" << "B";
        QTest::newRow("onto the root") << "A1" << ".." << "-";
        QTest::newRow("names that begin alike") << "Verbs" << "Verbs 2" << "Verbs 2";
        QTest::newRow("a twin of the same name") << "X" << "X#2" << "X#2";
    }

    void dragGroups()
    {
        QFETCH(QString, group);
        QFETCH(QString, target);
        QFETCH(QString, parent);
        Fixture f;
        auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "A1|A|2", "B|-|3", "Verbs|-|4", "Verbs 2|-|5", "X|-|6"});
        ids.insert(QStringLiteral("X#2"), addGroup(f.set, QStringLiteral("X"), 0, 7));
        ids.insert(QStringLiteral(".."), 0);
        const QVariant before = parentOf(ids[group]);
        Lesson l;
        l.tree.setEditable(true);
        if (parent.isEmpty())
            Prompt::queueAnswers({1});
        l.tree.TreGroup_MouseDown(l.tree.node(ids[group]));
        l.tree.TreGroup_OLEDragDrop(l.tree.node(ids[target]));
        if (parent.isEmpty()) {
            QCOMPARE(askedTexts(), QStringList{"text%217%"});
            QCOMPARE(parentOf(ids[group]), before);
        } else if (parent == QLatin1String("-")) {
            QVERIFY(parentOf(ids[group]).isNull());
            QCOMPARE(l.tree.node(ids[group])->parent(), l.tree.node(0));
        } else {
            QCOMPARE(parentOf(ids[group]).toInt(), ids[parent]);
            QCOMPARE(l.tree.node(ids[group])->parent(), l.tree.node(ids[parent]));
        }
    }

    void cutAndPasteGroup()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "A1|A|2", "B|-|3"});
        Lesson l;
        l.tree.setEditable(true);
        l.click(ids["A"]);
        l.tree.MnuMoveGroup_Click();
        l.click(ids["A1"]);
        Prompt::queueAnswers({1});
        l.tree.MnuMoveGroupHere_Click();
        QCOMPARE(askedTexts(), QStringList{"text%218%"});
        QVERIFY(parentOf(ids["A"]).isNull());
        // The clipboard stays for another target.
        l.click(ids["B"]);
        l.tree.MnuMoveGroupHere_Click();
        QCOMPARE(parentOf(ids["A"]).toInt(), ids["B"]);
        QCOMPARE(GroupTest::shape(l.tree.TreGroup), (QStringList{"..", "  B", "    A", "      A1"}));
    }

    void cutAndPasteCards()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "B|-|2"});
        const int c1 = addCard(f.set, 1, false, 1, QStringLiteral("c1"));
        const int c2 = addCard(f.set, 1, false, 2, QStringLiteral("c2"));
        link(ids["A"], c1);
        link(ids["A"], c2);
        Lesson l;
        l.tree.setEditable(true);
        l.click(ids["A"]);
        QCOMPARE(titles(l.tree.LstFlashCard), (QStringList{"c1", "c2"}));
        l.tree.LstFlashCard->topLevelItem(1)->setSelected(true);
        l.tree.MnuMoveFlashCard_Click();
        // Cutting a group empties the card clipboard: pasting then moves nothing.
        l.tree.MnuMoveGroup_Click();
        l.click(ids["B"]);
        l.tree.MnuMoveFlashCardHere_Click();
        QCOMPARE(setOf(c2), ids["A"]);
        l.click(ids["A"]);
        l.tree.LstFlashCard->topLevelItem(1)->setSelected(true);
        l.tree.MnuMoveFlashCard_Click();
        l.click(ids["B"]);
        l.tree.MnuMoveFlashCardHere_Click();
        QCOMPARE(setOf(c2), ids["B"]);
        QCOMPARE(titles(l.tree.LstFlashCard), QStringList{"c2"});
        // The clipboard is used up.
        l.click(0);
        l.tree.MnuMoveFlashCardHere_Click();
        QCOMPARE(setOf(c2), ids["B"]);
    }

    void dragCards_data()
    {
        QTest::addColumn<int>("pressedRow");
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<QList<int>>("moved");
        QTest::newRow("an unselected row alone") << 2 << QList<int>{0, 1} << QList<int>{2};
        QTest::newRow("a selected row takes the selection") << 1 << QList<int>{0, 1} << QList<int>{0, 1};
        QTest::newRow("no row: the selection") << -1 << QList<int>{2} << QList<int>{2};
    }

    void dragCards()
    {
        QFETCH(int, pressedRow);
        QFETCH(QList<int>, selectedRows);
        QFETCH(QList<int>, moved);
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "B|-|2"});
        QList<int> cards;
        for (int i = 0; i < 3; ++i) {
            cards << addCard(f.set, 1, false, i + 1);
            link(ids["A"], cards.last());
        }
        Lesson l;
        l.tree.setEditable(true);
        l.click(ids["A"]);
        for (int row : selectedRows)
            l.tree.LstFlashCard->topLevelItem(row)->setSelected(true);
        l.tree.LstFlashCard_MouseDown(pressedRow < 0 ? nullptr : l.tree.LstFlashCard->topLevelItem(pressedRow));
        l.tree.TreGroup_OLEDragDrop(l.tree.node(ids["B"]));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(setOf(cards[i]), moved.contains(i) ? ids["B"] : ids["A"]);
        QCOMPARE(l.tree.LstFlashCard->topLevelItemCount(), 3 - int(moved.size()));
        // Dropped on the root they leave every group.
        l.click(ids["B"]);
        l.tree.LstFlashCard->selectAll();
        l.tree.LstFlashCard_MouseDown(l.tree.LstFlashCard->topLevelItem(0));
        l.tree.TreGroup_OLEDragDrop(l.tree.node(0));
        QCOMPARE(count("groupflashcard", "groupid=?", {ids["B"]}), 0);
    }

    void deleteOnlyEmptyLeaves()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "A1|A|2", "B|-|3", "C|-|4"});
        link(ids["B"], addCard(f.set, 1));
        Lesson l;
        l.tree.setEditable(true);
        l.click(ids["A"]);
        QVERIFY(!l.tree.canDeleteSelected()); // a subgroup
        l.click(ids["B"]);
        QVERIFY(!l.tree.canDeleteSelected()); // a card
        QTest::keyClick(l.tree.TreGroup, Qt::Key_Delete);
        QCOMPARE(count("[group]", "id=?", {ids["B"]}), 1);
        l.click(0);
        QVERIFY(!l.tree.canDeleteSelected());
        l.click(ids["C"]);
        QVERIFY(l.tree.canDeleteSelected());
        QTest::keyClick(l.tree.TreGroup, Qt::Key_Delete);
        QCOMPARE(count("[group]", "id=?", {ids["C"]}), 0);
        QCOMPARE(GroupTest::shape(l.tree.TreGroup), (QStringList{"..", "  A", "    A1", "  B"}));
    }

    // The root is no group: it cannot be cut, so its menu does not offer it.
    void rootCannotBeCut()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1"});
        Lesson l;
        l.tree.setEditable(true);
        l.click(0);
        l.tree.updateMenus();
        QVERIFY(!l.tree.MnuMoveGroup->isVisible());
        l.tree.MnuMoveGroup_Click();
        l.tree.updateMenus();
        QVERIFY(!l.tree.MnuMoveGroupHere->isEnabled()); // nothing was cut
        l.click(ids["A"]);
        l.tree.updateMenus();
        QVERIFY(l.tree.MnuMoveGroup->isVisible());
        l.tree.MnuMoveGroup_Click();
        l.tree.updateMenus();
        QVERIFY(l.tree.MnuMoveGroupHere->isEnabled());
    }

    void clickAndChoose()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"Verbs|-|1", "Irregular|Verbs|2"});
        link(ids["Irregular"], addCard(f.set, 1, false, 1, QStringLiteral("went")));
        Lesson l;
        QSignalSpy chosen(&l.tree, &CTLesson::EventTo);
        l.click(ids["Irregular"]);
        QCOMPARE(CTLesson::ChosenGroupId, ids["Irregular"]);
        QCOMPARE(l.tree.TxtGroup->text(), QStringLiteral("..\\Verbs\\Irregular"));
        QCOMPARE(titles(l.tree.LstFlashCard), QStringList{"went"});
        // A second click on the node handled last changes nothing.
        l.tree.LstFlashCard->clear();
        emit l.tree.TreGroup->itemClicked(l.tree.node(ids["Irregular"]), 0);
        QCOMPARE(l.tree.LstFlashCard->topLevelItemCount(), 0);
        QCOMPARE(chosen.count(), 0);
        // Choosing the root chooses the whole set, and still tells the host.
        l.click(0);
        l.tree.MnuSelect_Click();
        QCOMPARE(CTLesson::ChosenGroupId, 0);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first(), (QVariantList{0, QString()}));
        // Choosing in edit mode ends it.
        l.tree.setEditable(true);
        l.click(ids["Verbs"]);
        l.tree.MnuSelect_Click();
        QVERIFY(!l.tree.Editable());
        QCOMPARE(CTLesson::ChosenGroupId, ids["Verbs"]);
    }

    void sidePanel()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1"});
        link(ids["A"], addCard(f.set, 1));
        Lesson l(true);
        QSignalSpy resized(&l.tree, &CTLesson::Resize);
        QCOMPARE(l.tree.width(), 9); // closed: 135 twips
        QVERIFY(!l.tree.TreGroup->isVisible());
        l.tree.CmdExpand_Click();
        QCOMPARE(l.tree.width(), 200); // open: 3000 twips
        QCOMPARE(l.tree.CmdExpand->text(), QStringLiteral("<"));
        QVERIFY(l.tree.TreGroup->isVisible());
        QVERIFY(resized.count() >= 1);
        l.click(ids["A"]);
        QCOMPARE(CTLesson::ChosenGroupId, ids["A"]);
        QCOMPARE(l.tree.LstFlashCard->topLevelItemCount(), 0);
        // Choosing a group closes the open panel.
        l.tree.MnuSelect_Click();
        QCOMPARE(l.tree.width(), 9);
        QCOMPARE(l.tree.CmdExpand->text(), QStringLiteral(">"));
        // The study view reaches the control by its meta-object alone.
        QCOMPARE(l.tree.property("ChosenGroupId").toInt(), ids["A"]);
        QVERIFY(QMetaObject::invokeMethod(&l.tree, "SetPic"));
    }

    // The study view and the cards library reach the windows by the hooks alone, as the wiring
    // registers them.
    void hooksReachTheWindows()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "B|-|2"});
        coreHooks() = CoreHooks();
        SetLabelChooser({});
        registerGroupWindows();

        QWidget host;
        QWidget *panel = coreHooks().createGroupTree(&host);
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), &host);
        QVERIFY(panel->property("justTree").toBool());
        QSignalSpy chosen(panel, SIGNAL(EventTo(int, QString)));
        QVERIFY(QMetaObject::invokeMethod(panel, "Load"));
        auto *tree = panel->findChild<QTreeWidget *>(QStringLiteral("TreGroup"));
        QVERIFY(tree);
        QCOMPARE(GroupTest::shape(tree), (QStringList{"..", "  A", "  B"}));
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        QVERIFY(QMetaObject::invokeMethod(panel, "MnuSelect_Click"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(panel->property("ChosenGroupId").toInt(), ids["B"]);
        QVERIFY(QMetaObject::invokeMethod(panel, "SetPic"));

        Prompt::queueAnswers({ids["A"]});
        QCOMPARE(coreHooks().chooseGroup(nullptr, ids["B"]), ids["A"]);

        const int tag = addTag(f.set, QStringLiteral("hard"));
        Prompt::queueAnswers({QString::number(tag)});
        QCOMPARE(ChooseLabels(QString(), 0), QString::number(tag));

        const int card = addCard(f.set, 3);
        Prompt::queueAnswers({QVariantMap{{"user", appState().UserId()}, {"set", f.otherSet}, {"move", true}}});
        coreHooks().moveCards(nullptr, QStringLiteral("*All"), card, QString());
        QCOMPARE(count("flashcard", "id=?", {card}), 0);
        QCOMPARE(count("flashcard", "libraryid=? AND boxnumber=3", {f.otherSet}), 1);
        QCOMPARE(askedTexts(), (QStringList{"FrmGroup", "FrmLabel", "FrmMove"}));
    }

    void showList()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet,
                                     {"Verbs|-|1", "Irregular|Verbs|2", "Verbs 2|-|3", "Empty|-|4", "Deep|Irregular|5"});
        const int v = addCard(f.set, 1);
        const int i = addCard(f.set, 1);
        const int d = addCard(f.set, 1);
        link(ids["Verbs"], v);
        link(ids["Irregular"], i);
        link(ids["Deep"], d);
        link(ids["Verbs 2"], addCard(f.set, 1));
        QStringList shown;
        groupHooks().showCardList = [&](const QString &cards) { shown << cards; };
        Lesson l(true);
        l.click(ids["Verbs"]);
        l.tree.MnuShowList_Click();
        QCOMPARE(shown, QStringList{QStringLiteral("(%1,%2,%3)").arg(v).arg(i).arg(d)});
        l.click(ids["Empty"]);
        l.tree.MnuShowList_Click();
        QCOMPARE(shown.size(), 1);
    }

    void sortCardList()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1"});
        link(ids["A"], addCard(f.set, 2, false, 1, QStringLiteral("b")));
        link(ids["A"], addCard(f.set, 10, false, 2, QStringLiteral("c")));
        link(ids["A"], addCard(f.set, 3, false, 3, QStringLiteral("a")));
        Lesson l;
        l.click(ids["A"]);
        l.tree.LstFlashCard_ColumnClick(1); // Box: descending first, as text
        QCOMPARE(titles(l.tree.LstFlashCard), (QStringList{"a", "b", "c"}));
        QVERIFY(l.tree.LstFlashCard->headerItem()->text(1).endsWith(QLatin1Char('>')));
        l.tree.LstFlashCard_ColumnClick(1);
        QCOMPARE(titles(l.tree.LstFlashCard), (QStringList{"c", "b", "a"}));
        QVERIFY(l.tree.LstFlashCard->headerItem()->text(1).endsWith(QLatin1Char('<')));
        l.tree.LstFlashCard_ColumnClick(0); // Title: ascending first
        QCOMPARE(titles(l.tree.LstFlashCard), (QStringList{"a", "b", "c"}));
        QVERIFY(l.tree.LstFlashCard->headerItem()->text(0).endsWith(QLatin1Char('<')));
        QVERIFY(!l.tree.LstFlashCard->headerItem()->text(1).contains(QLatin1Char('<')));
    }

    void persianLayout()
    {
        Fixture f;
        appState().setLanguageMember(QStringLiteral("fa"));
        Lesson l;
        QVERIFY(l.tree.LstFlashCard->geometry().left() < l.tree.TreGroup->geometry().left());
        appState().setLanguageMember(QStringLiteral("en"));
        Lesson e;
        QVERIFY(e.tree.LstFlashCard->geometry().left() > e.tree.TreGroup->geometry().left());
    }

    void groupsWindow()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1", "B|-|2"});
        Prompt::queueAnswers({ids["B"]});
        QCOMPARE(FrmGroup::ask(nullptr, ids["A"]), ids["B"]);
        QVERIFY(appState().GroupWidth > 100);
        QCOMPARE(Database::scalar(QStringLiteral("SELECT parametervalue FROM settings WHERE userid=? AND "
                                                 "parametername='groupwidth'"),
                                  {appState().UserId()})
                     .toInt(),
                 appState().GroupWidth);
        // Closed without a choice: the caller's own group comes back.
        Prompt::queueAnswers({QVariant()});
        QCOMPARE(FrmGroup::ask(nullptr, ids["A"]), ids["A"]);
        QCOMPARE(askedTexts(), (QStringList{"FrmGroup", "FrmGroup"}));
    }

    void groupsWindowKeepsItsPlace()
    {
        Fixture f;
        const auto ids = writeGroups(f.set, f.otherSet, {"A|-|1"});
        {
            FrmGroup w;
            w.setGeometry(100, 80, 500, 400);
            w.show();
            w.CTLesson1->setEditable(true);
            w.CTLesson1->TreGroup->setCurrentItem(w.CTLesson1->node(ids["A"]));
            w.showMaximized();
            w.close(); // the close box ends edit mode too
            QVERIFY(!w.CTLesson1->Editable());
        }
        QCOMPARE(appState().GroupLeft % 4, 2);
        QCOMPARE(appState().GroupWidth, 500 * 15);
        QCOMPARE(CTLesson::ChosenGroupId, ids["A"]);
        {
            FrmGroup w;
            QVERIFY(w.windowState() & Qt::WindowMaximized);
            QCOMPARE(w.geometry().width(), 500);
            // The buttons stand at the lower right, the tree above them.
            w.setWindowState(Qt::WindowNoState);
            w.show();
            w.resize(600, 420);
            QVERIFY(w.CmdOKey->geometry().right() < w.CmdOK->geometry().left());
            QCOMPARE(w.CmdOK->geometry().right(), 600 - 8 - 1);
            QVERIFY(w.CTLesson1->geometry().bottom() < w.CmdOK->geometry().top());
        }
    }

    // However small the user makes it, the window keeps its tree, its card list and its buttons
    // in sight.
    void groupsWindowKeepsItsControlsInSight()
    {
        Fixture f;
        FrmGroup w;
        w.show();
        w.resize(100, 100);
        const QRect inside = w.rect();
        for (QWidget *c : std::initializer_list<QWidget *>{w.CTLesson1->TreGroup, w.CTLesson1->LstFlashCard,
                                                           w.CTLesson1->CmdEdit, w.CmdOKey, w.CmdOK}) {
            const QRect place(c->mapTo(&w, QPoint(0, 0)), c->size());
            QVERIFY2(c->isVisible() && !place.isEmpty() && inside.contains(place), qPrintable(c->objectName()));
        }
    }
};

QTEST_MAIN(TstGroups)
#include "tst_groups.moc"
