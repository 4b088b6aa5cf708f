// The ribbon as a screen reader finds it: a tool bar of its tabs and of the buttons shown, each of
// which it can name and press.
#include "screenreaderparts.h"

#include "acpribbon.h"
#include "textdirection.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>

using ScreenReaderParts::withoutMnemonics;

namespace {
// A tab or a button of a ribbon. The ribbon paints them itself, so without these a screen reader
// would find the ribbon one blank control and none of its commands.
class RibbonItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    enum Kind { Tab, Button };

    RibbonItem(ACPRibbon *ribbon, Kind kind, const QString &id) : m_ribbon(ribbon), m_kind(kind), m_id(id) {}

    bool isValid() const override
    {
        return m_ribbon && (m_kind == Tab ? m_ribbon->tabIds() : m_ribbon->buttonIds()).contains(m_id);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_ribbon ? m_ribbon->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_ribbon); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name) {
            const QString name = m_kind == Tab ? m_ribbon->tabName(m_id) : QString();
            if (!name.isEmpty())
                return spokenText(name);
            return spokenText(withoutMnemonics(caption()).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        }
        if (t == QAccessible::Description && m_kind == Button && m_ribbon->buttonToolTip(m_id) != caption())
            return spokenText(m_ribbon->buttonToolTip(m_id));
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = m_kind == Tab ? m_ribbon->tabRect(m_id) : m_ribbon->buttonRect(m_id);
        return local.isEmpty() ? QRect() : QRect(m_ribbon->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        return m_kind == Tab ? QAccessible::PageTab : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid() || rect().isEmpty() || !m_ribbon->isVisible()) {
            s.invisible = true;
            return s;
        }
        if (m_kind == Tab) {
            s.selectable = true;
            s.selected = m_ribbon->currentTab() == m_id;
        } else if (!m_ribbon->buttonEnabled(m_id)) {
            s.disabled = true;
        }
        s.focusable = true;
        s.focused = m_ribbon->keyboardItem() == m_id && m_ribbon->keyboardOnTab() == (m_kind == Tab);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    // Its guard (below) holds the press back behind a modal window and until the reader has its
    // answer.
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !isValid())
            return;
        if (m_kind == Tab)
            m_ribbon->pressTab(m_id);
        else
            m_ribbon->pressButton(m_id);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QString caption() const
    {
        if (m_kind == Button)
            return m_ribbon->buttonCaption(m_id);
        return m_ribbon->GetTabC(int(m_ribbon->tabIds().indexOf(m_id)));
    }

    QPointer<ACPRibbon> m_ribbon;
    Kind m_kind;
    QString m_id;
};

// The ribbon as a tool bar: its tabs, then the buttons of the tab shown.
class RibbonAccessible : public QAccessibleWidget
{
public:
    explicit RibbonAccessible(ACPRibbon *ribbon) : QAccessibleWidget(ribbon, QAccessible::ToolBar) {}
    ~RibbonAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_made))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(items().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<Item> all = items();
        if (index < 0 || index >= all.size())
            return nullptr;
        const auto &[kind, id, control] = all.at(index);
        if (control)
            return QAccessible::queryAccessibleInterface(control);
        const QString key = QString::number(kind) + id;
        auto made = m_made.constFind(key);
        if (made != m_made.cend())
            return QAccessible::accessibleInterface(*made);
        auto *item = new RibbonItem(ribbon(), kind, id);
        m_made.insert(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *c = child(i);
            if (c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (ribbon()->keyboardIndex() < 0)
            return nullptr;
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *c = child(i);
            if (c && !c->object() && c->state().focused)
                return c;
        }
        return nullptr;
    }

private:
    ACPRibbon *ribbon() const { return static_cast<ACPRibbon *>(widget()); }

    struct Item
    {
        RibbonItem::Kind kind;
        QString id;
        QWidget *control; // a control the host laid on the ribbon, or null
    };

    // What is drawn, in the order drawn: the tabs, with the controls laid on the tab strip
    // after them, then the buttons of the open tab, then the other controls laid on it.
    QList<Item> items() const
    {
        QList<Item> all;
        for (const QString &id : ribbon()->tabIds())
            all.append({RibbonItem::Tab, id, nullptr});
        QList<QWidget *> onStrip, onBand;
        for (QObject *o : ribbon()->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && !w->isWindow() && !w->isHidden())
                (w->y() < ACPRibbon::CollapsedHeight ? onStrip : onBand).append(w);
        }
        const bool rtl = ribbon()->isRightToLeft();
        const auto leading = [rtl](const QWidget *a, const QWidget *b) {
            return rtl ? a->geometry().right() > b->geometry().right() : a->x() < b->x();
        };
        std::stable_sort(onStrip.begin(), onStrip.end(), leading);
        std::stable_sort(onBand.begin(), onBand.end(), leading);
        for (const QString &id : ribbon()->shownButtonIds())
            all.append({RibbonItem::Button, id, nullptr});
        for (QWidget *w : std::as_const(onBand))
            all.append({RibbonItem::Button, QString(), w});
        for (qsizetype i = 0; i < onStrip.size(); ++i)
            all.insert(ribbon()->tabIds().size() + i, {RibbonItem::Tab, QString(), onStrip.at(i)});
        return all;
    }

    mutable QHash<QString, QAccessible::Id> m_made;
};
} // namespace

QAccessibleInterface *ScreenReaderParts::ribbonAccessible(ACPRibbon *ribbon)
{
    return new RibbonAccessible(ribbon);
}
