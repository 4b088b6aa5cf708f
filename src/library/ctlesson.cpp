#include "ctlesson.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "designtext.h"
#include "grouphooks.h"
#include "groupstore.h"
#include "nameeditdelegate.h"
#include "platform/widgets/afterdrop.h"
#include "platform/widgets/windowutils.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {
const char *const DragFormat = "application/x-quendal-groupdrag";

// Sizes in twips.
constexpr int ClosedPanel = 135;
constexpr int OpenPanel = 3000;
constexpr int ExpandWidth = 225;
constexpr int TxtGroupHeight = 375;
constexpr int BoxColumn = 600;
constexpr int NumberColumn = 900;
// The row above the lists: the path box, then Edit and the options arrow (which lies a little
// over Edit), as designed.
constexpr int PathLeft = 120;
constexpr int PathWidth = 4455;
constexpr int EditLeft = 4680;
constexpr int EditWidth = 1335;
constexpr int OptionLeft = 6000;
constexpr int OptionWidth = 225;
// The narrowest full layout: the two buttons and a path box that still shows a short path.
constexpr int FullMinWidth =
    PathLeft + 1500 + (EditLeft - PathLeft - PathWidth) + (OptionLeft - EditLeft) + OptionWidth + PathLeft;

enum Column { ColTitle, ColBox, ColNumber, ColId };

// The arrow points the way the panel will go: away from the edge it stands at to open.
QString expandArrow(const QWidget *control, bool open)
{
    return QLatin1String(open == control->isRightToLeft() ? ">" : "<");
}

int twips(int pixels)
{
    return pixelsToTwips(pixels);
}


qint64 groupIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, GroupStore::IdRole).toLongLong() : -1;
}

void guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        ShowMsgBox(QString::fromUtf8(e.what()), 16);
    }
}

void preOrder(const QTreeWidgetItem *node, QList<qint64> &ids)
{
    for (int i = 0; i < node->childCount(); ++i) {
        ids << groupIdOf(node->child(i));
        preOrder(node->child(i), ids);
    }
}
} // namespace

