#include "acpribbon.h"

#include "imagelist.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace {
// Geometry of the strip and the band, in pixels.
constexpr int TabTop = 2;
constexpr int TabGap = 2;
constexpr int TabPadding = 12;
constexpr int CloseTabWidth = 26;
constexpr int FirstTabLeft = 4;
constexpr int CatMargin = 3; // above and below the categories inside the band
constexpr int CatGap = 3;
constexpr int CatPadding = 4; // between a category's frame and its buttons
constexpr int CaptionStrip = 18;
constexpr int ButtonGap = 1;
constexpr int ButtonMinWidth = 44;
constexpr int ButtonPadding = 12;
constexpr int IconSize = 32;
constexpr int IconTop = 5;
constexpr int LineBreakWidth = 60; // a caption wider than this goes on two lines when it can
constexpr int GlyphWidth = 7;
constexpr int GlyphHeight = 4;
constexpr int DialogGlyphSize = 14;
constexpr int BandPictureExcess = 26;

const QString CloseTabCaption = QStringLiteral("^");

ACPRibbon::ProgramCode &programCode()
{
    static ACPRibbon::ProgramCode code;
    return code;
}

QString oneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

// "&&" shows as "&"; a lone "&" marks an access key, which the ribbon has none of.
QString shownText(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out.append(c);
                ++i;
            }
            continue;
        }
        out.append(c);
    }
    return out;
}
} // namespace

QList<int> ACPRibbon::pictureIds()
{
    QList<int> ids{Barra2, BarraLeft, BarraRight};
    for (int id = Cat_Dlg; id <= Button_right; ++id)
        ids.append(id);
    return ids;
}

void ACPRibbon::setProgramCode(const ProgramCode &code)
{
    programCode() = code;
}

ACPRibbon::ACPRibbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ACPRibbon1"));
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    const QPalette pal = palette();
    m_colors = {pal.color(QPalette::WindowText), pal.color(QPalette::WindowText),
                pal.color(QPalette::WindowText), pal.color(QPalette::ButtonText),
                pal.color(QPalette::Window),     pal.color(QPalette::WindowText)};
    setFixedHeight(expandedHeight());
    // F10 and a lone Alt reach the ribbon from any control of its window.
    qApp->installEventFilter(this);
}

ACPRibbon::~ACPRibbon() = default;

void ACPRibbon::setImageList(const ImageList *list)
{
    m_imageList = list;
    update();
}

void ACPRibbon::setTheme(int theme)
{
    m_theme = theme < 0 || theme > 2 ? 0 : theme;
    if (programCode().applyTheme)
        programCode().applyTheme(*this, m_theme);
    // The band picture sets the expanded height.
    if (m_expanded && height() != expandedHeight()) {
        setFixedHeight(expandedHeight());
        emit Resize();
    }
    invalidate();
}

void ACPRibbon::setExpanded(bool expanded)
{
    m_expanded = expanded;
    setFixedHeight(expanded ? expandedHeight() : CollapsedHeight);
    setHover({});
    invalidate();
    emit Resize();
}

int ACPRibbon::expandedHeight() const
{
    const QImage band = picture(Barra2);
    if (band.isNull())
        return DefaultExpandedHeight;
    return std::max(CollapsedHeight + 2 * CatMargin + CaptionStrip + IconSize,
                    int(band.height()) - BandPictureExcess);
}

void ACPRibbon::setButtonCenter(bool centre)
{
    m_buttonCenter = centre;
    invalidate();
}

void ACPRibbon::setColors(const Colors &colors)
{
    m_colors = colors;
    update();
}

void ACPRibbon::setPicture(int pictureId, const QImage &picture)
{
    if (picture.isNull())
        m_pictures.remove(pictureId);
    else
        m_pictures.insert(pictureId, picture);
    update();
}

void ACPRibbon::AddTab(const QString &zID, const QString &zCaption)
{
    if (m_tabs.size() >= MaxTabs)
        return;
    m_tabs.append({zID, oneLine(zCaption), {}, {}});
    if (m_currentTab < 0)
        m_currentTab = 0;
    invalidate();
}

