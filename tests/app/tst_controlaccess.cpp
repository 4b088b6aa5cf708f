// Every window of the program, in English and in Persian, walked as a keyboard user and a screen
// reader meet it: each visible control a user can act on takes focus and is reached by Tab, has a
// name in words of the interface language (its label's, where it has one), and a control nobody
// can see is reported hidden.
#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "authoring/frmaddexcel.h"
#include "authoring/frmfontsetting.h"
#include "authoring/frmmsgboxadd.h"
#include "cards/mainplayer.h"
#include "cardview/flashcard.h"
#include "cardview/frmcapture.h"
#include "cardview/frmrecord.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmabout.h"
#include "core/frmads.h"
#include "core/frminputbox.h"
#include "core/frmlanguage.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/frmrepair.h"
#include "core/frmsend.h"
#include "core/frmsettings.h"
#include "core/frmspeechvoice.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "export/frmandroid.h"
#include "export/frmjar.h"
#include "export/frmmp3.h"
#include "films/frmmovie.h"
#include "films/frmsrt.h"
#include "films/frmtranslate.h"
#include "films/srtindex.h"
#include "library/ctlesson.h"
#include "library/frmchangeuser.h"
#include "library/frmchooselibrary.h"
#include "library/frmgroup.h"
#include "library/frmlabel.h"
#include "library/frmlibraryname.h"
#include "library/frmmove.h"
#include "library/frmsetpassword.h"
#include "library/library.h"
#include "library/userlogin.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "print/frmprintsettings.h"
#include "report/cardlistquery.h"
#include "report/diagram.h"
#include "report/frmchart.h"
#include "report/frmlist.h"
#include "setfiles/frmimportuser.h"
#include "setfiles/frmoldver.h"
#include "study/frmaddnew.h"
#include "study/frmtestdelays.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/screenshot.h"
#include "support/selectionfixture.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_programwindows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

#include <functional>

namespace {

// A control the walk lets pass, and why.
struct Exception
{
    const char *window;  // "*" for every window
    const char *control; // object name
    const char *kind;    // "reach", "name", "hidden"
    const char *reason;
};

const Exception Exceptions[] = {
    // The ribbon is entered by F10 or Alt and walked by the arrows, as desktop ribbons are; Tab
    // passes it by.
    {"*", "ACPRibbon1", "reach", "entered by F10 or Alt, walked by the arrow keys"},
    // Names that are the same in every language.
    {"FrmMP3", "OptHTML", "name", "a file format's name"},
    {"FrmTranslate", "Ch1Https", "name", "a protocol's name"},
    // This dialog keeps its design texts: it applies no interface language.
    {"FrmChooseLibrary", "CmbUsers", "name", "design texts in every language"},
    {"FrmChooseLibrary", "CmbLibraries", "name", "design texts in every language"},
    {"FrmChooseLibrary", "CmdOK", "name", "design texts in every language"},
    {"FrmChooseLibrary", "CmdCancel", "name", "design texts in every language"},
    // A button kept below the window's edge for its access key; it goes with the layout of
    // these two windows.
    {"FrmAbout", "CmdExit", "hidden", "kept outside the window for its access key"},
    {"FrmAds", "CmdOK", "hidden", "kept outside the window for its access key"},
};

bool excepted(const QString &window, const QString &control, const QString &kind)
{
    for (const Exception &e : Exceptions) {
        if ((qstrcmp(e.window, "*") == 0 || window == QLatin1String(e.window)) &&
            control == QLatin1String(e.control) && kind == QLatin1String(e.kind))
            return true;
    }
    return false;
}

QString controlName(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    const QVariant index = w->property("index");
    if (index.isValid())
        name += QLatin1Char('(') + index.toString() + QLatin1Char(')');
    return name;
}

bool isCompound(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTabBar *>(w) ||
           qobject_cast<const QScrollBar *>(w);
}

// A name being edited in place: the editor a list or tree has open over an item.
bool isItemEditor(const QWidget *w)
{
    const QWidget *viewport = w->parentWidget();
    auto *view = viewport ? qobject_cast<const QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport && view->indexWidget(view->currentIndex()) == w;
}

// A part of a compound control (a combo box's editor, a list's viewport, a tab bar's arrows):
// the compound control stands for it. An item's open editor is a control of its own.
bool insideCompound(const QWidget *w, const QWidget *window)
{
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QScrollBar *>(w))
        return true;
    for (const QWidget *c = w; c->parentWidget() && c != window; c = c->parentWidget()) {
        if (isItemEditor(c))
            return false;
        if (isCompound(c->parentWidget()))
            return true;
    }
    return false;
}

