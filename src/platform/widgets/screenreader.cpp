#include "screenreader.h"

#include "focusreturn.h"
#include "foreigndatagate.h"
#include "screenreaderparts.h"

#include "acpribbon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

#include <algorithm>

namespace {
const char *const UnspokenProperty = "unspoken";
const char *const AlertProperty = "readAsAlert";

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

// The model index of a cell by its row and column as the view's interface counts them: a tree
// counts its rows as shown, the rows of its open branches among them.
QModelIndex shownIndex(const QAbstractItemView *view, int row, int column)
{
    const QAbstractItemModel *model = view->model();
    if (!model || row < 0)
        return {};
    const auto *tree = qobject_cast<const QTreeView *>(view);
    if (!tree)
        return model->index(row, column, view->rootIndex());
    QModelIndex at;
    for (int top = 0; top < model->rowCount(view->rootIndex()) && !at.isValid(); ++top) {
        if (!tree->isRowHidden(top, view->rootIndex()))
            at = model->index(top, 0, view->rootIndex());
    }
    for (int i = 0; i < row && at.isValid(); ++i)
        at = tree->indexBelow(at);
    return at.isValid() ? at.siblingAtColumn(column) : QModelIndex();
}

// The edit field of an editable list box is an object of its own, which a screen reader reads when
// the box takes the focus: it carries the box's name (its label's), which the toolkit gives the box
// alone. Empty for any other object, and for a field named on purpose.
QString editFieldName(const QObject *object)
{
    auto *edit = qobject_cast<const QLineEdit *>(object);
    auto *box = edit ? qobject_cast<QComboBox *>(edit->parentWidget()) : nullptr;
    if (!box || box->lineEdit() != edit || !edit->accessibleName().isEmpty())
        return QString();
    QAccessibleInterface *named = QAccessible::queryAccessibleInterface(box);
    return named ? named->text(QAccessible::Name) : QString();
}

// Who is making an interface for an object: that object's own interface is being made beneath.
thread_local const QObject *s_innerFor = nullptr;

// Every control as the toolkit or the kinds above present it, and every part of one that is no
// object of its own (a cell of a list, a tree or a table, a tab of a tab bar, a ribbon command),
// except that what it does for a screen reader (a press, a toggle, a selection, an edit of its
// text or value) happens after the reader has its answer where it can, as a click does, and not
// at all while the control's window lies below a modal window.
// The interface beneath is looked up by its id at every call: a view drops and makes its cells'
// interfaces as its rows change, and a guard outliving its cell then answers as an invalid one.
// A part is focused only while its control has the focus, and shown only while it is shown; a
// toggled cell is chosen as a click chooses it. A window is read as a frame, or a dialog, in its
// modal state.
class ModalGuard : public QAccessibleInterface,
                   public QAccessibleActionInterface,
                   public QAccessibleTableInterface,
                   public QAccessibleValueInterface,
                   public QAccessibleEditableTextInterface
{
public:
    enum Kind {
        Control, // owns the interface beneath
        Part,    // leaves it to its view, which keeps it
        KeptPart // owns it: the view keeps none of its parts' interfaces (a tree's cells)
    };
    ModalGuard(QAccessibleInterface *inner, QWidget *control, Kind kind)
        : m_innerId(QAccessible::uniqueId(inner)), m_control(control), m_kind(kind)
    {}
    ~ModalGuard() override
    {
        for (const QAccessible::Id id : std::as_const(m_parts))
            QAccessible::deleteAccessibleInterface(id);
        for (const QAccessible::Id id : std::as_const(m_places))
            QAccessible::deleteAccessibleInterface(id);
        if (m_kind != Part)
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    QAccessibleInterface *inner() const { return QAccessible::accessibleInterface(m_innerId); }

    bool isValid() const override { return m_control && inner() && inner()->isValid(); }
    QObject *object() const override { return inner() ? inner()->object() : nullptr; }
    QWindow *window() const override { return inner() ? inner()->window() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return inner() ? inner()->relations(match)
                       : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
    }
    QAccessibleInterface *focusChild() const override
    {
        QAccessibleInterface *focus = inner() ? inner()->focusChild() : nullptr;
        // A key sink that kept the focus as a window over it closed reads as its stand-in.
        QObject *holder = focus ? focus->object() : nullptr;
        if (QWidget *speaker = holder && holder->isWidgetType()
                                   ? FocusReturn::speakerFor(static_cast<QWidget *>(holder))
                                   : nullptr)
            return QAccessible::queryAccessibleInterface(speaker);
        return guarded(focus);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return inner() ? guarded(inner()->childAt(x, y)) : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        if (QAbstractItemView *view = editorsView(object()))
            return QAccessible::queryAccessibleInterface(view);
        return inner() ? inner()->parent() : nullptr;
    }
    QAccessibleInterface *child(int index) const override
    {
        QAccessibleInterface *in = inner();
        if (!in)
            return nullptr;
        if (index == in->childCount()) {
            QWidget *editor = openEditor(object());
            return editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
        }
        return guarded(in->child(index));
    }
    int childCount() const override
    {
        return inner() ? inner()->childCount() + (openEditor(object()) ? 1 : 0) : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QAccessibleInterface *in = inner();
        if (!in || !child)
            return -1;
        if (child->object() && child->object() == openEditor(object()))
            return in->childCount();
        // The view knows its own parts' interfaces, not their guards.
        const auto *guard = dynamic_cast<const ModalGuard *>(child);
        const bool part = guard && guard->m_kind != Control;
        const QAccessibleInterface *asMade = part ? guard->inner() : child;
        const int index = asMade ? in->indexOfChild(asMade) : -1;
        if (index >= 0 || !part)
            return index;
        // Some parts are not found again by their view (a tab bar asks its tab for a parent it
        // no longer is): a short row of parts is searched.
        const int count = std::min(in->childCount(), MaxPartsSearched);
        for (int i = 0; i < count; ++i) {
            if (in->child(i) == asMade)
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (QString name = editFieldName(object()); !name.isEmpty())
                return name;
            // The toolkit names a minimised window by its icon text, which the program leaves
            // empty: the main window, minimised while the add window is open, keeps its title.
            if (isWindow() && m_control->isMinimized() && m_control->accessibleName().isEmpty() &&
                m_control->windowIconText().isEmpty())
                return m_control->windowTitle();
        }
        return inner() ? inner()->text(t) : QString();
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        // A box's whole text set from outside (the bus's SetTextContents) is an edit of its text.
        if (t == QAccessible::Value && entersText())
            enterText(0, -1, text);
        else if (!blocked() && inner())
            inner()->setText(t, text);
    }
    QRect rect() const override { return inner() ? inner()->rect() : QRect(); }
    QAccessible::Role role() const override
    {
        QAccessibleInterface *in = inner();
        if (!in)
            return QAccessible::NoRole;
        const QAccessible::Role made = in->role();
        if (!isWindow())
            return made;
        // The toolkit reads a window that is no dialog as a filler.
        if (made == QAccessible::Client)
            return QAccessible::Window;
        if (made == QAccessible::Dialog && m_control->property(AlertProperty).toBool())
            return QAccessible::AlertMessage;
        return made;
    }
    QAccessible::State state() const override
    {
        QAccessibleInterface *in = inner();
        QAccessible::State s;
        if (!in) {
            s.invalid = true;
            return s;
        }
        s = in->state();
        if (isWindow()) {
            s.modal = m_control->windowModality() != Qt::NonModal;
        } else if (m_kind == Control) {
            if (m_control && FocusReturn::speakerFor(QApplication::focusWidget()) == m_control)
                s.focused = true;
        } else {
            // A view says its current cell is focused whether the view has the focus or not.
            if (!m_control || !m_control->hasFocus())
                s.focused = false;
            if (!m_control || !m_control->isVisible())
                s.invisible = true;
        }
        return s;
    }
    QColor foregroundColor() const override { return inner() ? inner()->foregroundColor() : QColor(); }
    QColor backgroundColor() const override { return inner() ? inner()->backgroundColor() : QColor(); }
    void virtual_hook(int id, void *data) override
    {
        if (inner())
            inner()->virtual_hook(id, data);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        QAccessibleInterface *in = inner();
        if (!in)
            return nullptr;
        switch (t) {
        case QAccessible::ActionInterface:
            return in->actionInterface() ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
        case QAccessible::TableInterface:
            return in->tableInterface() ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
        case QAccessible::ValueInterface:
            return in->valueInterface() ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
        case QAccessible::EditableTextInterface:
            // Its text is not edited from outside while a modal window is above it.
            if (blocked())
                return nullptr;
            return entersText() ? static_cast<QAccessibleEditableTextInterface *>(this)
                                : in->interface_cast(t);
        default:
            return in->interface_cast(t);
        }
    }

    // Actions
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
        if (blocked() || !m_control)
            return;
        // Looked up again when it runs: the part, its view or its window may be gone by then.
        QMetaObject::invokeMethod(
            m_control,
            [self = QAccessible::uniqueId(this), name] {
                auto *guard = dynamic_cast<ModalGuard *>(QAccessible::accessibleInterface(self));
                if (guard && !guard->blocked() && guard->actions() && !guard->chooseCell(name))
                    guard->actions()->doAction(name);
            },
            Qt::QueuedConnection);
    }

    // A box's text edited from outside (a screen reader's or a dictation tool's insert, its
    // replacement or removal of text) goes through the gate a paste goes through, in the box's
    // bounds, once the caller has its answer: what passes them is refused and said as a paste is.
    void deleteText(int start, int end) override { enterText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { enterText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override { enterText(start, end, text); }

    // A table, list or tree: its cells come guarded, its selection is not changed from outside
    // while a modal window is above it.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return table() ? guarded(table()->cellAt(row, column)) : nullptr;
    }
    QAccessibleInterface *caption() const override { return table() ? guarded(table()->caption()) : nullptr; }
    QAccessibleInterface *summary() const override { return table() ? guarded(table()->summary()) : nullptr; }
    QString columnDescription(int column) const override
    {
        return table() ? table()->columnDescription(column) : QString();
    }
    QString rowDescription(int row) const override
    {
        return table() ? table()->rowDescription(row) : QString();
    }
    int columnCount() const override { return table() ? table()->columnCount() : 0; }
    int rowCount() const override { return table() ? table()->rowCount() : 0; }
    int selectedCellCount() const override { return table() ? table()->selectedCellCount() : 0; }
    int selectedColumnCount() const override { return table() ? table()->selectedColumnCount() : 0; }
    int selectedRowCount() const override { return table() ? table()->selectedRowCount() : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells =
            table() ? table()->selectedCells() : QList<QAccessibleInterface *>();
        for (QAccessibleInterface *&cell : cells)
            cell = guarded(cell);
        return cells;
    }
    QList<int> selectedColumns() const override
    {
        return table() ? table()->selectedColumns() : QList<int>();
    }
    QList<int> selectedRows() const override { return table() ? table()->selectedRows() : QList<int>(); }
    bool isColumnSelected(int column) const override { return table() && table()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return table() && table()->isRowSelected(row); }
    bool selectRow(int row) override { return !blocked() && table() && table()->selectRow(row); }
    bool selectColumn(int column) override { return !blocked() && table() && table()->selectColumn(column); }
    bool unselectRow(int row) override { return !blocked() && table() && table()->unselectRow(row); }
    bool unselectColumn(int column) override
    {
        return !blocked() && table() && table()->unselectColumn(column);
    }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        if (table())
            table()->modelChange(event);
    }

    // A slider's or a spin box's value.
    QVariant currentValue() const override { return value() ? value()->currentValue() : QVariant(); }
    void setCurrentValue(const QVariant &v) override
    {
        if (!blocked() && value())
            value()->setCurrentValue(v);
    }
    QVariant maximumValue() const override { return value() ? value()->maximumValue() : QVariant(); }
    QVariant minimumValue() const override { return value() ? value()->minimumValue() : QVariant(); }
    QVariant minimumStepSize() const override { return value() ? value()->minimumStepSize() : QVariant(); }

private:
    static constexpr int MaxPartsSearched = 512;

    QAccessibleActionInterface *actions() const { return inner() ? inner()->actionInterface() : nullptr; }
    QAccessibleTableInterface *table() const { return inner() ? inner()->tableInterface() : nullptr; }
    QAccessibleValueInterface *value() const { return inner() ? inner()->valueInterface() : nullptr; }
    bool blocked() const { return !m_control || blockedByModal(m_control); }

    // Whether the control is a box whose text the gate takes, and one the toolkit lets edit.
    bool entersText() const
    {
        return m_kind == Control && m_control && inner() && inner()->editableTextInterface() &&
               ForeignDataGate::takesText(m_control);
    }
    void enterText(int start, int end, const QString &text)
    {
        if (blocked() || !entersText())
            return;
        // Looked up again when it runs: the box may be gone, or a modal window over it, by then.
        QMetaObject::invokeMethod(
            m_control,
            [self = QAccessible::uniqueId(this), start, end, text] {
                auto *guard = dynamic_cast<ModalGuard *>(QAccessible::accessibleInterface(self));
                if (guard && !guard->blocked() && guard->entersText())
                    ForeignDataGate::insertText(guard->m_control, text, start, end);
            },
            Qt::QueuedConnection);
    }

    // A window the toolkit shows as one of the program's own (not a menu, a list's pop-up or a
    // tooltip).
    bool isWindow() const
    {
        return m_kind == Control && m_control && m_control->isWindow() &&
               (m_control->windowType() == Qt::Window || m_control->windowType() == Qt::Dialog);
    }

    // What the interface beneath hands out, as a screen reader may see it: a control by its own
    // guard, a part of this control by a guard kept here.
    QAccessibleInterface *guarded(QAccessibleInterface *made) const
    {
        if (!made || dynamic_cast<ModalGuard *>(made))
            return made;
        if (QObject *o = made->object()) {
            // Another control, or an interface of an object that is no control (a menu's
            // action), which is handed on as it is.
            auto *guard = o->isWidgetType()
                              ? dynamic_cast<ModalGuard *>(QAccessible::queryAccessibleInterface(o))
                              : nullptr;
            return guard && guard->inner() == made ? guard : made;
        }
        const QAccessible::Id madeId = QAccessible::uniqueId(made);
        if (QAccessibleInterface *kept = QAccessible::accessibleInterface(m_parts.value(madeId)))
            return kept;
        forgetGoneParts();
        // A tree makes a new interface for a cell at every question and keeps none of them: the
        // cell's guard is kept by its place among the tree's children and takes the newest
        // interface made for that place, the one before going.
        const int place =
            qobject_cast<const QTreeView *>(m_control.data()) && inner() ? inner()->indexOfChild(made) : -1;
        if (place >= 0) {
            if (auto *guard =
                    dynamic_cast<ModalGuard *>(QAccessible::accessibleInterface(m_places.value(place)))) {
                guard->takeInner(madeId);
                return guard;
            }
            auto *guard = new ModalGuard(made, m_control, KeptPart);
            m_places.insert(place, QAccessible::registerAccessibleInterface(guard));
            return guard;
        }
        auto *guard = new ModalGuard(made, m_control, Part);
        m_parts.insert(madeId, QAccessible::registerAccessibleInterface(guard));
        return guard;
    }
    void takeInner(QAccessible::Id made)
    {
        if (made == m_innerId)
            return;
        QAccessible::deleteAccessibleInterface(m_innerId);
        m_innerId = made;
    }
    // A view drops its parts' interfaces as its rows go, and a tree's cell goes invalid with its
    // row; their guards go with them, now and then.
    void forgetGoneParts() const
    {
        if (m_parts.size() + m_places.size() < 2 * m_partsKept + 64)
            return;
        const auto sweep = [](auto &guards, auto innerOf) {
            for (auto it = guards.begin(); it != guards.end();) {
                QAccessibleInterface *in = innerOf(it);
                if (in && in->isValid()) {
                    ++it;
                    continue;
                }
                QAccessible::deleteAccessibleInterface(it.value());
                it = guards.erase(it);
            }
        };
        sweep(m_parts, [](auto it) { return QAccessible::accessibleInterface(it.key()); });
        sweep(m_places, [](auto it) {
            auto *guard = dynamic_cast<ModalGuard *>(QAccessible::accessibleInterface(it.value()));
            return guard ? guard->inner() : nullptr;
        });
        m_partsKept = m_parts.size() + m_places.size();
    }

    // A toggled cell is chosen as a click chooses it, in the row it stands in on screen. False
    // when it is no cell of a view that selects.
    bool chooseCell(const QString &action) const
    {
        if (m_kind == Control || action != toggleAction())
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(m_control.data());
        QAccessibleTableCellInterface *cell = inner() ? inner()->tableCellInterface() : nullptr;
        QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
        if (!cell || !selection || view->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        const QModelIndex index = shownIndex(view, cell->rowIndex(), cell->columnIndex());
        if (!index.isValid())
            return false;
        QItemSelectionModel::SelectionFlags how = view->selectionMode() == QAbstractItemView::SingleSelection
                                                      ? QItemSelectionModel::ClearAndSelect
                                                      : QItemSelectionModel::Toggle;
        if (view->selectionBehavior() == QAbstractItemView::SelectRows)
            how |= QItemSelectionModel::Rows;
        else if (view->selectionBehavior() == QAbstractItemView::SelectColumns)
            how |= QItemSelectionModel::Columns;
        selection->setCurrentIndex(index, how);
        return true;
    }

    QAccessible::Id m_innerId;
    QPointer<QWidget> m_control;
    Kind m_kind;
    // The guards of this control's parts, by the id of the interface beneath, and a tree's by
    // their places.
    mutable QHash<QAccessible::Id, QAccessible::Id> m_parts;
    mutable QHash<int, QAccessible::Id> m_places;
    mutable qsizetype m_partsKept = 0;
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
        return inner ? new ModalGuard(inner, w, ModalGuard::Control) : nullptr;
    }
    if (w->property(UnspokenProperty).toBool())
        return new Unspoken(w);
    if (auto *label = qobject_cast<QLabel *>(w))
        return ScreenReaderParts::spokenLabel(label);
    if (auto *ribbon = qobject_cast<ACPRibbon *>(w))
        return ScreenReaderParts::ribbonAccessible(ribbon);
    if (auto *box = qobject_cast<QComboBox *>(w))
        return ScreenReaderParts::namedComboBox(box);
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
    FocusReturn::install();
}

void hideFromScreenReaders(QWidget *control)
{
    InstallScreenReaderText();
    control->setProperty(UnspokenProperty, true);
    // A text box tells screen readers of its text while it is made: what was made for it then
    // goes, so that the next question finds it hidden.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(control);
    const auto *wrapped = dynamic_cast<ModalGuard *>(made);
    if (made && !dynamic_cast<Unspoken *>(wrapped ? wrapped->inner() : made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void readAsAlert(QWidget *window)
{
    if (window)
        window->setProperty(AlertProperty, true);
}