void ACPRibbon::AddCat(const QString &zID, const QString &zTab, const QString &zCaption, bool zDlgButton)
{
    if (m_cats.size() >= MaxCats)
        return;
    Cat c;
    c.id = zID;
    c.tab = zTab;
    c.caption = zCaption;
    c.dialogButton = zDlgButton;
    m_cats.append(c);
    invalidate();
}

void ACPRibbon::AddButton(const QString &zID, const QString &zSubCat, const QString &zCaption,
                          const QString &zPicture, bool zMore, const QString &zToolTip)
{
    Q_UNUSED(zPicture)
    if (m_buttons.size() >= MaxButtons)
        return;
    Button b;
    b.id = zID;
    b.cat = zSubCat;
    b.caption = zCaption;
    b.pictureKey = pictureKeyFor(zID, 0);
    b.more = zMore;
    b.toolTip = oneLine(zToolTip.isEmpty() ? zCaption : zToolTip);
    m_buttons.append(b);
    invalidate();
}

void ACPRibbon::EditButton(const QString &zID, const QString &zCaption, int modePicture)
{
    bool changed = false;
    for (Button &b : m_buttons) {
        if (b.id != zID)
            continue;
        if (!zCaption.isEmpty())
            b.caption = zCaption;
        if (modePicture != -1)
            b.pictureKey = pictureKeyFor(zID, modePicture);
        changed = true;
    }
    if (changed)
        invalidate();
}

void ACPRibbon::Refresh()
{
    invalidate();
    layout();
    repaint();
}

void ACPRibbon::SetLang()
{
    if (programCode().setLang)
        programCode().setLang(*this);
    invalidate();
}

QString ACPRibbon::GetTabC(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).caption : QString();
}

void ACPRibbon::SetTabC(int index, const QString &caption)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs[index].caption = caption;
}

QString ACPRibbon::GetCatC(int index) const
{
    return index >= 0 && index < m_cats.size() ? m_cats.at(index).caption : QString();
}

void ACPRibbon::SetcatC(int index, const QString &caption)
{
    if (index < 0 || index >= m_cats.size())
        return;
    m_cats[index].caption = caption;
    invalidate();
}

QString ACPRibbon::GetButC(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).caption : QString();
}

void ACPRibbon::SetButC(int index, const QString &caption)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_buttons[index].caption = caption;
    invalidate();
}

QString ACPRibbon::GetButT(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).toolTip : QString();
}

void ACPRibbon::SetButT(int index, const QString &toolTip)
{
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index].toolTip = toolTip;
}

void ACPRibbon::TabsUpdate()
{
    invalidate();
}

QString ACPRibbon::currentTab() const
{
    return m_currentTab >= 0 ? m_tabs.at(m_currentTab).id : QString();
}

void ACPRibbon::setCurrentTab(const QString &id)
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).id == id) {
            m_currentTab = int(i);
            invalidate();
            return;
        }
    }
}

QStringList ACPRibbon::tabIds() const
{
    QStringList ids;
    for (const Tab &t : m_tabs)
        ids.append(t.id);
    return ids;
}

QStringList ACPRibbon::catIds(const QString &tabId) const
{
    QStringList ids;
    for (const Cat &c : m_cats) {
        if (tabId.isEmpty() || c.tab == tabId)
            ids.append(c.id);
    }
    return ids;
}

QStringList ACPRibbon::buttonIds(const QString &catId) const
{
    QStringList ids;
    for (const Button &b : m_buttons) {
        if (catId.isEmpty() || b.cat == catId)
            ids.append(b.id);
    }
    return ids;
}

int ACPRibbon::buttonIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).id == id)
            return int(i);
    }
    return -1;
}

QString ACPRibbon::buttonCategory(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).cat;
}

QString ACPRibbon::buttonCaption(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).caption;
}

QString ACPRibbon::buttonToolTip(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).toolTip;
}

QString ACPRibbon::buttonPictureKey(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).pictureKey;
}

