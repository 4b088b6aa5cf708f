#include "foreigndatagate.h"

#include "linepaste.h"
#include "screenreader.h"
#include "screenreaderpaste.h"

#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

const char *const ReadsForItselfProperty = "quendalReadsForItself";

// Opens the paste handler of the toolkit's boxes of several lines to the gate.
struct TextEditOpener : QTextEdit
{
    static void insert(QTextEdit *box, const QMimeData *data)
    {
        (box->*(&TextEditOpener::insertFromMimeData))(data);
    }
};
struct PlainTextEditOpener : QPlainTextEdit
{
    static void insert(QPlainTextEdit *box, const QMimeData *data)
    {
        (box->*(&PlainTextEditOpener::insertFromMimeData))(data);
    }
};

// A box of several lines that may be edited, found from the box or from its viewport, which takes
// its mouse and pop-up menu.
struct TextBox
{
    QPointer<QTextEdit> text;
    QPointer<QPlainTextEdit> plain;

    QAbstractScrollArea *box() const
    {
        return text ? static_cast<QAbstractScrollArea *>(text.data()) : plain.data();
    }
    explicit operator bool() const { return box() != nullptr; }
    bool readsForItself() const { return box()->property(ReadsForItselfProperty).toBool(); }
    QTextCursor cursor() const { return text ? text->textCursor() : plain->textCursor(); }
    void setCursor(const QTextCursor &c) const { text ? text->setTextCursor(c) : plain->setTextCursor(c); }
    QTextCursor cursorAt(const QPoint &pos) const
    {
        return text ? text->cursorForPosition(pos) : plain->cursorForPosition(pos);
    }
};

TextBox textBoxOf(QObject *control)
{
    auto *w = qobject_cast<QWidget *>(control);
    if (!w)
        return {};
    for (QWidget *c : {w, w->parentWidget()}) {
        auto *area = qobject_cast<QAbstractScrollArea *>(c);
        if (!area || (c != w && area->viewport() != w))
            continue;
        TextBox b{qobject_cast<QTextEdit *>(c), qobject_cast<QPlainTextEdit *>(c)};
        if ((b.text && b.text->isReadOnly()) || (b.plain && b.plain->isReadOnly()))
            return {};
        return b;
    }
    return {};
}

// Puts data into a box of several lines at its cursor: through its own paste when that reads
// within the bounds, else the plain text, read as a one-line box's.
bool insertIntoTextBox(const TextBox &b, const QMimeData *data)
{
    if (b.readsForItself()) {
        if (b.text)
            TextEditOpener::insert(b.text, data);
        else
            PlainTextEditOpener::insert(b.plain, data);
        return true;
    }
    const PastedData::Text t = PastedData::text(data, PasteLimits::MaxTextBytes);
    if (PastedData::refuseIfTooLarge(t, PasteLimits::MaxTextBytes) || !b || t.status != PastedData::Read ||
        t.text.isEmpty())
        return false;
    if (b.text)
        b.text->insertPlainText(t.text);
    else
        b.plain->insertPlainText(t.text);
    return true;
}

bool pasteIntoTextBox(const TextBox &b, QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && insertIntoTextBox(b, clipboard->mimeData(mode));
}

// The pop-up menu of a box of several lines, as the toolkit's, but for Paste, which reads nothing
// before it is chosen.
void showTextBoxMenu(const TextBox &b, const QContextMenuEvent *event)
{
    QAbstractScrollArea *box = b.box();
    auto *menu = new QMenu(box);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool selection = b.cursor().hasSelection();
    const QTextDocument *document = b.text ? b.text->document() : b.plain->document();
    const auto tr = [](const char *text) { return QCoreApplication::translate("QWidgetTextControl", text); };
    const QPointer<QAbstractScrollArea> guard(box);
    const auto slot = [guard](const char *member) {
        return [guard, member] {
            if (guard)
                QMetaObject::invokeMethod(guard, member);
        };
    };
    QObject::connect(
        LinePaste::menuItem(menu, tr("&Undo"), QKeySequence::Undo, document->isUndoAvailable(), "edit-undo"),
        &QAction::triggered, box, slot("undo"));
    QObject::connect(
        LinePaste::menuItem(menu, tr("&Redo"), QKeySequence::Redo, document->isRedoAvailable(), "edit-redo"),
        &QAction::triggered, box, slot("redo"));
    menu->addSeparator();
    QObject::connect(LinePaste::menuItem(menu, tr("Cu&t"), QKeySequence::Cut, selection, "edit-cut"),
                     &QAction::triggered, box, slot("cut"));
    QObject::connect(LinePaste::menuItem(menu, tr("&Copy"), QKeySequence::Copy, selection, "edit-copy"),
                     &QAction::triggered, box, slot("copy"));
    QObject::connect(
        LinePaste::menuItem(menu, tr("&Paste"), QKeySequence::Paste, true, "edit-paste"), &QAction::triggered,
        box, [guard] { ForeignDataGate::paste(guard); }, Qt::QueuedConnection);
    QObject::connect(
        LinePaste::menuItem(menu, tr("Delete"), QKeySequence::UnknownKey, selection, "edit-delete"),
        &QAction::triggered, box, [b] {
            if (b) {
                QTextCursor c = b.cursor();
                c.removeSelectedText();
                b.setCursor(c);
            }
        });
    menu->addSeparator();
    QObject::connect(LinePaste::menuItem(menu, tr("Select All"), QKeySequence::SelectAll,
                                         !document->isEmpty(), "select-all"),
                     &QAction::triggered, box, slot("selectAll"));
    menu->popup(event->globalPos());
}

