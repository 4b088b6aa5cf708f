#pragma once

#include "grouphistogram.h"

#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QWidget>

class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The group tree of the open set with a box histogram on every node. A host chooses the group to
// study with it: the control raises EventTo (n 0, data empty) when a group is chosen and leaves the
// group in ChosenGroupId (0: the whole set). In its full layout (the groups window) it also lists
// the chosen group's cards and, in edit mode, creates, renames, moves, reorders and deletes groups
// and moves cards between them. In side-panel mode (justTree) it is a panel that opens and closes
// itself and tells its host by Resize.
//
// A host that cannot name the class (the study view) reaches it through its meta-object: the
// signals EventTo(int,QString) and Resize(), the invokable Load(), SetPic() and MnuSelect_Click(),
// and the properties justTree, ChosenGroupId and Editable.
class CTLesson : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool justTree READ justTree WRITE setJustTree)
    Q_PROPERTY(int ChosenGroupId READ chosenGroupId WRITE setChosenGroupId)
    Q_PROPERTY(bool Editable READ Editable WRITE setEditable)

public:
    // The group chosen in the tree, shared with the hosts (0: all cards of the set).
    static inline int ChosenGroupId = 0;

    explicit CTLesson(QWidget *parent = nullptr);

    bool justTree() const { return m_justTree; }
    void setJustTree(bool on);
    static int chosenGroupId() { return ChosenGroupId; }
    static void setChosenGroupId(int id) { ChosenGroupId = id; }
    void setBackColor(const QColor &color);

    // Draws the icons, builds the tree and selects the chosen group (listing its cards).
    Q_INVOKABLE void Load();
    // Redraws the histogram icons whose counts changed; cheap enough to follow every answer.
    Q_INVOKABLE void SetPic();
    // "Select to Learn": ends edit mode, chooses the selected group and raises EventTo.
    Q_INVOKABLE void MnuSelect_Click();
    // Makes the selected node the chosen group (lists its cards in the full layout).
    void TreGroupNodeClick();

    bool Editable() const { return m_editable; }
    // Switching edit mode off writes the order of the whole tree as the groups' sort numbers.
    void setEditable(bool on);
    // Moves the selected group one place among its siblings (edit mode).
    void ShiftNode(bool down);

    // Commands of the menus and buttons; each acts on the selected node.
    void MnuNewGroup_Click();
    void MnuMoveGroup_Click();         // cut the group
    void MnuMoveGroupHere_Click();     // paste the group
    void MnuMoveFlashCard_Click();     // cut the selected cards
    void MnuMoveFlashCardHere_Click(); // paste the cards
    void MnuDeleteGroup_Click();
    void MnuRefresh_Click();
    void MnuShowList_Click();
    void MnuSortFlashcards_Click();
    void CmdExpand_Click();
    void CmdOption_Click();
    void LstFlashCard_ColumnClick(int column);
    // The end of a node's name edit.
    void TreGroup_AfterLabelEdit(QTreeWidgetItem *node, const QString &text);

    // Drag and drop as the mouse gives it: a press picks up cards or a group, a drop on the tree
    // puts them there.
    void LstFlashCard_MouseDown(QTreeWidgetItem *row);
    void TreGroup_MouseDown(QTreeWidgetItem *node);
    void TreGroup_OLEDragDrop(QTreeWidgetItem *target);

    // Whether the Delete command is offered for the selected node.
    bool canDeleteSelected() const;
    // Whether the selected node can be cut to be pasted elsewhere: a group, never the root.
    bool canCutSelected() const;
    // Shows and enables the menus' commands for the selected node, as before a menu opens.
    void updateMenus();
    // The node of a group (0: the root); nullptr when the tree does not show it.
    QTreeWidgetItem *node(qint64 groupId) const;
    qint64 selectedGroupId() const; // -1 when no node is selected
    // "..\Verbs\Irregular"
    static QString fullPath(const QTreeWidgetItem *node);
    // The picture of a group's icon, and how many icons the last SetPic drew.
    QImage iconImage(qint64 groupId) const;
    int lastIconDraws() const { return m_lastDraws; }

    QLineEdit *TxtGroup = nullptr;
    QPushButton *CmdEdit = nullptr;
    QToolButton *CmdOption = nullptr;
    QTreeWidget *TreGroup = nullptr;
    QTreeWidget *LstFlashCard = nullptr;
    QPushButton *CmdExpand = nullptr;
    QMenu *MnuGroup = nullptr;    // outside edit mode
    QMenu *MnuMoveHere = nullptr; // tree, edit mode
    QMenu *MnuMoveFlashcard1 = nullptr;
    QMenu *MnuOption = nullptr;
    QAction *MnuShowList = nullptr;
    QAction *MnuSelect = nullptr;
    QAction *MnuRefresh = nullptr;
    QAction *MnuNewGroup = nullptr;
    QAction *MnuMoveGroup = nullptr;
    QAction *MnuMoveFlashCardHere = nullptr;
    QAction *MnuMoveGroupHere = nullptr;
    QAction *MnuDeleteGroup = nullptr;
    QAction *MnuMoveFlashCard = nullptr;
    QAction *MnuMoveFlashCardHere2 = nullptr;
    QAction *MnuSortFlashcards = nullptr;

signals:
    void EventTo(int n, const QString &data);
    void Resize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTree();
    void layoutControls();
    void selectNode(QTreeWidgetItem *node);
    void afterLabelEditClosed();
    void startDrag(QWidget *source);
    QIcon iconOf(qint64 groupId) const;
    bool refuseMove(qint64 groupId, qint64 targetId, const QString &messageKey);

    bool m_justTree = false;
    bool m_editable = false;
    bool m_rightToLeft = false;
    QString m_lastKey;        // the node a click handled last
    qint64 m_groupClipboard = 0;
    QString m_cardClipboard;  // "(1,2)"
    QString m_draggedCards;   // "(1,2)"
    QString m_pressedNode;    // "p12", "0" for none
    qint64 m_selectAfterNaming = -2;
    QPoint m_pressPos;
    QHash<qint64, QIcon> m_icons;
    QHash<qint64, QImage> m_iconImages;
    QHash<qint64, GroupHistogram::Counters> m_drawn;
    int m_lastDraws = 0;
};