bool ACPRibbon::buttonMore(const QString &id) const
{
    const int i = buttonIndex(id);
    return i >= 0 && m_buttons.at(i).more;
}

void ACPRibbon::setButtonEnabled(const QString &id, bool enabled)
{
    const int i = buttonIndex(id);
    if (i < 0 || m_buttons.at(i).enabled == enabled)
        return;
    m_buttons[i].enabled = enabled;
    if (!enabled && m_pressed == Hit{Part::Button, i})
        m_pressed = {};
    update();
}

bool ACPRibbon::buttonEnabled(const QString &id) const
{
    const int i = buttonIndex(id);
    return i >= 0 && m_buttons.at(i).enabled;
}

void ACPRibbon::setButtonToolTip(const QString &id, const QString &toolTip)
{
    const int i = buttonIndex(id);
    if (i >= 0)
        m_buttons[i].toolTip = toolTip;
}

QRect ACPRibbon::tabRect(const QString &id) const
{
    ensureLayout();
    for (const Tab &t : m_tabs) {
        if (t.id == id)
            return visual(t.rect);
    }
    return {};
}

QRect ACPRibbon::catRect(const QString &id) const
{
    ensureLayout();
    for (const Cat &c : m_cats) {
        if (c.id == id)
            return visual(c.rect);
    }
    return {};
}

QRect ACPRibbon::buttonRect(const QString &id) const
{
    ensureLayout();
    const int i = buttonIndex(id);
    return i < 0 ? QRect() : visual(m_buttons.at(i).rect);
}

QSize ACPRibbon::sizeHint() const
{
    return {640, m_expanded ? expandedHeight() : CollapsedHeight};
}

QString ACPRibbon::pictureKeyFor(const QString &id, int state) const
{
    if (!programCode().ribbonIcon)
        return QString();
    return QStringLiteral("I") + QString::number(programCode().ribbonIcon(id, state));
}

QStringList ACPRibbon::captionLines(const QString &caption) const
{
    QString text = shownText(caption);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        return {text.left(nl), text.mid(nl + 1).replace(QLatin1Char('\n'), QLatin1Char(' '))};
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(text) <= LineBreakWidth || !text.contains(QLatin1Char(' ')))
        return {text};
    // Break at the blank that gives the narrower wider line.
    qsizetype best = -1;
    int bestWidth = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const int w = std::max(fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    return {text.left(best), text.mid(best + 1)};
}

