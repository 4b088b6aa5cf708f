#include "screenreader.h"

#include "acpribbon.h"
#include "textdirection.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPicture>
#include <QPointer>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

namespace {
const char *const UnspokenProperty = "unspoken";

// A label's mnemonic marks go: "&Name" reads "Name", "&&" one "&".
QString withoutMnemonics(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// A label as the toolkit presents it (a static text, or a graphic when it shows a picture, named
// after its buddy's relation), its texts without the marks.
class SpokenLabel : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit SpokenLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    QAccessible::Role role() const override
    {
        // A label that answers a click and takes the focus is read as the button it acts as.
        if ((label()->focusPolicy() & Qt::TabFocus) && label()->testAttribute(Qt::WA_SetCursor) &&
            label()->cursor().shape() == Qt::PointingHandCursor)
            return QAccessible::Button;
        if (!label()->pixmap().isNull() || !label()->picture().isNull())
            return QAccessible::Graphic;
        if (label()->movie())
            return QAccessible::Animation;
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return spokenText(QAccessibleWidget::text(t));
        QString name = label()->text();
        if (label()->textFormat() == Qt::RichText ||
            (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(name))) {
            QTextDocument doc;
            doc.setHtml(name);
            name = doc.toPlainText();
        }
        name = spokenText(withoutMnemonics(name));
        // A number shown alone (a counter) is read with what it counts, which its tooltip says.
        const QString tip = spokenText(label()->toolTip());
        if (!tip.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); }))
            return name.isEmpty() ? tip : tip + QStringLiteral(": ") + name;
        return name;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy()) {
            if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                rels.append({buddy, QAccessible::Labelled});
        }
        return rels;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ImageInterface && role() == QAccessible::Graphic)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString imageDescription() const override { return spokenText(label()->toolTip()); }
    QSize imageSize() const override { return label()->pixmap().deviceIndependentSize().toSize(); }
    QPoint imagePosition() const override
    {
        const QRect r = rect();
        const QSize size = imageSize();
        return QPoint(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2);
    }
};

// A combo box is named as every other box is, by its own name or its label, with its entry as
// its value: the toolkit names it by its entry under Linux, so a list of sizes was read as "9"
// and a list of languages by the language chosen.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return spokenText(box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                                       : box()->currentText());
        return spokenText(QAccessibleWidget::text(t));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    // Its list, and the text field of an editable one.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && childCount() == 2)
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
};

// Nothing to a screen reader: no name, no text, no actions, never shown nor focused.
class Unspoken : public QAccessibleWidget
{
public:
    explicit Unspoken(QWidget *w) : QAccessibleWidget(w, QAccessible::Client) {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return QString(); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void *interface_cast(QAccessible::InterfaceType) override { return nullptr; }
};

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
    // The press is carried out once the screen reader has its answer, as a button's is: a command
    // may open a window of its own. Behind another window's modal dialog it does nothing, as a
    // click there would.
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !m_ribbon || blockedByModal(m_ribbon))
            return;
        QMetaObject::invokeMethod(
            m_ribbon,
            [ribbon = m_ribbon, kind = m_kind, id = m_id] {
                if (!ribbon || blockedByModal(ribbon))
                    return;
                if (kind == Tab)
                    ribbon->pressTab(id);
                else
                    ribbon->pressButton(id);
            },
            Qt::QueuedConnection);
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

// The editor a list or tree has open over its current item (a name being edited in place). The
// toolkit reads a view's items only, so the editor is read as the view's last part.
QWidget *openEditor(const QObject *object)
{
    auto *view = qobject_cast<const QAbstractItemView *>(object);
    if (!view)
        return nullptr;
    QWidget *editor = view->indexWidget(view->currentIndex());
    return editor && editor->isVisible() ? editor : nullptr;
}

// The view whose open editor the object is, if it is one.
QAbstractItemView *editorsView(const QObject *object)
{
    auto *w = qobject_cast<const QWidget *>(object);
    QWidget *viewport = w ? w->parentWidget() : nullptr;
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && openEditor(view) == w ? view : nullptr;
}

// Who is making an interface for an object: that object's own interface is being made beneath.
thread_local const QObject *s_innerFor = nullptr;