CTLesson::CTLesson(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTLesson"));
    m_rightToLeft = appState().isRightToLeft();
    if (m_rightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);

    TxtGroup = new QLineEdit(this);
    TxtGroup->setObjectName(QStringLiteral("TxtGroup"));
    TxtGroup->setFont(tahomaFont(9.75));
    TxtGroup->setReadOnly(true);
    CmdEdit = kitButton(this, QStringLiteral("CmdEdit"), QString());
    CmdEdit->setAutoDefault(false);
    CmdOption = new QToolButton(this);
    CmdOption->setObjectName(QStringLiteral("CmdOption"));
    CmdOption->setArrowType(Qt::DownArrow);

    TreGroup = new QTreeWidget(this);
    TreGroup->setObjectName(QStringLiteral("TreGroup"));
    TreGroup->setHeaderHidden(true);
    TreGroup->setColumnCount(1);
    TreGroup->setIconSize(QSize(GroupHistogram::Width, GroupHistogram::Height));
    TreGroup->setFont(tahomaFont(9.75));
    TreGroup->setSelectionMode(QAbstractItemView::SingleSelection);
    TreGroup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    TreGroup->viewport()->setAcceptDrops(true);
    auto *delegate = new NameEditDelegate(
        "groupnameeditor",
        [this](const QModelIndex &index, const QString &text) {
            guarded([&] { TreGroup_AfterLabelEdit(TreGroup->itemFromIndex(index), text); });
        },
        TreGroup);
    TreGroup->setItemDelegate(delegate);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this] { QTimer::singleShot(0, this, [this] { afterLabelEditClosed(); }); });

    LstFlashCard = new QTreeWidget(this);
    LstFlashCard->setObjectName(QStringLiteral("LstFlashCard"));
    LstFlashCard->setColumnCount(4);
    LstFlashCard->setRootIsDecorated(false);
    LstFlashCard->setUniformRowHeights(true);
    LstFlashCard->setFont(tahomaFont(9.75));
    LstFlashCard->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstFlashCard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dragging is started here; the view only keeps a multiple selection under a press.
    LstFlashCard->setDragEnabled(true);
    LstFlashCard->setDragDropMode(QAbstractItemView::DragOnly);
    LstFlashCard->setContextMenuPolicy(Qt::CustomContextMenu);
    LstFlashCard->setHeaderLabels({GetLangText(QStringLiteral("Title")), GetLangText(QStringLiteral("Box")),
                                   GetLangText(QStringLiteral("Number")), QStringLiteral("ID")});
    // The id column is never seen; with no width of its own it adds nothing to the list's width.
    LstFlashCard->header()->setMinimumSectionSize(0);
    LstFlashCard->header()->resizeSection(ColId, 0);
    LstFlashCard->setColumnHidden(ColId, true);
    LstFlashCard->header()->setSectionsClickable(true);
    LstFlashCard->header()->setStretchLastSection(false);

    CmdExpand = new QPushButton(QStringLiteral(">"), this);
    CmdExpand->setObjectName(QStringLiteral("CmdExpand"));
    CmdExpand->setToolTip(QStringLiteral("Group List"));
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPointSizeF(9.75);
    narrow.setItalic(true);
    CmdExpand->setFont(narrow);
    CmdExpand->setAutoDefault(false);
    CmdExpand->hide();

    auto action = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MnuGroup = new QMenu(this);
    MnuGroup->setObjectName(QStringLiteral("MnuGroup"));
    MnuShowList = action(MnuGroup, "MnuShowList", QStringLiteral("Show List"));
    MnuSelect = action(MnuGroup, "MnuSelect", QStringLiteral("Select to Learn"));
    MnuRefresh = action(MnuGroup, "MnuRefresh", QStringLiteral("Refresh"));
    MnuMoveHere = new QMenu(this);
    MnuMoveHere->setObjectName(QStringLiteral("MnuMoveHere"));
    MnuNewGroup = action(MnuMoveHere, "MnuNewGroup", QStringLiteral("New Folder"));
    MnuMoveGroup = action(MnuMoveHere, "MnuMoveGroup", QStringLiteral("Cut"));
    MnuMoveFlashCardHere = action(MnuMoveHere, "MnuMoveFlashCardHere", QStringLiteral("Paste FlashCards"));
    MnuMoveGroupHere = action(MnuMoveHere, "MnuMoveGroupHere", QStringLiteral("Paste"));
    MnuDeleteGroup = action(MnuMoveHere, "MnuDeleteGroup", QStringLiteral("Delete"));
    MnuMoveFlashcard1 = new QMenu(this);
    MnuMoveFlashcard1->setObjectName(QStringLiteral("MnuMoveFlashcard1"));
    MnuMoveFlashCard = action(MnuMoveFlashcard1, "MnuMoveFlashCard", QStringLiteral("Cut"));
    MnuMoveFlashCardHere2 = action(MnuMoveFlashcard1, "MnuMoveFlashCardHere2", QStringLiteral("Paste"));
    MnuOption = new QMenu(this);
    MnuOption->setObjectName(QStringLiteral("MnuOption"));
    MnuSortFlashcards = action(MnuOption, "MnuSortFlashcards", QStringLiteral("Sort FlashCards Number"));

    auto run = [this](void (CTLesson::*command)()) {
        return [this, command] { guarded([this, command] { (this->*command)(); }); };
    };
    connect(MnuShowList, &QAction::triggered, this, run(&CTLesson::MnuShowList_Click));
    connect(MnuSelect, &QAction::triggered, this, run(&CTLesson::MnuSelect_Click));
    connect(MnuRefresh, &QAction::triggered, this, run(&CTLesson::MnuRefresh_Click));
    connect(MnuNewGroup, &QAction::triggered, this, run(&CTLesson::MnuNewGroup_Click));
    connect(MnuMoveGroup, &QAction::triggered, this, run(&CTLesson::MnuMoveGroup_Click));
    connect(MnuMoveFlashCardHere, &QAction::triggered, this, run(&CTLesson::MnuMoveFlashCardHere_Click));
    connect(MnuMoveGroupHere, &QAction::triggered, this, run(&CTLesson::MnuMoveGroupHere_Click));
    connect(MnuDeleteGroup, &QAction::triggered, this, run(&CTLesson::MnuDeleteGroup_Click));
    connect(MnuMoveFlashCard, &QAction::triggered, this, run(&CTLesson::MnuMoveFlashCard_Click));
    connect(MnuMoveFlashCardHere2, &QAction::triggered, this, run(&CTLesson::MnuMoveFlashCardHere_Click));
    connect(MnuSortFlashcards, &QAction::triggered, this, run(&CTLesson::MnuSortFlashcards_Click));
    connect(CmdEdit, &QPushButton::clicked, this, [this] { guarded([this] { setEditable(!m_editable); }); });
    connect(CmdOption, &QToolButton::clicked, this, run(&CTLesson::CmdOption_Click));
    connect(CmdExpand, &QPushButton::clicked, this, run(&CTLesson::CmdExpand_Click));

    const auto nodeClick = [this](QTreeWidgetItem *item) {
        if (item && QStringLiteral("p%1").arg(groupIdOf(item)) != m_lastKey)
            guarded([this] { TreGroupNodeClick(); });
    };
    connect(TreGroup, &QTreeWidget::currentItemChanged, this, nodeClick);
    connect(TreGroup, &QTreeWidget::itemClicked, this, nodeClick);
    connect(TreGroup, &QTreeWidget::itemDoubleClicked, this, run(&CTLesson::MnuSelect_Click));
    connect(TreGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateMenus();
        (m_editable ? MnuMoveHere : MnuGroup)->exec(TreGroup->viewport()->mapToGlobal(pos));
    });
    connect(LstFlashCard, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_editable)
            return;
        updateMenus();
        MnuMoveFlashcard1->exec(LstFlashCard->viewport()->mapToGlobal(pos));
    });
    connect(LstFlashCard->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { LstFlashCard_ColumnClick(column); });

    TreGroup->installEventFilter(this);
    TreGroup->viewport()->installEventFilter(this);
    LstFlashCard->viewport()->installEventFilter(this);

    setBackColor(appState().FormBackColor);
    ApplyLanguage(this, QStringLiteral("CTLesson"));
    setEditable(false);
    setMinimumWidth(twipsToPixels(FullMinWidth)); // the side panel sets its own widths
    resize(twipsToPixels(9000), twipsToPixels(5000));
}