void ACPRibbon::invalidate()
{
    m_layoutValid = false;
    update();
    // The tabs and the buttons shown are what a screen reader finds in the ribbon.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void ACPRibbon::ensureLayout() const
{
    if (!m_layoutValid)
        layout();
}

// Everything is laid out left to right; visual() mirrors it for a right-to-left direction.
void ACPRibbon::layout() const
{
    const QFontMetrics fm(font());
    int x = FirstTabLeft;
    for (const Tab &t : m_tabs) {
        const int w = t.caption == CloseTabCaption
                          ? CloseTabWidth
                          : fm.horizontalAdvance(shownText(t.caption)) + 2 * TabPadding;
        t.rect = QRect(x, TabTop, w, CollapsedHeight - TabTop);
        x += w + TabGap;
    }

    for (const Cat &c : m_cats) {
        c.rect = QRect();
        c.dialogRect = QRect();
    }
    for (const Button &b : m_buttons) {
        b.rect = QRect();
        b.lines = captionLines(b.caption);
    }
    m_layoutValid = true;
    if (!m_expanded || m_currentTab < 0)
        return;

    const QString tab = m_tabs.at(m_currentTab).id;
    const int catTop = CollapsedHeight + CatMargin;
    const int catHeight = expandedHeight() - CollapsedHeight - 2 * CatMargin;
    const int buttonTop = catTop + 2;
    const int buttonHeight = catHeight - CaptionStrip - 4;
    x = FirstTabLeft;
    for (const Cat &c : m_cats) {
        if (c.tab != tab)
            continue;
        QList<const Button *> members;
        QList<int> widths;
        int inner = 0;
        for (const Button &b : m_buttons) {
            if (b.cat != c.id)
                continue;
            int w = ButtonMinWidth;
            for (const QString &line : std::as_const(b.lines))
                w = std::max(w, fm.horizontalAdvance(line) + ButtonPadding);
            if (b.more && b.lines.size() > 1)
                w = std::max(w, fm.horizontalAdvance(b.lines.last()) + 3 + GlyphWidth + ButtonPadding);
            members.append(&b);
            widths.append(w);
            inner += w + (members.size() > 1 ? ButtonGap : 0);
        }
        const int captionWidth = fm.horizontalAdvance(shownText(c.caption)) + 2 * TabPadding +
                                 (c.dialogButton ? DialogGlyphSize + 4 : 0);
        const int width = std::max(inner + 2 * CatPadding, captionWidth);
        c.rect = QRect(x, catTop, width, catHeight);
        if (c.dialogButton) {
            c.dialogRect = QRect(c.rect.right() - DialogGlyphSize - 2,
                                 c.rect.bottom() - (CaptionStrip + DialogGlyphSize) / 2 + 1, DialogGlyphSize,
                                 DialogGlyphSize);
        }
        int bx = x + CatPadding;
        if (m_buttonCenter)
            bx = x + (width - inner) / 2;
        for (qsizetype i = 0; i < members.size(); ++i) {
            members.at(i)->rect = QRect(bx, buttonTop, widths.at(i), buttonHeight);
            bx += widths.at(i) + ButtonGap;
        }
        x += width + CatGap;
    }
}

QRect ACPRibbon::visual(const QRect &logical) const
{
    if (logical.isNull() || !isRightToLeft())
        return logical;
    return QRect(width() - logical.x() - logical.width(), logical.y(), logical.width(), logical.height());
}

ACPRibbon::Hit ACPRibbon::hitAt(const QPoint &pos) const
{
    ensureLayout();
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (visual(m_tabs.at(i).rect).contains(pos))
            return {Part::Tab, int(i)};
    }
    if (!m_expanded)
        return {};
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (visual(m_buttons.at(i).rect).contains(pos))
            return {Part::Button, int(i)};
    }
    for (qsizetype i = 0; i < m_cats.size(); ++i) {
        if (visual(m_cats.at(i).dialogRect).contains(pos))
            return {Part::Dialog, int(i)};
    }
    for (qsizetype i = 0; i < m_cats.size(); ++i) {
        if (visual(m_cats.at(i).rect).contains(pos))
            return {Part::Cat, int(i)};
    }
    return {};
}

void ACPRibbon::setHover(const Hit &hit)
{
    if (hit == m_hover)
        return;
    m_hover = hit;
    update();
}

bool ACPRibbon::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const Hit hit = hitAt(help->pos());
        if (hit.part == Part::Button && !m_buttons.at(hit.index).toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), m_buttons.at(hit.index).toolTip, this,
                               visual(m_buttons.at(hit.index).rect));
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}

void ACPRibbon::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Hit hit = hitAt(e->position().toPoint());
    if (hit.part == Part::Tab) {
        pressTab(m_tabs.at(hit.index).id);
        return;
    }
    if (hit.part == Part::Button && !m_buttons.at(hit.index).enabled)
        return;
    if (hit.part == Part::Button || hit.part == Part::Dialog) {
        m_pressed = hit;
        update();
    }
}

void ACPRibbon::pressTab(const QString &id)
{
    const auto at = std::find_if(m_tabs.cbegin(), m_tabs.cend(), [&](const Tab &t) { return t.id == id; });
    if (at == m_tabs.cend())
        return;
    m_currentTab = int(at - m_tabs.cbegin());
    invalidate();
    const Tab tab = *at;
    QPointer<ACPRibbon> self(this);
    emit TabClick(tab.id, tab.caption);
    if (self && tab.id != QLatin1String("Close"))
        setExpanded(true);
}

