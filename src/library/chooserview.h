#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class PicturesAside;
class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

// The frame the user view and the set view share: a title and a hint beside the picture of the
// item chosen, a panel holding the list of items to choose from with a column of commands beside
// it, and two buttons below the panel (the one that opens the item chosen, under the column, and
// one at the leading edge). The digits 1 to 9 on the list open the item of that number, Enter the
// item chosen. A command that fails tells the user instead of ending the program.
class ChooserView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole;

    // The in-place rename of the item at row; an empty name is refused.
    virtual void ListUsers_AfterLabelEdit(int row, const QString &text) = 0;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *PicUser = nullptr;
    QWidget *Picture1 = nullptr;
    QListWidget *ListUsers = nullptr;

    // The id of the current item, 0 when there is none. A question (a message, an input box, a
    // dialog, a menu) runs a nested event loop in which the list can be rebuilt and its items
    // deleted: a command keeps this id across a question, never an item, and looks the item up
    // again afterwards (itemOf).
    int currentId() const;
    QListWidgetItem *itemOf(int id) const;

    // Gives an item its name: shown as the list has room for (shown), kept whole for the rename,
    // the tooltip and screen readers.
    static void nameItem(QListWidgetItem *item, const QString &whole, const QString &shown);
    // Shows a picture beside the list, named after the item with that id (the user's picture
    // while there is none).
    void showPicture(const QPixmap &picture, int id);

    // The users' and sets' pictures as the lists show them, kept at the list's size for as long as
    // the program runs: a list filled again reads none of them again. A metafile is drawn aside;
    // the list shows the built-in picture in its place until pictureDrawn.
    static PicturesAside *listedPictures();

protected:
    // How the list shows its items: their pictures' side, the grid they stand in, and whether
    // every item takes the same room.
    struct ListLook
    {
        int iconSide = 0;
        QSize grid;
        bool uniformItems = false;
        const char *nameKey = nullptr; // the interface text naming an item's name being edited
    };
    ChooserView(const QString &name, const QString &title, const ListLook &look, QWidget *parent);

    // Where the parts that differ go, in twips as designed.
    struct Design
    {
        double hintTop = 0;     // the hint's top; it reaches down to the panel
        double columnWidth = 0; // the commands beside the list, and the open button under them
        struct Slot
        {
            QWidget *widget = nullptr;
            double top = 0;
            double height = 0;
        };
        QList<Slot> column;
        QPushButton *open = nullptr;   // below the panel, under the column
        QPushButton *corner = nullptr; // below the panel, at the leading edge
    };
    void setDesign(const Design &design) { m_design = design; }
    // Lays the view out at its size; a right-to-left view mirrors the design.
    virtual void layoutView();

    // The item the digits or Enter chose, or the one chosen otherwise: opened.
    virtual void openChosen() = 0;
    // A key on the list that the view handles itself; true when it took it.
    virtual bool listKey(QKeyEvent *key);
    // A picture of listedPictures() was drawn: the items that waited for it show it.
    virtual void pictureDrawn() {}

    // A command button of the view, with its tooltip; Enter on the list never presses it.
    static QPushButton *commandButton(QWidget *parent, const char *name, const QString &caption,
                                      const QString &toolTip);
    static void guarded(const std::function<void()> &command);
    // A button's menu opens under the button, flush with its leading edge.
    static void popupBelow(QMenu *menu, QWidget *button);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Design m_design;
};