void CTLesson::setBackColor(const QColor &color)
{
    if (!color.isValid())
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    QPalette button = CmdExpand->palette();
    button.setColor(QPalette::Button, color);
    CmdExpand->setPalette(button);
}

void CTLesson::setJustTree(bool on)
{
    if (!on)
        return;
    m_justTree = true;
    TxtGroup->hide();
    CmdEdit->hide();
    CmdOption->hide();
    LstFlashCard->hide();
    CmdExpand->show();
    // The side panel starts closed.
    CmdExpand->setText(expandArrow(this, false));
    setFixedWidth(twipsToPixels(ClosedPanel));
    if (!isVisible())
        layoutControls();
}

void CTLesson::Load()
{
    SetPic();
    rebuildTree();
    if (QTreeWidgetItem *chosen = node(ChosenGroupId))
        selectNode(chosen);
    if (ChosenGroupId != 0 && !m_justTree)
        GroupStore::ListGroupFlashcards(LstFlashCard, ChosenGroupId, 0);
}

void CTLesson::rebuildTree()
{
    GroupStore::LoadGroupTree(TreGroup, 0, [this](qint64 id) { return iconOf(id); });
}

QIcon CTLesson::iconOf(qint64 groupId) const
{
    return m_icons.value(groupId);
}

void CTLesson::SetPic()
{
    Database::OpenDB();
    const int set = appState().LibraryId();
    const QList<GroupStore::Group> groups = GroupStore::groups(set);
    const QHash<qint64, GroupHistogram::Counters> counts = GroupHistogram::count(set, groups);
    // Only an icon whose counts changed is drawn again; all counters count, so a changed total
    // shows too.
    QHash<qint64, QIcon> redrawn;
    QHash<qint64, QIcon> icons;
    QHash<qint64, QImage> images;
    QHash<qint64, GroupHistogram::Counters> drawn;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const qint64 id = it.key();
        auto was = m_drawn.constFind(id);
        if (was != m_drawn.cend() && *was == it.value()) {
            icons.insert(id, m_icons.value(id));
            images.insert(id, m_iconImages.value(id));
        } else {
            const QImage image = GroupHistogram::draw(it.value(), m_rightToLeft);
            const QIcon icon(QPixmap::fromImage(image));
            icons.insert(id, icon);
            images.insert(id, image);
            redrawn.insert(id, icon);
        }
        drawn.insert(id, it.value());
    }
    m_icons = icons;
    m_iconImages = images;
    m_drawn = drawn;
    m_lastDraws = int(redrawn.size());
    if (redrawn.isEmpty())
        return;
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < TreGroup->topLevelItemCount(); ++i)
        pending << TreGroup->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        auto icon = redrawn.constFind(groupIdOf(item));
        if (icon != redrawn.cend())
            item->setIcon(0, *icon);
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
}