void ACPRibbon::pressButton(const QString &id)
{
    const int i = buttonIndex(id);
    if (i < 0 || !m_buttons.at(i).enabled || buttonRect(id).isEmpty())
        return;
    const Button &b = m_buttons.at(i);
    emit ButtonClick(QString(b.id), QString(b.caption));
}

QStringList ACPRibbon::shownButtonIds() const
{
    ensureLayout();
    QList<const Button *> shown;
    for (const Button &b : m_buttons) {
        if (!b.rect.isNull())
            shown.append(&b);
    }
    // Laid out from the leading edge: that order is the drawn one in either direction.
    std::stable_sort(shown.begin(), shown.end(), [](const Button *a, const Button *b) {
        return a->rect.left() != b->rect.left() ? a->rect.left() < b->rect.left()
                                                : a->rect.top() < b->rect.top();
    });
    QStringList ids;
    for (const Button *b : std::as_const(shown))
        ids.append(b->id);
    return ids;
}

void ACPRibbon::setTabName(const QString &id, const QString &name)
{
    for (Tab &t : m_tabs) {
        if (t.id == id)
            t.name = name;
    }
}

QString ACPRibbon::tabName(const QString &id) const
{
    for (const Tab &t : m_tabs) {
        if (t.id == id)
            return t.name;
    }
    return QString();
}

int ACPRibbon::keyboardCount() const
{
    return int(m_tabs.size() + shownButtonIds().size());
}

bool ACPRibbon::keyboardOnTab() const
{
    return m_keyIndex >= 0 && m_keyIndex < m_tabs.size();
}

QString ACPRibbon::keyboardItem() const
{
    if (m_keyIndex < 0 || !hasFocus())
        return QString();
    if (keyboardOnTab())
        return m_tabs.at(m_keyIndex).id;
    return shownButtonIds().value(m_keyIndex - int(m_tabs.size()));
}

int ACPRibbon::keyboardIndex() const
{
    return hasFocus() && m_keyIndex < keyboardCount() ? m_keyIndex : -1;
}

void ACPRibbon::enterKeyboard()
{
    enterKeyboardAt(QRect());
}

void ACPRibbon::enterKeyboardAt(const QRect &part)
{
    if (!isVisible() || !isEnabled() || m_tabs.isEmpty())
        return;
    int index = std::max(m_currentTab, 0);
    const QStringList buttons = shownButtonIds();
    for (int i = 0; i < keyboardCount() && !part.isEmpty(); ++i) {
        const QRect drawn =
            i < m_tabs.size() ? tabRect(m_tabs.at(i).id) : buttonRect(buttons.at(i - m_tabs.size()));
        if (drawn == part) {
            index = i;
            break;
        }
    }
    QWidget *had = QApplication::focusWidget();
    if (had != this)
        m_keyReturn = had;
    setFocus(Qt::ShortcutFocusReason);
    moveKeyboard(index);
}

void ACPRibbon::leaveKeyboard()
{
    m_keyIndex = -1;
    update();
    if (!hasFocus())
        return;
    QWidget *back = m_keyReturn;
    m_keyReturn = nullptr;
    if (back && back->isVisible() && back->isEnabled() && back->window() == window())
        back->setFocus(Qt::ShortcutFocusReason);
    else
        clearFocus();
}

void ACPRibbon::moveKeyboard(int index)
{
    if (index < 0 || index >= keyboardCount())
        return;
    m_keyIndex = index;
    update();
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *item = bar ? bar->focusChild() : nullptr;
    if (item) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(bar->indexOfChild(item));
        QAccessible::updateAccessibility(&focus);
    }
}