// What a user acts on: buttons, boxes, lists, sliders, tabs, and labels that answer a click; and
// whatever else Tab stops at (a read-only text, a chart), which a screen reader then reads.
bool actsOn(const QWidget *w)
{
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !qobject_cast<const QScrollBar *>(w))
        return true;
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
        qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTabBar *>(w) ||
        qobject_cast<const ACPRibbon *>(w))
        return true;
    if (qobject_cast<const QAbstractSlider *>(w))
        return !qobject_cast<const QScrollBar *>(w);
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->isCheckable();
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// A sibling drawn over the widget hides the part of it that it covers when it paints its whole
// area.
bool coveredBySibling(const QWidget *c, const QRect &inParent)
{
    const QObjectList &siblings = c->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(c) + 1; i < siblings.size(); ++i) {
        auto *above = qobject_cast<const QWidget *>(siblings.at(i));
        if (above && !above->isWindow() && above->isVisible() &&
            (above->autoFillBackground() || above->testAttribute(Qt::WA_OpaquePaintEvent)) &&
            above->geometry().contains(inParent))
            return true;
    }
    return false;
}

// Seen: shown, not empty, inside every parent up to the window (a control moved past its
// parent's edge is cut off where nobody sees it) and not under a panel drawn over it.
bool seen(const QWidget *w, const QWidget *window)
{
    if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return false;
    QRect r = w->rect();
    for (const QWidget *c = w; c != window; c = c->parentWidget()) {
        r.translate(c->pos());
        r &= c->parentWidget()->rect();
        if (r.isEmpty() || coveredBySibling(c, r))
            return false;
    }
    return true;
}

bool seenRect(const QRect &globalRect, const QWidget *window)
{
    return globalRect.isValid() && !globalRect.isEmpty() &&
           !(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) & globalRect).isEmpty();
}

bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isArabicScript(QChar c)
{
    return c.script() == QChar::Script_Arabic;
}

// What is wrong with a name, or nothing: words of the interface language, no symbols standing
// for words, no direction marks.
QString nameFault(const QString &name, bool persian)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("no name");
    int letters = 0;
    bool latin = false;
    bool arabic = false;
    for (const QChar c : name) {
        if (isDirectionMark(c))
            return QStringLiteral("direction mark in \"%1\"").arg(name);
        if (c.category() == QChar::Symbol_Other ||
            (c.category() == QChar::Symbol_Math && c != QLatin1Char('+')))
            return QStringLiteral("symbol in \"%1\"").arg(name);
        if (c.isLetter()) {
            ++letters;
            latin = latin || c.script() == QChar::Script_Latin;
            arabic = arabic || isArabicScript(c);
        }
    }
    if (letters < 2)
        return QStringLiteral("not words: \"%1\"").arg(name);
    if (persian && latin && !arabic)
        return QStringLiteral("not Persian: \"%1\"").arg(name);
    return QString();
}

// The label that names a control: a label whose buddy it is.
QLabel *buddyLabel(QWidget *control, QWidget *window)
{
    const auto labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy() == control)
            return label;
    }
    return nullptr;
}

QString spokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The widgets Tab stops at, walking the window's focus chain as the toolkit does.
QSet<const QWidget *> tabStops(QWidget *window)
{
    QSet<const QWidget *> stops;
    QWidget *w = window;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (w == window || !w)
            break;
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) &&
            w->isEnabled())
            stops.insert(w);
    }
    return stops;
}