QImage CTLesson::iconImage(qint64 groupId) const
{
    return m_iconImages.value(groupId);
}

QTreeWidgetItem *CTLesson::node(qint64 groupId) const
{
    return GroupStore::node(TreGroup, groupId);
}

qint64 CTLesson::selectedGroupId() const
{
    return groupIdOf(TreGroup->currentItem());
}

QString CTLesson::fullPath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('\\'));
}

void CTLesson::selectNode(QTreeWidgetItem *node)
{
    // Selecting from the code is no click: it chooses nothing.
    const QSignalBlocker blocker(TreGroup);
    TreGroup->setCurrentItem(node);
}

void CTLesson::TreGroupNodeClick()
{
    QTreeWidgetItem *n = TreGroup->currentItem();
    if (!n)
        return;
    const qint64 id = groupIdOf(n);
    if (!m_justTree)
        GroupStore::ListGroupFlashcards(LstFlashCard, int(id), 0);
    TxtGroup->setText(fullPath(n));
    ChosenGroupId = int(id);
    m_lastKey = QStringLiteral("p%1").arg(id);
}

void CTLesson::MnuSelect_Click()
{
    if (m_editable)
        setEditable(false);
    const qint64 id = selectedGroupId();
    ChosenGroupId = id > 0 ? int(id) : 0;
    emit EventTo(0, QString());
    if (m_justTree && twips(width()) > 300)
        CmdExpand_Click();
}

void CTLesson::setEditable(bool on)
{
    m_editable = on;
    CmdEdit->setText(on ? designText(QStringLiteral("%9%"), QStringLiteral("&Done"))
                        : designText(QStringLiteral("%8%"), QStringLiteral("&Edit")));
    TreGroup->setEditTriggers(on ? QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers);
    if (on)
        return;
    QList<qint64> order;
    if (QTreeWidgetItem *root = node(0))
        preOrder(root, order);
    if (!order.isEmpty())
        GroupStore::WriteTreeOrder(order, 0);
}

void CTLesson::ShiftNode(bool down)
{
    const qint64 id = selectedGroupId();
    if (id <= 0)
        return;
    if (GroupStore::ShiftGroup(int(id), down, 0))
        Load();
}

void CTLesson::MnuNewGroup_Click()
{
    const int parent = int(qMax<qint64>(0, selectedGroupId()));
    m_selectAfterNaming = parent;
    const int id = GroupStore::NewGroup(designText(QStringLiteral("%138%"), QStringLiteral("New group")), parent, 0);
    SetPic();
    rebuildTree();
    if (QTreeWidgetItem *n = node(id)) {
        selectNode(n);
        TreGroup->editItem(n);
    }
}

void CTLesson::TreGroup_AfterLabelEdit(QTreeWidgetItem *node, const QString &text)
{
    const qint64 id = groupIdOf(node);
    if (m_editable && id > 0) {
        if (text.isEmpty()) {
            ShowMsgBox(GetLangText(QStringLiteral("%87%")), 0, QString());
        } else {
            GroupStore::RenameGroup(int(id), text);
            rebuildTree();
        }
    }
    afterLabelEditClosed();
}