void ACPRibbon::keyPressEvent(QKeyEvent *e)
{
    if (m_keyIndex < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    const int tabs = int(m_tabs.size());
    const int buttons = keyboardCount() - tabs;
    const bool onTab = keyboardOnTab();
    // The row the keyboard is on: its first index and its length.
    const int first = onTab ? 0 : tabs;
    const int count = onTab ? tabs : buttons;
    const int step = isRightToLeft() ? -1 : 1;
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const int by = e->key() == Qt::Key_Right ? step : -step;
        moveKeyboard(first + (m_keyIndex - first + by + count) % count);
        return;
    }
    case Qt::Key_Home:
        moveKeyboard(first);
        return;
    case Qt::Key_End:
        moveKeyboard(first + count - 1);
        return;
    case Qt::Key_Down:
        if (onTab && buttons > 0)
            moveKeyboard(tabs);
        return;
    case Qt::Key_Up:
        if (!onTab)
            moveKeyboard(std::max(m_currentTab, 0));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const QString id = keyboardItem();
        if (onTab) {
            pressTab(id);
            return;
        }
        // The command may open a window or change the view: the focus is back where it was first.
        QPointer<ACPRibbon> self(this);
        leaveKeyboard();
        if (self)
            pressButton(id);
        return;
    }
    case Qt::Key_Escape:
        leaveKeyboard();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ACPRibbon::focusOutEvent(QFocusEvent *e)
{
    m_keyIndex = -1;
    update();
    QWidget::focusOutEvent(e);
}

bool ACPRibbon::isKeyboardKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Alt || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier);
}

bool ACPRibbon::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::MouseButtonPress) {
        m_altAlone = false;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window() || !isVisible())
        return false;
    const auto *key = static_cast<QKeyEvent *>(e);
    if (type == QEvent::KeyPress) {
        if (key->key() != Qt::Key_Alt)
            m_altAlone = false;
        else if (!key->isAutoRepeat())
            m_altAlone = true;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            toggleKeyboard();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && m_altAlone) {
        m_altAlone = false;
        toggleKeyboard();
        return true;
    }
    return false;
}

void ACPRibbon::mouseMoveEvent(QMouseEvent *e)
{
    setHover(hitAt(e->position().toPoint()));
}

void ACPRibbon::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || m_pressed.part == Part::None)
        return;
    const Hit pressed = m_pressed;
    m_pressed = {};
    update();
    if (hitAt(e->position().toPoint()) != pressed)
        return;
    // The handler may open a modal window; the ribbon is drawn released before it runs.
    if (pressed.part == Part::Button) {
        const Button &b = m_buttons.at(pressed.index);
        emit ButtonClick(QString(b.id), QString(b.caption));
    } else {
        const Cat &c = m_cats.at(pressed.index);
        emit CatClick(QString(c.id), QString(c.caption));
    }
}

void ACPRibbon::leaveEvent(QEvent *e)
{
    setHover({});
    QWidget::leaveEvent(e);
}

void ACPRibbon::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void ACPRibbon::dropEvent(QDropEvent *e)
{
    if (!e->mimeData()->hasText())
        return;
    // The text becomes a card side: it is taken within a card side's bound, or refused and said.
    const PastedData::Text text = PastedData::text(e->mimeData(), PasteLimits::MaxTextBytes);
    e->acceptProposedAction();
    if (!PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes) && !text.text.isEmpty())
        emit TextDropped(text.text);
}

void ACPRibbon::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(e);
}

// Left end, centre stretched to the width, right end, each scaled to the height. False when a
// picture is missing, so the caller draws its stand-in.
void ACPRibbon::drawSlices(QPainter &p, const QRect &r, int left, int centre, int right) const
{
    const QImage l = picture(left), c = picture(centre), rt = picture(right);
    const int lw = l.isNull() ? 0 : std::min(l.width(), r.width() / 2);
    const int rw = rt.isNull() ? 0 : std::min(rt.width(), r.width() / 2);
    if (!c.isNull())
        p.drawImage(QRect(r.left() + lw, r.top(), r.width() - lw - rw, r.height()), c);
    if (lw > 0)
        p.drawImage(QRect(r.left(), r.top(), lw, r.height()), l);
    if (rw > 0)
        p.drawImage(QRect(r.right() - rw + 1, r.top(), rw, r.height()), rt);
}

void ACPRibbon::drawBand(QPainter &p, const QRect &r) const
{
    if (picture(Barra2).isNull()) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, m_colors.back.lighter(150));
        g.setColorAt(1, m_colors.back.lighter(115));
        p.fillRect(r, g);
        return;
    }
    drawSlices(p, r, BarraLeft, Barra2, BarraRight);
}