// What the menu key does, for Shift+F10: the control with the focus is asked for its pop-up menu
// at its cursor.
void openMenuByKey(QWidget *control, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = control->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at), modifiers);
    QCoreApplication::sendEvent(control, &menu);
}

// A menu asked for from the keyboard (the menu key, Shift+F10, a button's menu opened by its
// letter, Space or Return) opens with its first item chosen, so that Return takes it, as the
// desktop's menus do; one opened by the mouse has none chosen. The request stands until a menu
// shows or the user presses a button.
class KeyboardMenus
{
public:
    void see(QObject *watched, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::ContextMenu:
            m_asked = static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard &&
                      !blockedByModal(static_cast<QWidget *>(watched));
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            m_asked = !blockedByModal(static_cast<QWidget *>(watched));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_asked = false;
            break;
        case QEvent::Show:
            if (auto *menu = qobject_cast<QMenu *>(watched); menu && m_asked) {
                m_asked = false;
                chooseFirst(menu);
            }
            break;
        default:
            break;
        }
    }

private:
    // Once the menu has taken its show: chosen as the Down key chooses it, which passes over
    // separators and what cannot be chosen, and opens no submenu.
    static void chooseFirst(QMenu *menu)
    {
        QMetaObject::invokeMethod(
            menu,
            [menu] {
                if (!menu->isVisible() || menu->activeAction())
                    return;
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &down);
            },
            Qt::QueuedConnection);
    }

    bool m_asked = false;
};

class Gate : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every drag from another program, whatever widget it reaches.
        PastedData::standInForDrag(event);
        if (watched->isWidgetType())
            m_menus.see(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        // Input to a window below a modal window is not this gate's to take (see blockedByModal).
        if (!widget || blockedByModal(widget))
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return key(widget, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonRelease:
            return middleButton(widget, static_cast<QMouseEvent *>(event));
        case QEvent::ContextMenu:
            return contextMenu(widget, static_cast<QContextMenuEvent *>(event));
        case QEvent::InputMethod:
            return inputMethod(widget, static_cast<QInputMethodEvent *>(event));
        default:
            return drop(widget, static_cast<QDropEvent *>(event));
        }
    }

private:
    static bool key(QWidget *widget, QKeyEvent *key)
    {
        if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            // Once, for the control the key came to; not inside a menu already open.
            if (widget != QApplication::focusWidget() || QApplication::activePopupWidget())
                return false;
            key->accept();
            openMenuByKey(widget, key->modifiers());
            return true;
        }
        if (!key->matches(QKeySequence::Paste))
            return false;
        if (QLineEdit *line = LinePaste::lineOf(widget); line && !line->isReadOnly()) {
            key->accept();
            LinePaste::paste(line);
            return true;
        }
        if (const TextBox box = textBoxOf(widget); box && !box.readsForItself()) {
            key->accept();
            pasteIntoTextBox(box, QClipboard::Clipboard);
            return true;
        }
        return false;
    }

    // A tool that types through the input method (dictation) may hand a whole text over at once:
    // one longer than typing brings goes in as a paste of it would, within the box's bounds.
    static bool inputMethod(QWidget *widget, QInputMethodEvent *event)
    {
        constexpr qsizetype TypedAtOnce = 256;
        if (event->commitString().size() <= TypedAtOnce || !event->preeditString().isEmpty() ||
            event->replacementLength() != 0)
            return false;
        QWidget *box = widget;
        if (const TextBox b = textBoxOf(widget))
            box = b.box(); // its viewport's event is the box's
        if (!ForeignDataGate::takesText(box))
            return false;
        event->accept();
        ForeignDataGate::insertText(box, event->commitString(), -1, -1);
        return true;
    }

    static bool middleButton(QWidget *widget, QMouseEvent *mouse)
    {
        if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        if (auto *line = qobject_cast<QLineEdit *>(widget); line && !line->isReadOnly()) {
            mouse->accept();
            line->deselect();
            LinePaste::paste(line, QClipboard::Selection);
            return true;
        }
        const TextBox box = textBoxOf(widget);
        if (!box || widget != box.box()->viewport() || box.readsForItself())
            return false;
        mouse->accept();
        box.setCursor(box.cursorAt(mouse->position().toPoint()));
        pasteIntoTextBox(box, QClipboard::Selection);
        return true;
    }

    static bool contextMenu(QWidget *widget, QContextMenuEvent *event)
    {
        if (widget->contextMenuPolicy() == Qt::DefaultContextMenu && LinePaste::showMenu(widget, event)) {
            event->accept();
            return true;
        }
        // A box's viewport takes the event for the box, whose own policy decides.
        const TextBox box = textBoxOf(widget);
        if (!box || box.readsForItself() || box.box()->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        event->accept();
        showTextBoxMenu(box, event);
        return true;
    }

    static bool drop(QWidget *widget, QDropEvent *drop)
    {
        // Text another program drops on a one-line box: said when it is longer than the box takes.
        auto *line = qobject_cast<QLineEdit *>(widget);
        if (!line || line->isReadOnly() || drop->source() || !drop->mimeData() ||
            !drop->mimeData()->hasText())
            return false;
        LinePaste::drop(line, drop);
        return true;
    }

    KeyboardMenus m_menus;
};

} // namespace

