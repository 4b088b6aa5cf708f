#include "windowutils.h"

#include "acpribbon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <algorithm>

void SetTopMost(QWidget *window, bool onTop)
{
    if (!window)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
}

QWidget *FindForm(const QString &windowName)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->objectName() == windowName)
            return w;
    }
    return nullptr;
}

bool IsFormLoaded(const QString &windowName)
{
    return FindForm(windowName) != nullptr;
}

void SetRtlLayout(QWidget *control)
{
    if (!control)
        return;
    control->setLayoutDirection(Qt::RightToLeft);
    control->update();
}

namespace {
class StandIn : public QObject
{
public:
    StandIn(QWidget *standIn, QWidget *button) : QObject(button), m_standIn(standIn)
    {
        button->installEventFilter(this);
        m_standIn->setVisible(hiddenByHand(button));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            if (m_standIn)
                m_standIn->setVisible(hiddenByHand(static_cast<QWidget *>(watched)));
        }
        return false;
    }

private:
    // Hidden by a call, not merely not shown yet (a control's window not shown so far).
    static bool hiddenByHand(const QWidget *w)
    {
        return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
    }

    QPointer<QWidget> m_standIn;
};
} // namespace

void standInFor(QWidget *standIn, QWidget *button)
{
    if (standIn && button)
        new StandIn(standIn, button);
}

namespace {
// A submenu opens beside its menu on the side its direction gives; where that would leave it
// outside the window the menu was opened from and the other side keeps it inside, it opens there.
class SubmenuInWindow : public QObject
{
public:
    SubmenuInWindow(QMenu *submenu, QMenu *menu, const QWidget *window)
        : QObject(submenu), m_menu(menu), m_window(window)
    {
        submenu->installEventFilter(this);
    }

    void setWindow(const QWidget *window) { m_window = window; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *submenu = qobject_cast<QMenu *>(watched);
        if (event->type() != QEvent::Show || !submenu || !m_menu || !m_window)
            return false;
        const QRect area = m_window->frameGeometry();
        const QRect r = submenu->geometry();
        const auto inside = [&](int x) { return x >= area.left() && x + r.width() - 1 <= area.right(); };
        if (inside(r.x()))
            return false;
        const QRect beside = m_menu->geometry();
        for (const int x : {beside.right() + 1, beside.left() - r.width()}) {
            if (inside(x)) {
                submenu->move(x, r.y());
                break;
            }
        }
        return false;
    }

private:
    QPointer<QMenu> m_menu;
    QPointer<const QWidget> m_window;
};

void keepSubmenusInWindow(QMenu *menu, const QWidget *window, int depth = 0)
{
    if (depth > 8)
        return;
    for (QAction *action : menu->actions()) {
        QMenu *submenu = action->menu();
        if (!submenu || submenu == menu)
            continue;
        // (It is no QObject subclass of its own to the meta-object system: looked for by type.)
        SubmenuInWindow *kept = nullptr;
        for (QObject *child : submenu->children()) {
            if ((kept = dynamic_cast<SubmenuInWindow *>(child)))
                break;
        }
        if (kept)
            kept->setWindow(window);
        else
            new SubmenuInWindow(submenu, menu, window);
        keepSubmenusInWindow(submenu, window, depth + 1);
    }
}
} // namespace

QPoint menuPlaceBelow(QMenu *menu, const QWidget *button, const QRect &part)
{
    keepSubmenusInWindow(menu, button->window());
    menu->setLayoutDirection(button->layoutDirection());
    menu->ensurePolished(); // a menu not shown yet has its style's size only once polished
    const QRect r = part.isEmpty() ? button->rect() : part;
    const int x = button->isRightToLeft() ? r.right() + 1 - menu->sizeHint().width() : r.left();
    return button->mapToGlobal(QPoint(x, r.bottom() + 1));
}

namespace {
// Sends the focus back to the menu's button when Esc closes the menu, and goes with the menu's
// hiding.
class EscapeToButton : public QObject
{
public:
    EscapeToButton(QMenu *menu, const QWidget *button, const QRect &part)
        : QObject(menu), m_button(const_cast<QWidget *>(button)), m_part(part)
    {
        // One at a time: a menu opened again before the last one's went.
        for (QObject *o : menu->children()) {
            if (o != this && o->objectName() == QLatin1String(Name))
                o->deleteLater();
        }
        setObjectName(QLatin1String(Name));
        menu->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || m_done)
            return false;
        // A menu's own items take Esc first only in a sub-menu, which is a menu of its own.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            focusBackToButton(m_button, m_part);
        } else if (event->type() == QEvent::Hide) {
            m_done = true;
            deleteLater();
        }
        return false;
    }

private:
    static constexpr const char *Name = "escapeToButton";
    QPointer<QWidget> m_button;
    QRect m_part;
    bool m_done = false;
};
} // namespace

QAction *execMenuBelow(QMenu *menu, const QWidget *button, const QRect &part)
{
    new EscapeToButton(menu, button, part);
    return menu->exec(menuPlaceBelow(menu, button, part));
}