void ACPRibbon::drawTab(QPainter &p, int index) const
{
    const Tab &t = m_tabs.at(index);
    const QRect r = visual(t.rect);
    const bool current = m_expanded && index == m_currentTab;
    const bool hot = m_hover == Hit{Part::Tab, index};
    if (current || hot) {
        const int first = current ? Tab_left : Tab_left_over;
        if (picture(first + 1).isNull()) {
            p.setPen(m_colors.fore);
            p.setBrush(current ? m_colors.back.lighter(150) : m_colors.back.lighter(120));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, 3), 3, 3);
        } else {
            // The current tab reaches one pixel into the band so that the two join.
            drawSlices(p, current ? r.adjusted(0, 0, 0, 1) : r, first, first + 1, first + 2);
        }
    }
    const QColor colour = current ? m_colors.currentTabCaption : m_colors.tabCaption;
    if (t.caption == CloseTabCaption) {
        // The collapse tab shows a chevron instead of its caret.
        QPainterPath path;
        const QPointF c = QRectF(r).center();
        path.moveTo(c.x() - 4, c.y() + 2);
        path.lineTo(c.x(), c.y() - 2);
        path.lineTo(c.x() + 4, c.y() + 2);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
        return;
    }
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, shownText(t.caption));
}

void ACPRibbon::drawCat(QPainter &p, int index) const
{
    const Cat &c = m_cats.at(index);
    const QRect r = visual(c.rect);
    bool hot = false;
    if (m_hover.part == Part::Cat || m_hover.part == Part::Dialog)
        hot = m_hover.index == index;
    else if (m_hover.part == Part::Button)
        hot = m_buttons.at(m_hover.index).cat == c.id;
    const int first = hot ? Cat_Left_on : Cat_Left_off;
    const QRect strip(r.left(), r.bottom() - CaptionStrip + 1, r.width(), CaptionStrip);
    if (picture(first + 1).isNull()) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_colors.back.darker(hot ? 140 : 120));
        p.setBrush(QColor(255, 255, 255, hot ? 90 : 50));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.fillRect(strip.adjusted(1, 0, -1, -1), m_colors.back.lighter(hot ? 120 : 108));
        p.restore();
    } else {
        drawSlices(p, r, first, first + 1, first + 2);
    }

    QRect textRect = strip;
    if (c.dialogButton) {
        const QRect dialog = visual(c.dialogRect);
        const int state = m_pressed == Hit{Part::Dialog, index} ? Cat_Dlg_on
                          : m_hover == Hit{Part::Dialog, index} ? Cat_Dlg_over
                                                                : Cat_Dlg;
        const QImage glyph = picture(state);
        if (glyph.isNull()) {
            p.setPen(m_colors.categoryCaption);
            p.drawRect(dialog.adjusted(3, 3, -4, -4));
        } else {
            p.drawImage(dialog, glyph);
        }
        const int room = DialogGlyphSize + 4;
        textRect = isRightToLeft() ? strip.adjusted(room, 0, 0, 0) : strip.adjusted(0, 0, -room, 0);
    }
    p.setPen(m_colors.categoryCaption);
    const QString text = fontMetrics().elidedText(shownText(c.caption), Qt::ElideRight, textRect.width() - 4);
    p.drawText(textRect, Qt::AlignCenter, text);
}

void ACPRibbon::drawGlyph(QPainter &p, const QRect &r, bool hot) const
{
    const QImage glyph = picture(hot ? Glip_on : Glip_off);
    if (!glyph.isNull()) {
        p.drawImage(r, glyph);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colors.buttonCaption);
    p.drawPolygon(QPolygonF({QPointF(r.left(), r.top()), QPointF(r.right() + 1, r.top()),
                             QPointF(r.left() + r.width() / 2.0, r.bottom() + 1)}));
    p.restore();
}