void CTLesson::afterLabelEditClosed()
{
    if (m_selectAfterNaming < 0)
        return;
    if (QTreeWidgetItem *n = node(m_selectAfterNaming))
        selectNode(n);
    m_selectAfterNaming = -2;
}

bool CTLesson::canDeleteSelected() const
{
    const QTreeWidgetItem *n = TreGroup->currentItem();
    return n && groupIdOf(n) > 0 && n->childCount() == 0 && LstFlashCard->topLevelItemCount() == 0;
}

void CTLesson::MnuDeleteGroup_Click()
{
    if (!canDeleteSelected())
        return;
    const qint64 id = selectedGroupId();
    GroupStore::DeleteGroup(int(id));
    if (ChosenGroupId == id)
        ChosenGroupId = 0;
    rebuildTree();
}

bool CTLesson::canCutSelected() const
{
    return selectedGroupId() > 0;
}

void CTLesson::MnuMoveGroup_Click()
{
    if (!canCutSelected())
        return;
    m_cardClipboard.clear();
    m_groupClipboard = selectedGroupId();
}

bool CTLesson::refuseMove(qint64 groupId, qint64 targetId, const QString &messageKey)
{
    if (GroupStore::SetParentGroup(int(groupId), int(targetId)))
        return false;
    ShowMsgBox(GetLangText(messageKey), 0, QString());
    return true;
}

void CTLesson::MnuMoveGroupHere_Click()
{
    const qint64 target = selectedGroupId();
    if (m_groupClipboard <= 0 || !node(m_groupClipboard) || target < 0)
        return;
    if (refuseMove(m_groupClipboard, target, QStringLiteral("%218%")))
        return;
    m_groupClipboard = 0;
    rebuildTree();
}

void CTLesson::MnuMoveFlashCard_Click()
{
    m_groupClipboard = 0;
    QList<qint64> ids;
    for (int i = 0; i < LstFlashCard->topLevelItemCount(); ++i) {
        if (LstFlashCard->topLevelItem(i)->isSelected())
            ids << groupIdOf(LstFlashCard->topLevelItem(i));
    }
    m_cardClipboard = GroupStore::cardIdList(ids);
}

void CTLesson::MnuMoveFlashCardHere_Click()
{
    const qint64 target = selectedGroupId();
    if (m_cardClipboard.isEmpty() || target < 0)
        return;
    GroupStore::SetFlashcardsGroup(int(target), m_cardClipboard);
    TreGroupNodeClick();
    SetPic();
}

void CTLesson::LstFlashCard_MouseDown(QTreeWidgetItem *row)
{
    m_pressedNode.clear();
    if (row && !row->isSelected()) {
        m_draggedCards = GroupStore::cardIdList({groupIdOf(row)});
        return;
    }
    QList<qint64> ids;
    for (int i = 0; i < LstFlashCard->topLevelItemCount(); ++i) {
        if (LstFlashCard->topLevelItem(i)->isSelected())
            ids << groupIdOf(LstFlashCard->topLevelItem(i));
    }
    m_draggedCards = GroupStore::cardIdList(ids);
}

void CTLesson::TreGroup_MouseDown(QTreeWidgetItem *node)
{
    m_pressedNode = node ? QStringLiteral("p%1").arg(groupIdOf(node)) : QStringLiteral("0");
    m_draggedCards.clear();
}

void CTLesson::TreGroup_OLEDragDrop(QTreeWidgetItem *target)
{
    if (!target)
        return;
    const qint64 targetId = groupIdOf(target);
    // A drop that fails ends without a word.
    try {
        if (!m_draggedCards.isEmpty()) {
            GroupStore::SetFlashcardsGroup(int(targetId), m_draggedCards);
            TreGroupNodeClick();
            m_draggedCards.clear();
            SetPic();
            rebuildTree();
            return;
        }
        if (m_pressedNode.isEmpty())
            return;
        m_cardClipboard.clear();
        if (!m_pressedNode.startsWith(QLatin1Char('p')))
            return;
        const qint64 dragged = m_pressedNode.mid(1).toLongLong();
        if (dragged <= 0 || !node(dragged))
            return;
        if (refuseMove(dragged, targetId, QStringLiteral("%217%")))
            return;
        rebuildTree();
        m_pressedNode.clear();
    } catch (const DbError &) {
    }
}

