#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ImageList;
class QKeyEvent;

// The ribbon kit: a strip of tabs above a band that shows the categories of the current tab, each
// holding large buttons with a picture and a caption. It raises TabClick, CatClick and
// ButtonClick, and switches between the tab strip alone and the whole band (Expanded). Under a
// right-to-left layout direction it lies mirrored.
//
// The kit draws from the colours and pictures it is given (setColors, setPicture); where a
// picture is missing it draws a plain stand-in in those colours. Captions and tooltips are kept
// as given; a caption shows "&&" as "&" and drops a lone "&".
class ACPRibbon : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Theme READ Theme WRITE setTheme)
    Q_PROPERTY(bool Expanded READ Expanded WRITE setExpanded)
    Q_PROPERTY(bool ButtonCenter READ ButtonCenter WRITE setButtonCenter)

public:
    // The pictures of a theme by picture id; each framed element comes in a left end, a centre
    // stretched to the width, and a right end.
    enum Picture {
        Barra2 = 101, // band of the expanded ribbon; its height less 26 is the expanded height
        BarraLeft = 102,
        BarraRight = 103,
        Cat_Dlg = 118, // dialog launcher: normal, pressed, under the mouse
        Cat_Dlg_on = 119,
        Cat_Dlg_over = 120,
        Cat_Left_off = 121, // category frame
        Cat_Center_off = 122,
        Cat_Right_off = 123,
        Cat_Left_on = 124, // category frame under the mouse
        Cat_Center_on = 125,
        Cat_Right_on = 126,
        Tab_left = 127, // current tab
        Tab_center = 128,
        Tab_right = 129,
        Tab_left_over = 130, // tab under the mouse
        Tab_center_over = 131,
        Tab_right_over = 132,
        Glip_off = 133, // drop-down mark
        Glip_on = 134,
        Button_left_over = 135, // button held down
        Button_center_over = 136,
        Button_right_over = 137,
        Button_left = 138, // button under the mouse
        Button_center = 139,
        Button_right = 140,
    };
    // The picture ids in the order a theme loads them.
    static QList<int> pictureIds();

    struct Colors
    {
        QColor categoryCaption;
        QColor tabCaption; // tabs other than the current one
        QColor currentTabCaption;
        QColor buttonCaption;
        QColor back;
        QColor fore;
    };

    // What the program adds to the kit, filled once by the program: the picture number of a
    // button id in a state (0 normal, 1 pressed; the image list key is "I" and the number), the
    // texts in the interface language, and the colours and pictures of a theme 0..2.
    struct ProgramCode
    {
        std::function<int(const QString &id, int state)> ribbonIcon;
        std::function<void(ACPRibbon &ribbon)> setLang;
        std::function<void(ACPRibbon &ribbon, int theme)> applyTheme;
    };
    static void setProgramCode(const ProgramCode &code);

    static constexpr int MaxTabs = 31;
    static constexpr int MaxCats = 31;
    static constexpr int MaxButtons = 91;
    static constexpr int CollapsedHeight = 24;
    static constexpr int DefaultExpandedHeight = 118; // without a band picture

    explicit ACPRibbon(QWidget *parent = nullptr);
    ~ACPRibbon() override;

    // The pictures the buttons show; the list is not owned and must outlive the ribbon.
    void setImageList(const ImageList *list);
    const ImageList *imageList() const { return m_imageList; }

    // 0..2; any other value is taken as 0. Setting it runs the program's theme code.
    int Theme() const { return m_theme; }
    void setTheme(int theme);

    // True shows the categories of the current tab, false the tab strip alone. Every set resizes
    // the ribbon and raises Resize.
    bool Expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    int expandedHeight() const;

    // True centres the buttons of a category wider than its buttons.
    bool ButtonCenter() const { return m_buttonCenter; }
    void setButtonCenter(bool centre);

    void setColors(const Colors &colors);
    Colors colors() const { return m_colors; }
    void setPicture(int pictureId, const QImage &picture);
    QImage picture(int pictureId) const { return m_pictures.value(pictureId); }

    // Appends a tab; the first one appended becomes current. A CR LF pair in the caption becomes
    // one blank.
    Q_INVOKABLE void AddTab(const QString &zID, const QString &zCaption);
    // Appends a category to the tab zTab; zDlgButton shows a dialog launcher that raises CatClick.
    Q_INVOKABLE void AddCat(const QString &zID, const QString &zTab, const QString &zCaption,
                            bool zDlgButton = false);
    // Appends a button to the category zSubCat. zPicture is not used: the picture is "I" and the
    // program's number for zID in state 0. The tooltip is zToolTip, or the caption when that is
    // empty, each CR LF pair as one blank; zMore draws a drop-down mark.
    Q_INVOKABLE void AddButton(const QString &zID, const QString &zSubCat, const QString &zCaption,
                               const QString &zPicture = QString(), bool zMore = false,
                               const QString &zToolTip = QString());
    // The button zID takes zCaption unless it is empty, and unless modePicture is -1 the picture
    // of that state. An id the ribbon lacks changes nothing.
    Q_INVOKABLE void EditButton(const QString &zID, const QString &zCaption = QString(),
                                int modePicture = -1);
    // Lays out and draws everything again.
    Q_INVOKABLE void Refresh();
    // Puts the texts in the interface language (the program's code).
    Q_INVOKABLE void SetLang();

    // Captions and tooltips by position in the order appended; "" past the end, and a set past
    // the end changes nothing.
    Q_INVOKABLE QString GetTabC(int index) const;
    Q_INVOKABLE void SetTabC(int index, const QString &caption);
    Q_INVOKABLE QString GetCatC(int index) const;
    Q_INVOKABLE void SetcatC(int index, const QString &caption);
    Q_INVOKABLE QString GetButC(int index) const;
    Q_INVOKABLE void SetButC(int index, const QString &caption);
    Q_INVOKABLE QString GetButT(int index) const;
    Q_INVOKABLE void SetButT(int index, const QString &toolTip);
    Q_INVOKABLE void TabsUpdate();

    // What the ribbon holds, in the order appended.
    QString currentTab() const;
    void setCurrentTab(const QString &id);
    QStringList tabIds() const;
    QStringList catIds(const QString &tabId = QString()) const; // every category, or a tab's
    QStringList buttonIds(const QString &catId = QString()) const;
    QString buttonCategory(const QString &id) const;
    QString buttonCaption(const QString &id) const;
    QString buttonToolTip(const QString &id) const;
    QString buttonPictureKey(const QString &id) const; // "" when the program gave no number
    bool buttonMore(const QString &id) const;
    // A disabled button shows greyed, keeps its tooltip and raises no ButtonClick.
    void setButtonEnabled(const QString &id, bool enabled);
    bool buttonEnabled(const QString &id) const;
    void setButtonToolTip(const QString &id, const QString &toolTip);
    // Where an element lies on the widget now; empty when it is not shown.
    QRect tabRect(const QString &id) const;
    QRect catRect(const QString &id) const;
    QRect buttonRect(const QString &id) const;
    // What a click on a tab or a button does, for a press without the mouse (a screen reader's).
    // A disabled button, and one of a tab not shown, does nothing.
    void pressTab(const QString &id);
    void pressButton(const QString &id);
    // The buttons shown, in the order they are drawn from the leading edge.
    QStringList shownButtonIds() const;
    // A short name in words for a tab drawn as a symbol (the collapse tab), for screen readers.
    void setTabName(const QString &id, const QString &name);
    QString tabName(const QString &id) const;

    // The keyboard's road into the ribbon, as desktop ribbons have it: F10 or a lone Alt enters
    // at the open tab, the arrow keys move along the tabs and down to the tab's buttons, Enter or
    // Space presses, Esc (or F10 or Alt again) leaves to the control that had the focus.
    void enterKeyboard();
    // Enters at the tab or shown button drawn at part (a rect of tabRect or buttonRect), else at
    // the open tab.
    void enterKeyboardAt(const QRect &part);
    void leaveKeyboard();
    void toggleKeyboard() { hasFocus() ? leaveKeyboard() : enterKeyboard(); }
    // Whether a key is one of the ribbon's way in (F10, Alt): a control that takes every key
    // leaves these to the ribbon.
    static bool isKeyboardKey(const QKeyEvent *key);
    // The tab (true) or button the keyboard is on, while the ribbon has the focus.
    bool keyboardOnTab() const;
    QString keyboardItem() const;
    // Its place on the keyboard's road (the tabs, then the buttons shown); -1 for none.
    int keyboardIndex() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void TabClick(const QString &id, const QString &caption);
    void CatClick(const QString &id, const QString &caption);
    void ButtonClick(const QString &id, const QString &caption);
    // The height changed (expanded or collapsed): the host lays itself out again.
    void Resize();
    // Text was dropped onto the ribbon; said once the drop is over.
    void TextDropped(const QString &text);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Tab
    {
        QString id;
        QString caption;
        QString name;       // spoken, where the caption is a symbol
        mutable QRect rect; // laid out left to right; mirrored when drawn right to left
    };
    struct Cat
    {
        QString id;
        QString tab;
        QString caption;
        bool dialogButton = false;
        mutable QRect rect;
        mutable QRect dialogRect;
    };
    struct Button
    {
        QString id;
        QString cat;
        QString caption;
        QString pictureKey;
        bool more = false;
        bool enabled = true;
        QString toolTip;
        mutable QRect rect;
        mutable QStringList lines; // the caption as shown
    };
    enum class Part { None, Tab, Cat, Dialog, Button };
    struct Hit
    {
        Part part = Part::None;
        int index = -1;
        bool operator==(const Hit &) const = default;
    };

    void layout() const;
    void ensureLayout() const;
    void invalidate();
    QRect visual(const QRect &logical) const;
    Hit hitAt(const QPoint &pos) const;
    int buttonIndex(const QString &id) const;
    QString pictureKeyFor(const QString &id, int state) const;
    QStringList captionLines(const QString &caption) const;
    void setHover(const Hit &hit);

    void drawSlices(class QPainter &p, const QRect &r, int left, int centre, int right) const;
    void drawBand(QPainter &p, const QRect &r) const;
    void drawTab(QPainter &p, int index) const;
    void drawCat(QPainter &p, int index) const;
    void drawButton(QPainter &p, int index) const;
    void drawGlyph(QPainter &p, const QRect &r, bool hot) const;
    void drawKeyboardFrame(QPainter &p) const;

    const ImageList *m_imageList = nullptr;
    int m_theme = 0;
    bool m_expanded = true;
    bool m_buttonCenter = true;
    Colors m_colors;
    QHash<int, QImage> m_pictures;

    QList<Tab> m_tabs;
    QList<Cat> m_cats;
    QList<Button> m_buttons;
    int m_currentTab = -1;

    mutable bool m_layoutValid = false;
    Hit m_hover;
    Hit m_pressed;

    void moveKeyboard(int index);
    int keyboardCount() const;
    int m_keyIndex = -1;           // into the tabs, then shownButtonIds()
    QPointer<QWidget> m_keyReturn; // where Esc takes the focus back to
    bool m_altAlone = false;       // Alt went down with no other key yet
};
