#include "chooserview.h"

#include "nameeditdelegate.h"
#include "picturepicker.h"

#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/pictures/picturesaside.h"
#include "platform/widgets/windowutils.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {
constexpr int PanelTopPixels = 104;
constexpr double ChooserButtonHeight = 420;
constexpr double CornerWidth = 1935;
// A listed picture is no larger than the list shows it: some thousands of them fit.
constexpr int MaxListedPictures = 4096;
constexpr qint64 MaxListedBytes = 64 * 1024 * 1024;
// Each drawing may hold some hundred megabytes at its peak.
constexpr int MaxListedDrawings = 2;
} // namespace

ChooserView::ChooserView(const QString &name, const QString &title, const ListLook &look, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(191, 215, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(title, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(12));
    Label1->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192);"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahomaFont(9.75));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PicUser = new QLabel(this);
    PicUser->setObjectName(QStringLiteral("PicUser"));
    PicUser->setFixedSize(PicturePicker::Side, PicturePicker::Side);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    ListUsers = new QListWidget(Picture1);
    ListUsers->setObjectName(QStringLiteral("ListUsers"));
    ListUsers->setViewMode(QListView::IconMode);
    ListUsers->setIconSize(QSize(look.iconSide, look.iconSide));
    ListUsers->setGridSize(look.grid);
    ListUsers->setMovement(QListView::Static);
    ListUsers->setResizeMode(QListView::Adjust);
    ListUsers->setWordWrap(true);
    ListUsers->setUniformItemSizes(look.uniformItems);
    ListUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListUsers->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ListUsers->setFont(tahomaFont(9.75));
    ListUsers->setItemDelegate(new NameEditDelegate(
        look.nameKey,
        [this](const QModelIndex &index, const QString &text) {
            ListUsers_AfterLabelEdit(index.row(), text);
        },
        ListUsers));
    ListUsers->installEventFilter(this);
    // The keys of the list (the digits, Home, F2) work as soon as the view is on show.
    ListUsers->setFocus();
    connect(listedPictures(), &PicturesAside::drawn, this, [this] { pictureDrawn(); });
}

PicturesAside *ChooserView::listedPictures()
{
    // Goes with the application, whose event loop hands it the drawings.
    static QPointer<PicturesAside> pictures;
    if (!pictures) {
        const QSize side(PicturePicker::Side, PicturePicker::Side);
        pictures = new PicturesAside({MaxListedPictures, MaxListedBytes, MaxListedDrawings, side},
                                     QCoreApplication::instance());
    }
    return pictures;
}

QPushButton *ChooserView::commandButton(QWidget *parent, const char *name, const QString &caption,
                                        const QString &toolTip)
{
    QPushButton *b = kitButton(parent, QLatin1String(name), caption);
    b->setToolTip(toolTip);
    b->setAutoDefault(false);
    return b;
}

void ChooserView::nameItem(QListWidgetItem *item, const QString &whole, const QString &shown)
{
    item->setText(shown);
    item->setData(NameEditDelegate::FullNameRole, whole);
    item->setData(Qt::AccessibleTextRole, whole);
    item->setToolTip(whole);
}

void ChooserView::showPicture(const QPixmap &picture, int id)
{
    PicUser->setPixmap(picture);
    const QListWidgetItem *item = itemOf(id);
    PicUser->setAccessibleName(item ? GetLangText(QStringLiteral("pictureof"))
                                          .arg(item->data(NameEditDelegate::FullNameRole).toString())
                                    : GetLangText(QStringLiteral("userpicture")));
}

int ChooserView::currentId() const
{
    const QListWidgetItem *item = ListUsers->currentItem();
    return item ? item->data(IdRole).toInt() : 0;
}

QListWidgetItem *ChooserView::itemOf(int id) const
{
    for (int row = 0; row < ListUsers->count(); ++row) {
        if (ListUsers->item(row)->data(IdRole).toInt() == id)
            return ListUsers->item(row);
    }
    return nullptr;
}

void ChooserView::guarded(const std::function<void()> &command)
{
    // A failing statement ends the command; the user hears of it instead of losing the program.
    try {
        command();
    } catch (const std::exception &e) {
        ShowMsgBox(QString::fromUtf8(e.what()), 16);
    }
}

void ChooserView::popupBelow(QMenu *menu, QWidget *button)
{
    execMenuBelow(menu, button);
}

bool ChooserView::listKey(QKeyEvent *)
{
    return false;
}

bool ChooserView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListUsers && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (listKey(key))
            return true;
        // Enter that confirms a name edited in place passes on to the list: it opens nothing.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !ListUsers->indexWidget(ListUsers->currentIndex())) {
            guarded([this] { openChosen(); });
            return true;
        }
        const QString text = key->text();
        if (text.size() == 1 && text.at(0) >= QLatin1Char('1') && text.at(0) <= QLatin1Char('9')) {
            const int n = text.at(0).unicode() - '0';
            if (n <= ListUsers->count()) {
                ListUsers->setCurrentRow(n - 1);
                guarded([this] { openChosen(); });
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChooserView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutView();
}

void ChooserView::layoutView()
{
    // Lengths in twips, as designed; a right-to-left view mirrors them.
    const double w = std::max(6000, width() * 15);
    const double h = std::max(5000, height() * 15);
    const double panelTop = PanelTopPixels * 15;
    const double picture = PicturePicker::Side * 15;
    placeTwips(PicUser, w - picture - 120, 120, picture, picture);
    const double labelWidth = w - picture - 400;
    placeTwips(Label1, 120, 120, labelWidth, 405);
    placeTwips(Label2, 120, m_design.hintTop, labelWidth, panelTop - m_design.hintTop);
    const double panelHeight = h - panelTop - 240 - ChooserButtonHeight;
    placeTwips(Picture1, 0, panelTop, w, panelHeight);
    const double left = w - m_design.columnWidth - 120;
    for (const Design::Slot &slot : std::as_const(m_design.column))
        placeTwips(slot.widget, left, slot.top, m_design.columnWidth, slot.height);
    placeTwips(ListUsers, 120, 120, left - 240, panelHeight - 240);
    const double bottom = panelTop + panelHeight + 120;
    if (m_design.open)
        placeTwips(m_design.open, left, bottom, m_design.columnWidth, ChooserButtonHeight);
    if (m_design.corner)
        placeTwips(m_design.corner, 120, bottom, CornerWidth, ChooserButtonHeight);
}