void CTLesson::MnuRefresh_Click()
{
    SetPic();
    rebuildTree();
}

void CTLesson::MnuShowList_Click()
{
    QTreeWidgetItem *n = TreGroup->currentItem();
    if (!n || !groupHooks().showCardList)
        return;
    // The node and every node below it, by the tree itself.
    QList<qint64> groups{groupIdOf(n)};
    preOrder(n, groups);
    QVariantList params;
    for (qint64 id : groups)
        params << id;
    QSqlQuery q = Database::query(QStringLiteral("SELECT flashcardid FROM groupflashcard WHERE groupid IN (") +
                                      QString(QStringLiteral("?,")).repeated(params.size()).chopped(1) +
                                      QStringLiteral(") ORDER BY rowid"),
                                  params);
    QList<qint64> cards;
    while (q.next())
        cards << q.value(0).toLongLong();
    if (cards.isEmpty())
        return;
    groupHooks().showCardList(GroupStore::cardIdList(cards));
}

void CTLesson::MnuSortFlashcards_Click()
{
    GroupStore::SortFlashcardsNumber(0);
    TreGroupNodeClick(); // the list shows the new numbers
}

void CTLesson::CmdOption_Click()
{
    setEditable(false);
    updateMenus();
    execMenuBelow(MnuOption, CmdOption);
}

void CTLesson::CmdExpand_Click()
{
    if (twips(width()) > 300) {
        setFixedWidth(twipsToPixels(ClosedPanel));
        CmdExpand->setText(expandArrow(this, false));
        placeTwips(TreGroup, ClosedPanel, 0, twips(TreGroup->width()), twips(TreGroup->height()));
    } else {
        setFixedWidth(twipsToPixels(OpenPanel));
        CmdExpand->setText(expandArrow(this, true));
    }
    // A shown control has been laid out by the resize already.
    if (!isVisible())
        layoutControls();
}

void CTLesson::LstFlashCard_ColumnClick(int column)
{
    static const char *const keys[] = {"Title", "Box", "Number", "ID"};
    if (column < 0 || column > ColId)
        return;
    QTreeWidgetItem *header = LstFlashCard->headerItem();
    const QString text = header->text(column);
    Qt::SortOrder order;
    if (text.contains(QLatin1Char('<')))
        order = Qt::DescendingOrder;
    else if (text.contains(QLatin1Char('>')))
        order = Qt::AscendingOrder;
    else
        order = qstrcmp(keys[column], "Box") == 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
    LstFlashCard->sortItems(column, order);
    for (int c = 0; c < LstFlashCard->columnCount(); ++c) {
        QString t = header->text(c);
        t.remove(QLatin1Char('<'));
        t.remove(QLatin1Char('>'));
        if (c == column)
            t += order == Qt::DescendingOrder ? QLatin1Char('>') : QLatin1Char('<');
        header->setText(c, t);
    }
}

void CTLesson::updateMenus()
{
    MnuShowList->setVisible(m_justTree);
    MnuShowList->setEnabled(bool(groupHooks().showCardList));
    MnuMoveFlashCardHere->setEnabled(!m_cardClipboard.isEmpty());
    MnuMoveGroupHere->setEnabled(m_groupClipboard != 0);
    MnuDeleteGroup->setVisible(canDeleteSelected());
    MnuMoveGroup->setVisible(canCutSelected());
    MnuMoveFlashCard->setEnabled(LstFlashCard->topLevelItemCount() > 0);
    MnuMoveFlashCardHere2->setEnabled(!m_cardClipboard.isEmpty());
}

