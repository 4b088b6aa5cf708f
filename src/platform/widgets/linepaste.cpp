#include "linepaste.h"

#include "toolkitlanguage.h"
#include "numberboxes.h"

#include "platform/clipboard/droppeddata.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

namespace {

// What a number box allows its arrows to do, asked as its own pop-up menu asks it.
struct SpinSteps : QAbstractSpinBox
{
    static StepEnabled of(const QAbstractSpinBox *box) { return (box->*(&SpinSteps::stepEnabled))(); }
};

// A menu item's text with the key that does the same, as the toolkit writes it.
QString withKey(const QString &text, QKeySequence::StandardKey key)
{
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return text;
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? text : text + QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}

QAction *addItem(QMenu *menu, const QString &text, bool enabled, const char *name)
{
    QAction *action = menu->addAction(text);
    action->setEnabled(enabled);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The invisible characters that steer a line's direction and joining, as the toolkit's menu
// offers them where right-to-left writing is in use.
void addControlCharacters(QMenu *menu, QLineEdit *edit)
{
    static constexpr struct
    {
        const char *text;
        char16_t character;
    } Characters[] = {
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "LRM Left-to-right mark"), u'\u200E'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "RLM Right-to-left mark"), u'\u200F'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "ZWJ Zero width joiner"), u'\u200D'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "ZWNJ Zero width non-joiner"), u'\u200C'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "ZWSP Zero width space"), u'\u200B'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "LRE Start of left-to-right embedding"),
         u'\u202A'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "RLE Start of right-to-left embedding"),
         u'\u202B'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "LRO Start of left-to-right override"), u'\u202D'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "RLO Start of right-to-left override"), u'\u202E'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "PDF Pop directional formatting"), u'\u202C'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "LRI Left-to-right isolate"), u'\u2066'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "RLI Right-to-left isolate"), u'\u2067'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "FSI First strong isolate"), u'\u2068'},
        {QT_TRANSLATE_NOOP("QUnicodeControlCharacterMenu", "PDI Pop directional isolate"), u'\u2069'},
    };
    menu->addSeparator();
    QMenu *sub = menu->addMenu(
        QCoreApplication::translate("QUnicodeControlCharacterMenu", "Insert Unicode control character"));
    const QPointer<QLineEdit> line(edit);
    for (const auto &c : Characters) {
        const QChar character(c.character);
        QObject::connect(sub->addAction(QCoreApplication::translate("QUnicodeControlCharacterMenu", c.text)),
                         &QAction::triggered, edit, [line, character] {
                             if (line)
                                 line->insert(QString(character));
                         });
    }
}

// The toolkit's pop-up menu of a line, but for Paste, which reads nothing before it is chosen.
// The Select All item is left to the caller.
QMenu *lineMenu(QLineEdit *edit)
{
    auto *menu = new QMenu(edit);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool editable = !edit->isReadOnly();
    const bool shown = edit->echoMode() == QLineEdit::Normal;
    const QPointer<QLineEdit> line(edit);
    const auto onLine = [&line](void (QLineEdit::*act)()) {
        return [line, act] {
            if (line)
                (line->*act)();
        };
    };
    if (editable) {
        QObject::connect(addItem(menu, withKey(QLineEdit::tr("&Undo"), QKeySequence::Undo),
                                 edit->isUndoAvailable(), "edit-undo"),
                         &QAction::triggered, edit, onLine(&QLineEdit::undo));
        QObject::connect(addItem(menu, withKey(QLineEdit::tr("&Redo"), QKeySequence::Redo),
                                 edit->isRedoAvailable(), "edit-redo"),
                         &QAction::triggered, edit, onLine(&QLineEdit::redo));
        menu->addSeparator();
        QObject::connect(addItem(menu, withKey(QLineEdit::tr("Cu&t"), QKeySequence::Cut),
                                 edit->hasSelectedText() && shown, "edit-cut"),
                         &QAction::triggered, edit, onLine(&QLineEdit::cut));
    }
    QObject::connect(addItem(menu, withKey(QLineEdit::tr("&Copy"), QKeySequence::Copy),
                             edit->hasSelectedText() && shown, "edit-copy"),
                     &QAction::triggered, edit, [line] {
                         if (line)
                             line->copy();
                     });
    if (editable) {
        // Chosen, the paste runs once the menu has closed.
        QObject::connect(
            addItem(menu, withKey(QLineEdit::tr("&Paste"), QKeySequence::Paste), true, "edit-paste"),
            &QAction::triggered, edit, [line] { LinePaste::paste(line); }, Qt::QueuedConnection);
        QObject::connect(addItem(menu, QLineEdit::tr("Delete"), edit->hasSelectedText(), "edit-delete"),
                         &QAction::triggered, edit, onLine(&QLineEdit::del));
    }
    // Where right-to-left writing is in use: the toolkit's hint for it, which X11 never sets, or
    // an interface or a box that reads right to left.
    if (editable && (QGuiApplication::styleHints()->useRtlExtensions() ||
                     toolkitLocale().textDirection() == Qt::RightToLeft || edit->isRightToLeft()))
        addControlCharacters(menu, edit);
    menu->addSeparator();
    return menu;
}