const QWidget *focusTarget(const QWidget *w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

bool reachedInGroup(const QWidget *w, const QSet<const QWidget *> &stops)
{
    auto *radio = qobject_cast<const QRadioButton *>(w);
    if (!radio)
        return false;
    if (const QButtonGroup *group = radio->group(); group && group->exclusive()) {
        const auto buttons = group->buttons();
        return std::any_of(buttons.cbegin(), buttons.cend(),
                           [&](const QAbstractButton *b) { return stops.contains(b); });
    }
    if (!radio->autoExclusive())
        return false;
    for (const QObject *o : radio->parentWidget()->children()) {
        auto *other = qobject_cast<const QRadioButton *>(o);
        if (other && other->autoExclusive() && stops.contains(other))
            return true;
    }
    return false;
}

struct Finding
{
    QString control;
    QString kind;
    QString detail;
};

// Walks the accessibility tree below the window: a control reported showing must be seen. Notes
// every widget the walk meets.
void findHiddenShown(QAccessibleInterface *iface, QWidget *window, QList<Finding> &found,
                     QSet<const QObject *> &met, int depth = 0)
{
    if (!iface || depth > 40)
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        auto *w = qobject_cast<QWidget *>(child->object());
        if (w && w->isWindow())
            continue;
        met.insert(child->object());
        const bool shown = !child->state().invisible;
        if (shown) {
            const bool isSeen = w ? seen(w, window) : seenRect(child->rect(), window);
            if (!isSeen) {
                const QRect at = w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : child->rect();
                found.append({w ? controlName(w) : child->text(QAccessible::Name), QStringLiteral("hidden"),
                              QStringLiteral("reported showing, not seen (%1,%2 %3x%4 in %5x%6)")
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(at.width())
                                  .arg(at.height())
                                  .arg(window->width())
                                  .arg(window->height())});
            }
        }
        // A compound control's parts (a list's cells and headers, a text box's scroll bars) go
        // with it, except an item's open editor.
        if (w && !w->isVisible())
            continue;
        if (w && isCompound(w)) {
            for (int j = 0; j < child->childCount(); ++j) {
                QAccessibleInterface *part = child->child(j);
                auto *editor = part ? qobject_cast<QWidget *>(part->object()) : nullptr;
                if (editor && isItemEditor(editor))
                    met.insert(editor);
            }
            continue;
        }
        findHiddenShown(child, window, found, met, depth + 1);
    }
}

QList<Finding> walk(QWidget *window, bool persian)
{
    QList<Finding> found;
    const QSet<const QWidget *> stops = tabStops(window);
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != window || !actsOn(w) || insideCompound(w, window) || !seen(w, window))
            continue;
        const QString id = controlName(w);
        // A control screen readers are not to find (a key sink) is none of theirs.
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            iface && iface->state().invisible)
            continue;
        // (1) Focus and Tab; Tab stops at one button of a group of radio buttons, the arrows move
        // among them.
        if (w->isEnabled() && !reachedInGroup(w, stops)) {
            const QWidget *target = focusTarget(w);
            if (!(target->focusPolicy() & Qt::TabFocus))
                found.append({id, QStringLiteral("reach"), QStringLiteral("takes no focus from Tab")});
            else if (!stops.contains(target))
                found.append({id, QStringLiteral("reach"), QStringLiteral("not in the window's Tab chain")});
        }
        // (2) A name in words, its label's where it has one, never the tooltip in place of words
        // shown.
        if (auto *ribbon = qobject_cast<ACPRibbon *>(w)) {
            QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(ribbon);
            for (int i = 0; bar && i < bar->childCount(); ++i) {
                QAccessibleInterface *item = bar->child(i);
                if (!item || item->object() || item->state().invisible)
                    continue;
                const QString name = item->text(QAccessible::Name);
                const QString fault = nameFault(name, persian);
                if (!fault.isEmpty())
                    found.append({id + QStringLiteral(":") + name, QStringLiteral("name"), fault});
            }
            // The buttons are read in the order drawn: from the leading edge on.
            int lastEdge = -1;
            for (int i = 0; bar && i < bar->childCount(); ++i) {
                QAccessibleInterface *item = bar->child(i);
                if (!item || item->object() || item->role() != QAccessible::Button || item->state().invisible)
                    continue;
                const QRect r(ribbon->mapFromGlobal(item->rect().topLeft()), item->rect().size());
                const int edge = ribbon->isRightToLeft() ? ribbon->width() - r.right() : r.left();
                if (edge < lastEdge)
                    found.append({id + QStringLiteral(":") + item->text(QAccessible::Name),
                                  QStringLiteral("order"),
                                  QStringLiteral("read before a button drawn ahead of it")});
                lastEdge = edge;
            }
            continue;
        }
        const QString name = spokenName(w);
        QString fault = nameFault(name, persian);
        if (fault.isEmpty()) {
            if (QLabel *label = buddyLabel(w, window)) {
                QAccessibleInterface *l = QAccessible::queryAccessibleInterface(label);
                const QString labelName = l ? l->text(QAccessible::Name).trimmed() : QString();
                if (!labelName.isEmpty() &&
                    !name.contains(labelName.chopped(labelName.endsWith(QLatin1Char(':')))))
                    fault = QStringLiteral("\"%1\" is not its label's \"%2\"").arg(name, labelName);
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                const QString shown = QString(button->text()).remove(QLatin1Char('&')).trimmed();
                if (!nameFault(shown, persian).isEmpty())
                    ; // a picture or a symbol: named otherwise
                else if (name != shown && name == button->toolTip())
                    fault = QStringLiteral("named by its tooltip \"%1\", shows \"%2\"").arg(name, shown);
            }
        }
        if (!fault.isEmpty())
            found.append({id, QStringLiteral("name"), fault});
        // An editable list's edit field is an object of its own to a screen reader, which reads
        // it when the list takes the focus: it carries the list's name.
        if (auto *box = qobject_cast<QComboBox *>(w); box && box->isEditable() && box->lineEdit()) {
            const QString editName = spokenName(box->lineEdit());
            QString editFault = nameFault(editName, persian);
            if (editFault.isEmpty() && editName != name)
                editFault = QStringLiteral("edit field \"%1\" is not its list's \"%2\"").arg(editName, name);
            if (!editFault.isEmpty())
                found.append({id + QStringLiteral(":edit"), QStringLiteral("name"), editFault});
        }
    }
    // (3) Hidden when nobody can see it; and what is drawn is read: every control and every
    // label with words that is seen is on the screen reader's tree.
    QSet<const QObject *> met;
    findHiddenShown(QAccessible::queryAccessibleInterface(window), window, found, met);
    for (QWidget *w : widgets) {
        if (w->window() != window || insideCompound(w, window) || !seen(w, window) || met.contains(w))
            continue;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            iface && iface->state().invisible)
            continue; // kept from screen readers on purpose
        auto *label = qobject_cast<QLabel *>(w);
        const bool words = label && label->pixmap().isNull() && !label->text().trimmed().isEmpty();
        if (words || actsOn(w))
            found.append(
                {controlName(w), QStringLiteral("unheard"), QStringLiteral("seen but not on the tree")});
    }
    // (4) A picture that is seen is read as what it shows, unless it is kept from screen readers.
    for (QWidget *w : widgets) {
        auto *label = qobject_cast<QLabel *>(w);
        if (!label || label->pixmap().isNull() || w->window() != window || insideCompound(w, window) ||
            !seen(w, window) || actsOn(w))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->state().invisible)
            continue;
        if (const QString fault = nameFault(iface->text(QAccessible::Name), persian); !fault.isEmpty())
            found.append({controlName(w), QStringLiteral("name"), QStringLiteral("picture: ") + fault});
    }
    return found;
}

} // namespace

class TstControlAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_fx = std::make_unique<Fixture>();
        QVERIFY(m_fx->data.isValid());
        m_fx->fill();
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        wireProgram();
        // A window that asks on opening hears "no" (or Cancel).
        Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return QVariant(); });
    }

    void cleanupTestCase()
    {
        Prompt::clear();
        m_fx.reset();
    }

    void everyControlReachedAndNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("window");
        const auto list = windows(nullptr); // the names only
        for (const char *language : {"en", "fa"}) {
            for (int i = 0; i < list.size(); ++i)
                QTest::addRow("%s %s", qPrintable(list.at(i).name), language)
                    << QString::fromLatin1(language) << i;
        }
    }

    void everyControlReachedAndNamed()
    {
        QFETCH(QString, language);
        QFETCH(int, window);
        useShippedLanguage(language);
        const auto list = windows(m_fx.get());
        const QString windowName = list.at(window).name;
        QPointer<QWidget> w = list.at(window).open();
        QVERIFY(w);
        w->show();
        QApplication::setActiveWindow(w);
        QTest::qWait(50);
        // The study view as its user meets it: with the due card asked.
        if (auto *view = qobject_cast<Quendal *>(w.data()))
            QVERIFY(QTest::qWaitFor([view] { return view->CardShown(); }, HangGuardMs));
        const Step &afterShown = list.at(window).afterShown;
        const bool broughtUp = !afterShown || afterShown(w);
        // Once more at another size, as a window is when its user sizes it.
        w->resize(w->size() + QSize(1, 1));
        QTest::qWait(20);

        QStringList faults;
        int excused = 0;
        QString sizeName;
        const auto check = [&] {
            faults.clear();
            excused = 0;
            for (const Finding &f : walk(w, language == QLatin1String("fa"))) {
                const QString control = f.control.section(QLatin1Char(':'), 0, 0);
                if (excepted(windowName, control, f.kind)) {
                    ++excused;
                    continue;
                }
                faults << QStringLiteral("%1 %2 (%3): %4").arg(f.kind, f.control, sizeName, f.detail);
            }
            return faults.isEmpty();
        };
        // A window lays itself out again by its own timers after a resize: on a slow build they
        // may not have run yet, so the walk is made again until they have (or the hang guard passes).
        sizeName = QStringLiteral("default size");
        QStringList found;
        if (!QTest::qWaitFor(check, HangGuardMs))
            found << faults;
        shot(*w, QStringLiteral("%1-%2").arg(windowName, language));
        // And at the smallest size its user can give it.
        const QSize least = w->minimumSize();
        if (!least.isNull() && least != w->maximumSize()) {
            w->resize(least.width() > 0 ? least.width() : w->width(),
                      least.height() > 0 ? least.height() : w->height());
            QTest::qWait(20);
            sizeName = QStringLiteral("smallest size");
            if (!QTest::qWaitFor(check, HangGuardMs))
                found << faults;
            shot(*w, QStringLiteral("%1-%2-smallest").arg(windowName, language));
        }
        qInfo().noquote() << windowName << language << "found" << found.size() << "excepted" << excused;
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->close();
            delete w;
        }
        appState().hostedView = nullptr;
        QVERIFY(broughtUp);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String("\n    "))));
    }

    // What a screen reader hears of controls that were read as something else: About's version
    // line and description as the links they are, not as buttons; the phone window's count box by
    // what it counts; the Report's box chart by its name and its columns in words, each box named
    // as the other windows name it, with the interface language's digits.
    void heardAsWhatTheyAre_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("window");
        for (const char *language : {"en", "fa"}) {
            for (const char *window : {"FrmAbout", "FrmJar", "FrmChart"})
                QTest::addRow("%s %s", window, language)
                    << QString::fromLatin1(language) << QString::fromLatin1(window);
        }
    }
    void heardAsWhatTheyAre()
    {
        QFETCH(QString, language);
        QFETCH(QString, window);
        useShippedLanguage(language);
        const auto heard = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w); };
        if (window == QLatin1String("FrmAbout")) {
            FrmAbout w;
            for (QLabel *line : w.Label1) {
                QCOMPARE(heard(line)->role(), QAccessible::Link);
                QVERIFY(!heard(line)->text(QAccessible::Name).isEmpty());
            }
        } else if (window == QLatin1String("FrmJar")) {
            FrmJar w;
            // "Add Suggestions" and the number of them.
            const QString counted = w.ChkAdd->text().remove(QLatin1Char('&')).section(QLatin1Char(' '), -1);
            const QString name = heard(w.CmbNAdd)->text(QAccessible::Name);
            QVERIFY2(name.contains(counted, Qt::CaseInsensitive),
                     qPrintable(name + QStringLiteral(" / ") + counted));
            QCOMPARE(heard(w.CmbNAdd->lineEdit())->text(QAccessible::Name), name);
        } else {
            FrmChart w;
            w.Timer1.stop();
            QAccessibleInterface *chart = heard(w.MSChart1);
            QCOMPARE(chart->text(QAccessible::Name), GetLangText(QStringLiteral("%230%")));
            const QString columns = chart->text(QAccessible::Description);
            // One card due in box 1, one waiting in box 2 (the fixture).
            const QLocale locale = interfaceLocale();
            for (const auto &[box, total, due] : {std::tuple{1, 1, 1}, {2, 1, 0}, {3, 0, 0}}) {
                const QString column = GetLangText(QStringLiteral("chartcolumn"))
                                           .arg(boxName(box), locale.toString(total), locale.toString(due));
                QVERIFY2(columns.contains(column), qPrintable(columns));
            }
            // As the box button of a card says it, in the digits of the language.
            QVERIFY2(columns.contains(GetLangText(QStringLiteral("%48%")) + locale.toString(3)),
                     qPrintable(columns));
            // So are the counts over the columns and on the bar below, and the bar's segments as
            // they are heard.
            QString written = columns;
            for (int box = 1; box <= 10; ++box)
                written += w.LblBox.at(box)->text() + w.LblBox2.at(box)->text();
            for (QPushButton *segment : w.Diagram1->findChildren<QPushButton *>()) {
                if (!segment->isHidden())
                    written += heard(segment)->text(QAccessible::Name);
            }
            const bool latinDigits = std::any_of(written.cbegin(), written.cend(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            });
            QCOMPARE(latinDigits, language == QLatin1String("en"));
        }
    }

    // Tab goes as the eye does in the translation window: from the first language to the swap
    // button standing between the two, then to the second.
    void translationSwapBetweenLanguages()
    {
        useShippedLanguage(QStringLiteral("en"));
        FrmTranslate w;
        w.show();
        QStringList order;
        QWidget *at = w.CmbFrom;
        for (int guard = 0; guard < 200 && order.size() < 2; ++guard) {
            at = at->nextInFocusChain();
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(&w) && !insideCompound(at, &w))
                order << at->objectName();
        }
        QCOMPARE(order, (QStringList{"CmdReplaceLang", "CmbTo"}));
    }

private:
    std::unique_ptr<Fixture> m_fx;
};

QTEST_MAIN(TstControlAccess)
#include "tst_controlaccess.moc"