void ACPRibbon::drawButton(QPainter &p, int index) const
{
    const Button &b = m_buttons.at(index);
    const QRect logical = b.rect;
    const QRect r = visual(logical);
    const bool hot = b.enabled && m_hover == Hit{Part::Button, index};
    const bool down = hot && m_pressed == Hit{Part::Button, index};
    if (hot) {
        const int first = down ? Button_left_over : Button_left;
        if (picture(first + 1).isNull()) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(down ? QColor(194, 118, 43) : QColor(219, 206, 153));
            p.setBrush(down ? QColor(254, 193, 129) : QColor(255, 231, 162));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            p.restore();
        } else {
            drawSlices(p, r, first, first + 1, first + 2);
        }
    }

    if (m_imageList && !b.pictureKey.isEmpty()) {
        const QIcon icon = m_imageList->picture(b.pictureKey);
        if (!icon.isNull()) {
            const QRect iconRect(r.left() + (r.width() - IconSize) / 2, r.top() + IconTop, IconSize,
                                 IconSize);
            icon.paint(&p, iconRect, Qt::AlignCenter, b.enabled ? QIcon::Normal : QIcon::Disabled);
        }
    }

    const QFontMetrics fm = fontMetrics();
    const int lineHeight = fm.height();
    int y = logical.top() + IconTop + IconSize + 2;
    QColor captionColour = m_colors.buttonCaption;
    if (!b.enabled) {
        // Half way to the band's colour: readable on every theme, plainly not active.
        const QColor back = m_colors.back;
        captionColour =
            QColor((captionColour.red() + back.red()) / 2, (captionColour.green() + back.green()) / 2,
                   (captionColour.blue() + back.blue()) / 2);
    }
    p.setPen(captionColour);
    for (qsizetype i = 0; i < b.lines.size(); ++i) {
        const QString &line = b.lines.at(i);
        const bool last = i == b.lines.size() - 1;
        QRect lineRect(logical.left(), y, logical.width(), lineHeight);
        if (last && b.more && b.lines.size() > 1) {
            // The mark follows the second line.
            const int textWidth = fm.horizontalAdvance(line);
            const int left = logical.left() + (logical.width() - textWidth - 3 - GlyphWidth) / 2;
            lineRect = QRect(left, y, textWidth, lineHeight);
            drawGlyph(p,
                      visual(QRect(left + textWidth + 3, y + (lineHeight - GlyphHeight) / 2 + 1, GlyphWidth,
                                   GlyphHeight)),
                      hot);
            p.setPen(captionColour);
        }
        p.drawText(visual(lineRect), Qt::AlignCenter, line);
        y += lineHeight;
    }
    if (b.more && b.lines.size() <= 1) {
        const QRect mark(logical.left() + (logical.width() - GlyphWidth) / 2, y + 3, GlyphWidth, GlyphHeight);
        drawGlyph(p, visual(mark), hot);
    }
}

void ACPRibbon::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter p(this);
    // Captions read in the ribbon's direction, not the application's: a Persian caption that
    // begins with a Latin word ("MP3 ...") still reads right to left.
    p.setLayoutDirection(layoutDirection());
    p.fillRect(rect(), m_colors.back);
    if (m_expanded)
        drawBand(p, QRect(0, CollapsedHeight, width(), height() - CollapsedHeight));
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        drawTab(p, int(i));
    if (!m_expanded || m_currentTab < 0) {
        drawKeyboardFrame(p);
        return;
    }
    const QString tab = m_tabs.at(m_currentTab).id;
    for (qsizetype i = 0; i < m_cats.size(); ++i) {
        if (m_cats.at(i).tab == tab)
            drawCat(p, int(i));
    }
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons.at(i).rect.isNull())
            drawButton(p, int(i));
    }
    drawKeyboardFrame(p);
}

void ACPRibbon::drawKeyboardFrame(QPainter &p) const
{
    const QString id = keyboardItem();
    if (id.isEmpty())
        return;
    const QRect r = keyboardOnTab() ? tabRect(id) : buttonRect(id);
    p.save();
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    p.restore();
}