void showLineMenu(QLineEdit *edit, const QContextMenuEvent *event)
{
    QMenu *menu = lineMenu(edit);
    const QPointer<QLineEdit> line(edit);
    QObject::connect(addItem(menu, withKey(QLineEdit::tr("Select All"), QKeySequence::SelectAll),
                             !edit->text().isEmpty() && edit->selectedText() != edit->text(), "select-all"),
                     &QAction::triggered, edit, [line] {
                         if (line)
                             line->selectAll();
                     });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// A number box's menu: its line's, and its steps.
void showSpinMenu(QAbstractSpinBox *spin, QLineEdit *edit, const QContextMenuEvent *event)
{
    const QPointer<QMenu> menu = lineMenu(edit);
    QAction *all = addItem(menu, withKey(QAbstractSpinBox::tr("&Select All"), QKeySequence::SelectAll), true,
                           "select-all");
    menu->addSeparator();
    const QAbstractSpinBox::StepEnabled steps = SpinSteps::of(spin);
    QAction *up =
        addItem(menu, QAbstractSpinBox::tr("&Step up"), steps & QAbstractSpinBox::StepUpEnabled, "step-up");
    QAction *down = addItem(menu, QAbstractSpinBox::tr("Step &down"),
                            steps & QAbstractSpinBox::StepDownEnabled, "step-down");
    const QPointer<QAbstractSpinBox> box(spin);
    const QPoint at =
        event->reason() == QContextMenuEvent::Mouse
            ? event->globalPos()
            : spin->mapToGlobal(QPoint(event->pos().x(), 0)) + QPoint(spin->width() / 2, spin->height() / 2);
    const QAction *chosen = menu->exec(at);
    if (box && chosen) {
        if (chosen == up)
            box->stepBy(1);
        else if (chosen == down)
            box->stepBy(-1);
        else if (chosen == all)
            box->selectAll();
    }
    delete menu.data();
}

// Puts the text of data in at edit's cursor, within the bound of a card side's text and the
// length the box takes; text past either is refused and said.
bool insertFrom(QLineEdit *edit, const QMimeData *data, bool dropped)
{
    const QPointer<QLineEdit> line(edit);
    const PastedData::Text text = PastedData::text(data, PasteLimits::MaxTextBytes);
    if (PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes, dropped) || !line ||
        line->isReadOnly() || text.status != PastedData::Read || text.text.isEmpty())
        return false;
    const qsizetype room = line->maxLength() - (line->text().size() - line->selectedText().size());
    if (text.text.size() > room) {
        PastedData::Refusal refusal;
        refusal.kind = PastedData::Refusal::BoxLength;
        refusal.size = text.text.size();
        refusal.bound = qMax<qsizetype>(room, 0);
        refusal.dropped = dropped;
        PastedData::refuse(refusal);
        return false;
    }
    // A number box takes digits of any script as the digits it reads.
    line->insert(NumberBoxes::isNumberBox(line) ? NumberBoxes::latinDigits(text.text) : text.text);
    return true;
}

} // namespace

QLineEdit *LinePaste::lineOf(QObject *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

bool LinePaste::showMenu(QWidget *control, const QContextMenuEvent *event)
{
    QLineEdit *edit = lineOf(control);
    if (!edit)
        return false;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        showSpinMenu(spin, edit, event);
    else
        showLineMenu(edit, event);
    return true;
}

bool LinePaste::paste(QLineEdit *edit, QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!edit || edit->isReadOnly() || !clipboard)
        return false;
    return insertFrom(edit, clipboard->mimeData(mode), false);
}

bool LinePaste::insert(QLineEdit *edit, const QMimeData *data)
{
    if (!edit || edit->isReadOnly())
        return false;
    return insertFrom(edit, data, false);
}

QAction *LinePaste::menuItem(QMenu *menu, const QString &text, QKeySequence::StandardKey key, bool enabled,
                             const char *name)
{
    return addItem(menu, withKey(text, key), enabled, name);
}

void LinePaste::drop(QLineEdit *edit, QDropEvent *event)
{
    QDragLeaveEvent leave; // the box no longer shows where the text would go
    QCoreApplication::sendEvent(edit, &leave);
    edit->deselect();
    edit->setCursorPosition(edit->cursorPositionAt(event->position().toPoint()));
    // The source deletes a text it moved only once the box took it.
    DroppedData::accept(event, insertFrom(edit, event->mimeData(), true));
}