// Every control as the toolkit or the kinds above present it, except that what it does for a
// screen reader (a press, a toggle, an edit of its text) happens after the reader has its answer,
// as a click does, and not at all while the control's window lies below a modal window.
class ModalAwareControl : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit ModalAwareControl(QAccessibleInterface *inner)
        : m_inner(inner), m_innerId(QAccessible::uniqueId(inner))
    {}
    ~ModalAwareControl() override { QAccessible::deleteAccessibleInterface(m_innerId); }

    QAccessibleInterface *inner() const { return m_inner; }

    bool isValid() const override { return m_inner->isValid(); }
    QObject *object() const override { return m_inner->object(); }
    QWindow *window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override
    {
        if (QAbstractItemView *view = editorsView(object()))
            return QAccessible::queryAccessibleInterface(view);
        return m_inner->parent();
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index == m_inner->childCount()) {
            QWidget *editor = openEditor(object());
            return editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
        }
        return m_inner->child(index);
    }
    int childCount() const override { return m_inner->childCount() + (openEditor(object()) ? 1 : 0); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() && child->object() == openEditor(object()))
            return m_inner->childCount();
        return m_inner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (!blocked())
            m_inner->setText(t, text);
    }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override { return m_inner->state(); }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void virtual_hook(int id, void *data) override { m_inner->virtual_hook(id, data); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return m_inner->actionInterface() ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
        // Its text is not edited from outside while a modal window is above it.
        if (t == QAccessible::EditableTextInterface && blocked())
            return nullptr;
        return m_inner->interface_cast(t);
    }

    QStringList actionNames() const override { return actions() ? actions()->actionNames() : QStringList(); }
    QString localizedActionName(const QString &name) const override
    {
        return actions() ? actions()->localizedActionName(name) : QString();
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return actions() ? actions()->localizedActionDescription(name) : QString();
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return actions() ? actions()->keyBindingsForAction(name) : QStringList();
    }
    void doAction(const QString &name) override
    {
        QObject *target = object();
        if (!target || blocked())
            return;
        QMetaObject::invokeMethod(
            target,
            [control = QPointer<QObject>(target), name] {
                if (!control ||
                    (control->isWidgetType() && blockedByModal(static_cast<QWidget *>(control.data()))))
                    return;
                auto *self =
                    dynamic_cast<ModalAwareControl *>(QAccessible::queryAccessibleInterface(control));
                if (self && self->actions())
                    self->actions()->doAction(name);
            },
            Qt::QueuedConnection);
    }

private:
    QAccessibleActionInterface *actions() const { return m_inner->actionInterface(); }
    bool blocked() const
    {
        QObject *o = object();
        return o && o->isWidgetType() && blockedByModal(static_cast<QWidget *>(o));
    }

    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

QAccessibleInterface *screenReaderFactory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (s_innerFor != object) {
        // The interface it would have without this one, made (and kept) beneath.
        const QObject *outer = s_innerFor;
        s_innerFor = object;
        QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
        s_innerFor = outer;
        return inner ? new ModalAwareControl(inner) : nullptr;
    }
    if (w->property(UnspokenProperty).toBool())
        return new Unspoken(w);
    if (auto *label = qobject_cast<QLabel *>(w))
        return new SpokenLabel(label);
    if (auto *ribbon = qobject_cast<ACPRibbon *>(w))
        return new RibbonAccessible(ribbon);
    if (auto *box = qobject_cast<QComboBox *>(w))
        return new NamedComboBox(box);
    return nullptr;
}
} // namespace

bool blockedByModal(const QWidget *control)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !control)
        return false;
    const QWidget *window = control->window();
    for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        // The modal window, and what it opened: its menus, its lists, its own windows.
        if (w == modal || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
    }
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    for (const QWidget *p = modal->parentWidget(); p; p = p->parentWidget()) {
        if (p->window() == window)
            return true;
    }
    return false;
}

namespace {
// Clicks and keys reach a window below a modal window only when they were made up (a test, an
// assistive tool, an event sent to a control): the platform's own ones never do. Either kind is
// dropped here, for every control.
class ModalInputGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return watched->isWidgetType() && blockedByModal(static_cast<QWidget *>(watched));
        default:
            return false;
        }
    }
};
} // namespace

void InstallScreenReaderText()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(screenReaderFactory);
    if (qApp)
        qApp->installEventFilter(new ModalInputGuard(qApp));
}

void hideFromScreenReaders(QWidget *control)
{
    InstallScreenReaderText();
    control->setProperty(UnspokenProperty, true);
    // A text box tells screen readers of its text while it is made: what was made for it then
    // goes, so that the next question finds it hidden.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(control);
    const auto *wrapped = dynamic_cast<ModalAwareControl *>(made);
    if (made && !dynamic_cast<Unspoken *>(wrapped ? wrapped->inner() : made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