void ForeignDataGate::install()
{
    static QPointer<Gate> installed;
    if (installed || !qApp)
        return;
    installed = new Gate(qApp);
    qApp->installEventFilter(installed);
    ScreenReaderPaste::install(
        [](QWidget *control, int position) { return paste(control, QClipboard::Clipboard, position); });
}

bool ForeignDataGate::paste(QWidget *control, QClipboard::Mode mode, int position)
{
    if (QLineEdit *line = LinePaste::lineOf(control)) {
        if (line->isReadOnly())
            return false;
        if (position >= 0) {
            line->deselect();
            line->setCursorPosition(position);
        }
        return LinePaste::paste(line, mode);
    }
    const TextBox box = textBoxOf(control);
    if (!box)
        return false;
    if (position >= 0) {
        QTextCursor c = box.cursor();
        c.setPosition(qBound(0, position, c.document()->characterCount() - 1));
        box.setCursor(c);
    }
    return pasteIntoTextBox(box, mode);
}

bool ForeignDataGate::takesText(const QObject *control)
{
    auto *c = const_cast<QObject *>(control);
    return LinePaste::lineOf(c) || qobject_cast<QTextEdit *>(c) || qobject_cast<QPlainTextEdit *>(c);
}

bool ForeignDataGate::insertText(QWidget *control, const QString &text, int start, int end)
{
    QMimeData data;
    data.setText(text);
    if (QLineEdit *line = LinePaste::lineOf(control)) {
        if (line->isReadOnly())
            return false;
        const int caret = line->cursorPosition();
        const int selectedFrom = line->selectionStart();
        const int selected = int(line->selectedText().size());
        const int size = int(line->text().size());
        const bool atCursor = start < 0;
        const int from = atCursor ? (selected > 0 ? selectedFrom : caret) : qMin(start, size);
        const int to = atCursor ? from + selected : end < 0 ? size : qBound(from, end, size);
        line->setSelection(from, to - from);
        if (text.isEmpty()) {
            if (from == to)
                return false;
            line->del();
            return true;
        }
        if (LinePaste::insert(line, &data))
            return true;
        // Refused: the box as it was.
        if (selected > 0)
            line->setSelection(selectedFrom, selected);
        else
            line->setCursorPosition(caret);
        return false;
    }
    const TextBox box = textBoxOf(control);
    if (!box)
        return false;
    const QTextCursor before = box.cursor();
    QTextCursor c = before;
    if (start >= 0) {
        const int last = std::max(c.document()->characterCount() - 1, 0);
        const int from = qMin(start, last);
        c.setPosition(from);
        c.setPosition(end < 0 ? last : qBound(from, end, last), QTextCursor::KeepAnchor);
    }
    if (text.isEmpty()) {
        if (!c.hasSelection())
            return false;
        c.removeSelectedText();
        box.setCursor(c);
        return true;
    }
    box.setCursor(c);
    const auto revision = [&box] {
        return box.text ? box.text->document()->revision() : box.plain->document()->revision();
    };
    const int was = revision();
    insertIntoTextBox(box, &data);
    // The box's own paste may let events run, and the box go meanwhile.
    if (!box)
        return false;
    if (revision() != was)
        return true;
    box.setCursor(before); // refused: the box as it was
    return false;
}

void ForeignDataGate::readsForItself(QWidget *box)
{
    box->setProperty(ReadsForItselfProperty, true);
}