void CTLesson::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void CTLesson::layoutControls()
{
    const int w = twips(width());
    const int h = twips(height());
    if (w <= 500) {
        TreGroup->setVisible(!m_justTree);
        placeTwips(CmdExpand, -45, 0, ExpandWidth, h);
    } else if (m_justTree) {
        TreGroup->show();
        placeTwips(TreGroup, 0, 0, w - 120, h);
        placeTwips(CmdExpand, w - 180, 0, ExpandWidth, h);
    } else {
        TreGroup->show();
        const int half = (w - 360) / 2;
        const int listHeight = qMax(0, h - TxtGroupHeight - 360);
        // The buttons keep their places while the control has room for them; a narrower control
        // keeps them at its trailing edge and gives the path box what is left.
        const int optionLeft = std::min(OptionLeft, w - PathLeft - OptionWidth);
        const int editLeft = optionLeft - (OptionLeft - EditLeft);
        placeTwips(TxtGroup, PathLeft, 120,
                   std::clamp(editLeft - (EditLeft - PathLeft - PathWidth) - PathLeft, 0, PathWidth),
                   TxtGroupHeight);
        placeTwips(CmdEdit, editLeft, 120, EditWidth, 375);
        placeTwips(CmdOption, optionLeft, 120, OptionWidth, 375);
        // A right-to-left window mirrors these places: the list on the left, the tree on the right.
        placeTwips(TreGroup, 120, 600, half, listHeight);
        placeTwips(LstFlashCard, half + 240, 600, half, listHeight);
        LstFlashCard->setColumnWidth(ColBox, twipsToPixels(BoxColumn));
        LstFlashCard->setColumnWidth(ColNumber, twipsToPixels(NumberColumn));
        const int title = half - NumberColumn - BoxColumn - 400;
        LstFlashCard->setColumnWidth(ColTitle, twipsToPixels(title <= 1500 ? 1500 : title));
        placeTwips(CmdExpand, 0, 0, ExpandWidth, h);
    }
    emit Resize();
}

void CTLesson::startDrag(QWidget *source)
{
    auto *drag = new QDrag(source);
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(DragFormat), QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool CTLesson::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == LstFlashCard->viewport()) {
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_pressPos = mouse->position().toPoint();
            LstFlashCard_MouseDown(LstFlashCard->itemAt(m_pressPos));
        } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_editable &&
                   !m_draggedCards.isEmpty() &&
                   (mouse->position().toPoint() - m_pressPos).manhattanLength() >=
                       QApplication::startDragDistance()) {
            startDrag(LstFlashCard);
            return true;
        }
        return false;
    }
    if (watched == TreGroup->viewport()) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                m_pressPos = mouse->position().toPoint();
                TreGroup_MouseDown(TreGroup->itemAt(m_pressPos));
            } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_editable &&
                       m_pressedNode.startsWith(QLatin1Char('p')) && m_pressedNode != QLatin1String("p0") &&
                       (mouse->position().toPoint() - m_pressPos).manhattanLength() >=
                           QApplication::startDragDistance()) {
                startDrag(TreGroup);
                return true;
            }
            return false;
        }
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (m_editable && drag->mimeData()->hasFormat(QLatin1String(DragFormat)))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (m_editable && drop->mimeData()->hasFormat(QLatin1String(DragFormat))) {
                drop->acceptProposedAction();
                // The move may ask: once the drop is over, on the group found again by its id.
                if (const QTreeWidgetItem *target = TreGroup->itemAt(drop->position().toPoint())) {
                    const qint64 id = groupIdOf(target);
                    AfterDrop::run(this, [this, id] { TreGroup_OLEDragDrop(node(id)); });
                }
            }
            return true;
        }
        return false;
    }
    if (watched == TreGroup && m_editable) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            QTreeWidgetItem *n = TreGroup->currentItem();
            switch (key->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                guarded([&] { ShiftNode(key->key() == Qt::Key_PageDown); });
                return true;
            case Qt::Key_F2:
                if (groupIdOf(n) > 0)
                    TreGroup->editItem(n);
                return true;
            case Qt::Key_Delete:
                if (groupIdOf(n) > 0)
                    guarded([this] { MnuDeleteGroup_Click(); });
                return true;
            default:
                break;
            }
        } else if (type == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
            guarded([this] { MnuNewGroup_Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