void popupMenuBelow(QMenu *menu, const QWidget *button, const QRect &part)
{
    new EscapeToButton(menu, button, part);
    menu->popup(menuPlaceBelow(menu, button, part));
}

void focusBackToButton(const QWidget *button, const QRect &part)
{
    if (!button)
        return;
    auto *target = const_cast<QWidget *>(button);
    QTimer::singleShot(0, target, [target, part] {
        if (!target->isVisible() || !target->isEnabled())
            return;
        if (auto *ribbon = qobject_cast<ACPRibbon *>(target))
            ribbon->enterKeyboardAt(part);
        else
            target->setFocus(Qt::PopupFocusReason);
    });
}

void nameByToolTip(QWidget *control, const QString &tip)
{
    if (!control)
        return;
    control->setToolTip(tip);
    control->setAccessibleName(tip);
}

namespace {
// A caption as it reads: "&&" is one "&", a lone "&" marks the access key.
QString withoutAccessKey(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    return out.simplified();
}

// The words of a caption: without symbols and runs of dots.
QString captionWords(const QString &caption)
{
    QString out;
    for (const QChar c : withoutAccessKey(caption)) {
        if (c.category() != QChar::Symbol_Other && c.category() != QChar::Symbol_Math && c != QChar(0x2026))
            out += c;
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    return out.remove(dots).simplified();
}

// The label beside a control that names it (its buddy), if any.
const QLabel *labelOf(const QWidget *control)
{
    if (!control->parentWidget())
        return nullptr;
    for (const QObject *o : control->parentWidget()->children()) {
        auto *label = qobject_cast<const QLabel *>(o);
        if (label && label->buddy() == control)
            return label;
    }
    return nullptr;
}

int letters(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }));
}
} // namespace

void nameInWords(QWidget *control)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!button)
        return;
    const QString words = captionWords(button->text());
    if (letters(words) >= 2) {
        if (words != withoutAccessKey(button->text()))
            button->setAccessibleName(words);
        else if (!button->accessibleName().isEmpty() && button->accessibleName() == button->toolTip())
            button->setAccessibleName(QString());
    } else if (const QLabel *label = labelOf(button)) {
        QString name = withoutAccessKey(label->text());
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        button->setAccessibleName(name.trimmed());
    } else if (!button->toolTip().isEmpty()) {
        button->setAccessibleName(button->toolTip());
    }
}

namespace {
const char *const PressedAsProperty = "pressedAs";

// A label's frame while it has the focus and, for a label that answers a click, Space or Enter
// as that click.
class LabelKeys : public QObject
{
public:
    LabelKeys(QLabel *label, bool presses) : QObject(label), m_presses(presses)
    {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A label being destroyed still hears events (a leave, a focus out) once it is no more
        // than a widget: it is taken only while it is a label.
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label || watched != parent())
            return false;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            label->setFrameStyle(event->type() == QEvent::FocusIn ? QFrame::Box | QFrame::Plain
                                                                  : QFrame::NoFrame);
            return false;
        }
        if (!m_presses || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        pressLabel(label);
        return true;
    }

private:
    bool m_presses;
};

void watchLabelKeys(QLabel *label, bool presses)
{
    if (!label)
        return;
    label->setLineWidth(2);
    if (label->hasFocus())
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    new LabelKeys(label, presses);
}
} // namespace

void focusFrame(QLabel *label)
{
    watchLabelKeys(label, false);
}

void pressableLabel(QLabel *label, PressedAs as)
{
    if (!label)
        return;
    label->setFocusPolicy(Qt::StrongFocus);
    label->setProperty(PressedAsProperty, int(as));
    watchLabelKeys(label, true);
}

bool isPressableLabel(const QLabel *label)
{
    return label && label->property(PressedAsProperty).isValid();
}

PressedAs pressedAs(const QLabel *label)
{
    return label && label->property(PressedAsProperty).toInt() == int(PressedAs::Link) ? PressedAs::Link
                                                                                       : PressedAs::Button;
}

void pressLabel(QLabel *label)
{
    if (!label)
        return;
    // The window hears the click it knows.
    const QPointF centre = QRectF(label->rect()).center();
    QMouseEvent release(QEvent::MouseButtonRelease, centre, label->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &release);
}

void SetBorderStyle(QWidget *window, int borderStyle, bool clipControls, bool controlBox, bool maxButton,
                    bool minButton, bool showInTaskbar, bool whatsThisButton)
{
    if (!window)
        return;
    Q_UNUSED(clipControls);
    const bool visible = window->isVisible();
    Qt::WindowFlags flags;
    switch (borderStyle) {
    case 0:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case 1:
        flags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
        break;
    case 3:
        flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
        break;
    case 4:
    case 5:
        flags = Qt::Tool | Qt::WindowTitleHint;
        break;
    default:
        flags = Qt::Window | Qt::WindowTitleHint;
        break;
    }
    if (borderStyle != 0) {
        flags |= Qt::CustomizeWindowHint;
        if (controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
        if (minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (whatsThisButton)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    Q_UNUSED(showInTaskbar); // the window manager decides; tool windows stay out of it
    window->setWindowFlags(flags);
    window->setProperty("borderStyle", borderStyle);
    if (visible)
        window->show();
}
