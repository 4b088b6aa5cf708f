#include "study/frmaddnew.h"
#include "study/frmtestdelays.h"
#include "study/quendal.h"

#include "cards/cardcopy.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/cardbutton.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "core/writefailuretext.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "support/faultydisk.h"
#include "support/hangguard.h"
#include "support/openquestion.h"
#include "support/shippedlanguage.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

// A card of the fixture set: box, days from now until it is due (negative: overdue), disabled.
int addCard(int number, int box, double dueInDays, bool disabled = false, int flashMod = 1)
{
    const QString guid = QString(16, QChar(u'A' + number % 26));
    return int(Database::insert(
        QStringLiteral(
            "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,boxnumber,"
            "nextaskdate,disabled,flashmod) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
        {appState().UserId(), appState().LibraryId(), number, guid, QStringLiteral("card %1").arg(number),
         QStringLiteral("word %1").arg(number), QStringLiteral("meaning %1").arg(number), box,
         SerialDate::now() + dueInDays, disabled ? 1 : 0, flashMod}));
}

int addGroup(const QString &name, int sort)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO [group](groupname,libraryid,sortnumber,parentgroup) VALUES(?,?,?,0)"),
        {name, appState().LibraryId(), sort}));
}

void link(int group, int card)
{
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                   {group, card});
}

int addTag(int card)
{
    const int tag = int(Database::insert(
        QStringLiteral("INSERT INTO label(labelname,libraryid) VALUES('t',?)"), {appState().LibraryId()}));
    Database::exec(QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
                   {tag, card, appState().LibraryId()});
    return tag;
}

struct Row
{
    int box = 0;
    bool disabled = false;
    double next = 0;
};

Row cardRow(int id)
{
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT boxnumber, disabled, nextaskdate FROM flashcard WHERE id=?"), {id});
    q.next();
    return {q.value(0).toInt(), q.value(1).toInt() != 0, q.value(2).toDouble()};
}

// The history as (card, box, answer) triples, oldest first.
QList<QList<int>> history()
{
    QList<QList<int>> rows;
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT flashcardid, boxnumber, answer FROM flashcardhistory ORDER BY id"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    return rows;
}

// The study view as the main window hosts it. Unless told to wait, the first card's 800 ms
// reveal is cut short once it has started.
std::unique_ptr<Quendal> openView(QSize size = QSize(900, 640), bool waitForReveal = false)
{
    auto view = std::make_unique<Quendal>();
    appState().hostedView = view.get();
    view->resize(size);
    view->show();
    // The offscreen platform activates no window by itself; the keys need an active one.
    QApplication::setActiveWindow(view.get());
    view->Timer1.stop(); // its one-time nudge of the height would move the layout under the tests
    if (!waitForReveal) {
        // The callers check that a card came; a wait that runs out shows there.
        const bool started =
            QTest::qWaitFor([&] { return view->TmrNext.isActive() || view->CardShown(); }, HangGuardMs);
        if (started && view->TmrNext.isActive())
            view->TmrNext_Timer();
    }
    return view;
}

// Both sides seen, so the next card comes at once rather than after the 800 ms reveal.
void revealBoth(Quendal &q)
{
    q.FlashCard1->setShow(3);
    q.FlashCard2->setShow(3);
}

// Sends a key to the key sink (or, with no card on show, to the status line standing in for
// it) the way the keyboard does: to the widget that has the focus.
void pressKey(Quendal &q, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The modal pause at the start leaves no window active on the offscreen platform.
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(&q);
    QWidget *target = QApplication::focusWidget();
    QWidget *sink = q.FlashCard1->isHidden() ? static_cast<QWidget *>(q.Label1) : q.TxtKeyPress;
    QVERIFY2(target == sink, "the key sink should have the focus");
    QTest::keyClick(target, key, modifiers);
}

// Every new-cards question is answered Cancel and counted; any other question fails the test.
void declineNewCards(int &asked)
{
    Prompt::setAnswerer([&asked](const Prompt::Question &q) -> QVariant {
        if (q.kind == Prompt::Modal && q.extra.toString() == "FrmAddNew") {
            ++asked;
            return QVariantList{2, "10"}; // Cancel
        }
        qFatal("unexpected question: %s", qPrintable(q.text));
        return {};
    });
}

// The group panel as the program's wiring gives it, reduced to its Group List button.
class GroupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GroupPanel(QWidget *parent) : QWidget(parent)
    {
        groupList = new QPushButton(QStringLiteral(">"), this);
        groupList->setObjectName(QStringLiteral("CmdExpand"));
        groupList->setToolTip(QStringLiteral("Group List"));
        groupList->setGeometry(0, 0, 20, 200);
        setFixedWidth(20);
    }
    Q_INVOKABLE void Load() {}
    Q_INVOKABLE void SetPic() {}
    Q_INVOKABLE void MnuSelect_Click() {}

    QPushButton *groupList = nullptr;

Q_SIGNALS:
    void EventTo(int, QString);
    void Resize();
};

// Whether w is, or lies inside, one of the view's card views.
bool inCardView(const Quendal &q, const QWidget *w)
{
    for (const FlashCard *card : q.cardViews()) {
        if (card && (w == card || card->isAncestorOf(w)))
            return true;
    }
    return false;
}

// The controls of the card views a screen reader finds shown, walking the view's accessibility
// tree.
QStringList cardControlsSpoken(const Quendal &q, QAccessibleInterface *iface, int depth = 0)
{
    QStringList found;
    for (int i = 0; iface && depth < 40 && i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        auto *w = qobject_cast<QWidget *>(child->object());
        if (w && w != q.FlashCard1 && w != q.FlashCard2 && inCardView(q, w))
            found << w->objectName();
        found << cardControlsSpoken(q, child, depth + 1);
    }
    return found;
}

} // namespace

class TstQuendal : public QObject
{
    Q_OBJECT
public:
    // The read-only mount of a log file needs a mount namespace of the test's own.
    static void initMain() { SmallDisk::enter(); }

private Q_SLOTS:
    void initTestCase() { FaultyDisk::install(); }

    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        coreHooks().createGroupTree = nullptr;
    }
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        coreHooks().createGroupTree = nullptr;
    }

    // A set name of more than 10 characters shows its first 7 and "..."; a name still too long
    // for the ribbon's room is cut further. The group and tag filters keep their short forms.
    void setLabel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("caption"); // empty: the name is cut, the filters are whole
        QTest::newRow("example") << 900 << "English Words"
                                 << "Animals"
                                 << "verbs"
                                 << "English...[Anim..]{verbs}";
        QTest::newRow("ten characters whole") << 900 << "0123456789"
                                              << ""
                                              << ""
                                              << "0123456789";
        QTest::newRow("eleven characters cut") << 900 << "0123456789A"
                                               << ""
                                               << ""
                                               << "0123456...";
        QTest::newRow("Persian name cut") << 900 << "لغات انگلیسی روزانه"
                                          << ""
                                          << ""
                                          << "لغات ان...";
        QTest::newRow("a character of two units at the cut") << 900 << "Smile 😀 and more"
                                                             << ""
                                                             << ""
                                                             << "Smile 😀...";
        QTest::newRow("group of five whole") << 900 << "Set"
                                             << "Birds"
                                             << ""
                                             << "Set[Birds]";
        QTest::newRow("group of six cut") << 900 << "Set"
                                          << "Mammal"
                                          << ""
                                          << "Set[Mamm..]";
        // Too narrow for the name's short form: cut further.
        QTest::newRow("narrow view") << 295 << "A rather long name for a set of English words"
                                     << "Animals"
                                     << ""
                                     << "";
    }
    void setLabel()
    {
        QFETCH(int, width);
        QFETCH(QString, set);
        QFETCH(QString, group);
        QFETCH(QString, tags);
        QFETCH(QString, caption);
        TestDataFolder data;
        data.addUserAndSet();
        Quendal q;
        q.resize(width, 600);
        q.TmrResize_Timer();
        q.SetLbl(set, group, tags);
        if (!caption.isEmpty()) {
            QCOMPARE(q.setLabel(), caption);
        } else {
            QVERIFY2(q.setLabel().endsWith(QStringLiteral("…[Anim..]")), qPrintable(q.setLabel()));
            QVERIFY(q.setLabel().size() < QStringLiteral("A rathe...[Anim..]").size());
        }
        // The label lies between the tabs and the counters.
        const QRect label = q.Lb1LibraryName->geometry();
        QVERIFY(label.right() < q.LblKnow->geometry().left());
        for (const QString &tab : q.ACPRibbon1->tabIds())
            QVERIFY(!q.ACPRibbon1->tabRect(tab).intersects(label));
    }

    // The view's parts have their places in both directions from the moment it is on show: the
    // counters and the set name on the ribbon (also before the first layout, as the set is named
    // while the ribbon has yet to take the view's width), the answer buttons in their panel and
    // the status line in the status strip. Right to left they stand mirrored.
    void placedFromTheStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void placedFromTheStart()
    {
        QFETCH(QString, language);
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(language);
        const auto english = qScopeGuard([] { useShippedLanguage(QStringLiteral("en")); });
        Quendal q;
        q.resize(900, 600);
        q.SetLbl(QStringLiteral("Words"), QString(), QString());
        // Whatever is not hidden lies on the ribbon; the name may be hidden while there is no room
        // for it, never once laid out.
        const auto onRibbon = [&] {
            for (const QLabel *label : {q.LblKnow, q.LblDontKnow, q.Lb1LibraryName}) {
                if (label->isHidden())
                    continue;
                QVERIFY2(q.ACPRibbon1->rect().contains(label->geometry()), qPrintable(label->objectName()));
            }
        };
        onRibbon();
        QVERIFY(!q.LblKnow->isHidden() && !q.LblDontKnow->isHidden());

        q.show(); // no wait for the layout timer
        onRibbon();
        QVERIFY(!q.Lb1LibraryName->isHidden());
        QCOMPARE(q.Lb1LibraryName->text(), QStringLiteral("Words"));
        for (const QWidget *button : {q.CmdIKnow, q.cmdDontKnow, q.CmdOkMore, q.CmdBack})
            QVERIFY2(q.PicButtons->rect().contains(button->geometry()), qPrintable(button->objectName()));
        QVERIFY(!q.Label1->geometry().isEmpty());
        QVERIFY(q.PicStatus->rect().contains(q.Label1->geometry()));

        const bool rightToLeft = language == QLatin1String("fa");
        QCOMPARE(q.LblDontKnow->x() < q.LblKnow->x(), rightToLeft);
        QCOMPARE(q.LblKnow->x() < q.Lb1LibraryName->x(), rightToLeft);
        QCOMPARE(q.cmdDontKnow->x() < q.CmdIKnow->x(), rightToLeft);
    }

    void audioTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("59") << 59 << "59";
        QTest::newRow("75") << 75 << "1:15";
        QTest::newRow("hour") << 3600 << "1:0";
        QTest::newRow("hour and five seconds") << 3605 << "1:5";
        QTest::newRow("1:1:1") << 3661 << "1:1:1";
    }
    void audioTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(Quendal::AudioTime(seconds), text);
    }

    void audioBar_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("played");
        QTest::addColumn<QRect>("fill");
        QTest::addColumn<int>("clickX");
        QTest::addColumn<qint64>("seekTo");
        // A bar of 200 by 14 pixels, a clip of 10 s.
        QTest::newRow("left to right, a third played")
            << Qt::LeftToRight << 66 << QRect(0, 0, 66, 14) << 50 << qint64(2500);
        QTest::newRow("right to left, a third played")
            << Qt::RightToLeft << 66 << QRect(134, 0, 66, 14) << 50 << qint64(7500);
        QTest::newRow("right to left, nothing played")
            << Qt::RightToLeft << 0 << QRect(200, 0, 0, 14) << 200 << qint64(0);
        QTest::newRow("right to left, all played")
            << Qt::RightToLeft << 200 << QRect(0, 0, 200, 14) << 0 << qint64(10000);
        QTest::newRow("more than the bar")
            << Qt::RightToLeft << 260 << QRect(0, 0, 200, 14) << 260 << qint64(0);
    }

    // The audio bar fills and seeks from the leading edge of the view's reading direction, and
    // the played part never leaves the bar.
    void audioBar()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, played);
        QFETCH(QRect, fill);
        QFETCH(int, clickX);
        QFETCH(qint64, seekTo);
        QCOMPARE(Quendal::audioBarFill(QSize(200, 14), played, direction), fill);
        QCOMPARE(Quendal::audioSeekPosition(clickX, 200, 10000, direction), seekTo);
    }

    // The audio bar's box is drawn around the played part and the position text, so the text
    // reads as inside the bar however little has played.
    void audioBarBox()
    {
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 2, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        q->TmrResize_Timer();
        auto *box = qobject_cast<QFrame *>(q->PicAudio);
        QVERIFY(box && box->frameWidth() > 0);
        const QRect inside = box->contentsRect();
        QCOMPARE(q->Lb1Audio->geometry(), inside);
        QVERIFY(inside.contains(q->LblAudio2->geometry()));
    }

    // Each answer from a button, the menu or a key writes the card and exactly one history row
    // (none for "Ask tomorrow"), moves the counters, and its undo (button or Backspace) takes it
    // back with the card shown again, both sides open.
    void answerAndUndo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("undoByKey");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("notKnown");
        QTest::newRow("I know button") << "CmdIKnow" << false << 3 << 0 << false << 1 << 0;
        QTest::newRow("I know Enter") << "Enter" << true << 3 << 0 << false << 1 << 0;
        QTest::newRow("I don't know button") << "cmdDontKnow" << true << 1 << 1 << false << 0 << 1;
        QTest::newRow("I don't know Space") << "Space" << false << 1 << 1 << false << 0 << 1;
        QTest::newRow("don't ask again menu") << "DontAskMnu" << false << 2 << 2 << true << 0 << 0;
        QTest::newRow("don't ask again Ctrl+Q") << "Ctrl+Q" << true << 2 << 2 << true << 0 << 0;
        QTest::newRow("ask tomorrow menu") << "MnuAskTomorrow" << true << 2 << -1 << false << 0 << 0;
        QTest::newRow("I know F5") << "F5" << false << 3 << 0 << false << 1 << 0;
        QTest::newRow("I don't know F4") << "F4" << true << 1 << 1 << false << 0 << 1;
        QTest::newRow("don't ask again F8") << "F8" << false << 2 << 2 << true << 0 << 0;
        QTest::newRow("ask tomorrow F9") << "F9" << true << 2 << -1 << false << 0 << 0;
    }
    void answerAndUndo()
    {
        QFETCH(QString, how);
        QFETCH(bool, undoByKey);
        QFETCH(int, box);
        QFETCH(int, answer);
        QFETCH(bool, disabled);
        QFETCH(int, known);
        QFETCH(int, notKnown);
        TestDataFolder data;
        data.addUserAndSet();
        const int a = addCard(1, 2, -2);
        const int b = addCard(2, 2, -1);
        Q_UNUSED(b);
        const double aNext = cardRow(a).next;
        appState().TestOrder = OrderBoxAscending;
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QVERIFY(q->CurrentFlashcardId() == a || q->CurrentFlashcardId() == b);
        const int id = q->CurrentFlashcardId();
        const Row before = cardRow(id);
        QCOMPARE(q->FlashCard1->id(), id);
        QCOMPARE(q->FlashCard2->id(), id);
        QVERIFY(!q->FlashCard2->isHidden());
        revealBoth(*q);

        if (how == "Enter")
            pressKey(*q, Qt::Key_Return);
        else if (how == "Space")
            pressKey(*q, Qt::Key_Space);
        else if (how == "Ctrl+Q")
            pressKey(*q, Qt::Key_Q, Qt::ControlModifier);
        else if (how == "F4" || how == "F5" || how == "F8" || how == "F9")
            pressKey(*q, Qt::Key(Qt::Key_F1 + how.mid(1).toInt() - 1));
        else if (how == "DontAskMnu")
            q->DontAskMnu->trigger();
        else if (how == "MnuAskTomorrow")
            q->MnuAskTomorrow->trigger();
        else
            QTest::mouseClick(q->findChild<QPushButton *>(how), Qt::LeftButton);

        QTRY_VERIFY(q->CurrentFlashcardId() != id);
        QVERIFY(q->CardShown());
        const Row after = cardRow(id);
        QCOMPARE(after.box, box);
        QCOMPARE(after.disabled, disabled);
        const QList<QList<int>> rows = history();
        if (answer < 0) {
            QVERIFY(rows.isEmpty());
            QVERIFY(qAbs(after.next - (SerialDate::now() + 1)) < 0.01);
        } else {
            QCOMPARE(rows, (QList<QList<int>>{{id, 2, answer}}));
        }
        QCOMPARE(q->LblKnow->text(), QString::number(known));
        QCOMPARE(q->LblDontKnow->text(), QString::number(notKnown));

        // Undo: the card comes back, open on both sides, enabled and due.
        q->SetFocus2();
        if (undoByKey)
            pressKey(*q, Qt::Key_Backspace);
        else
            QTest::mouseClick(q->CmdBack, Qt::LeftButton);
        QTRY_COMPARE(q->CurrentFlashcardId(), id);
        QVERIFY(q->CardShown());
        QCOMPARE(q->FlashCard1->showState(), qint16(1));
        QCOMPARE(q->FlashCard2->showState(), qint16(1));
        QCOMPARE(q->FlashCard1->id(), id);
        const Row undone = cardRow(id);
        QCOMPARE(undone.box, before.box);
        QVERIFY(!undone.disabled);
        // Due now, whatever the answer was ("Ask tomorrow" too), not at the date it had before.
        QVERIFY(undone.next <= SerialDate::now());
        QVERIFY(undone.next > before.next + 0.5);
        if (answer >= 0)
            QCOMPARE(history(), (QList<QList<int>>{{id, 2, answer + 128}}));
        QCOMPARE(q->LblKnow->text(), QString("0"));
        QCOMPARE(q->LblDontKnow->text(), QString("0"));
        QCOMPARE(q->session().UndoTop, 0);

        // A second undo only beeps.
        QTest::mouseClick(q->CmdBack, Qt::LeftButton);
        QCOMPARE(history().size(), answer < 0 ? 0 : 1);
        Q_UNUSED(aNext);
    }

    // An answer the database cannot take (its log file on a disk that can now only be read, a
    // failing disk, a database that can only be read) is said in the interface language with
    // what the user can do, not in SQLite's words; the card stays on show, nothing of the answer
    // is stored, and once the disk takes writes again the same answer is.
    void answerThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("language");
        QTest::newRow("log file on a disk that can only be read") << "read-only log"
                                                                  << "en";
        QTest::newRow("failing disk") << "failing disk"
                                      << "en";
        QTest::newRow("database that can only be read") << "read-only database"
                                                        << "en";
        QTest::newRow("in Persian") << "read-only log"
                                    << "fa";
    }
    void answerThatCannotBeWritten()
    {
        QFETCH(QString, cause);
        QFETCH(QString, language);
        if (cause == "read-only log")
            SKIP_WITHOUT_SMALL_DISK();
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(language);
        const int a = addCard(1, 2, -2);
        const int b = addCard(2, 2, -1);
        appState().TestOrder = OrderBoxAscending;
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        const int id = q->CurrentFlashcardId();
        QVERIFY(id == a || id == b);
        const Row before = cardRow(id);
        revealBoth(*q);
        QStringList said;
        Prompt::setAnswerer([&](const Prompt::Question &question) -> QVariant {
            if (question.kind != Prompt::MessageBox)
                qFatal("unexpected question: %s", qPrintable(question.text));
            said << question.text;
            return 1;
        });

        const QString log = Database::path() + QStringLiteral("-wal");
        const QByteArray logName = QFile::encodeName(log);
        QString what;
        if (cause == "read-only log") {
            // The log file on a mount of its own that can only be read; the engine's file stays
            // open on the disk below, so its writes are made to fail as the system fails them.
            QVERIFY(QFileInfo::exists(log));
            QVERIFY(::mount(logName.constData(), logName.constData(), nullptr, MS_BIND, nullptr) == 0);
            QVERIFY(::mount(nullptr, logName.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                            nullptr) == 0);
            FaultyDisk::setFault("-wal", EROFS);
            what = WriteFailureText(log, EROFS);
        } else if (cause == "failing disk") {
            FaultyDisk::setFault("-wal", EIO);
            what = GetLangText(QStringLiteral("dbioerror")).arg(isolatePath(Database::path()));
        } else {
            Database::exec(QStringLiteral("PRAGMA query_only=1"));
            what = GetLangText(QStringLiteral("dbreadonly")).arg(isolatePath(Database::path()));
        }
        const auto heal = [&] {
            if (cause == "read-only log")
                ::umount2(logName.constData(), MNT_DETACH);
            FaultyDisk::setFault({}, 0);
            Database::exec(QStringLiteral("PRAGMA query_only=0"));
        };
        auto healed = qScopeGuard(heal);
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);

        const QString check =
            GetLangText(QStringLiteral("dbwritecheck")).arg(isolatePath(QDir::cleanPath(data.path())));
        QCOMPARE(said, QStringList{what + QLatin1Char('\n') + check});
        QCOMPARE(q->CurrentFlashcardId(), id);
        QVERIFY(q->CardShown());
        QCOMPARE(history(), QList<QList<int>>());
        QCOMPARE(cardRow(id).box, before.box);

        heal();
        said.clear();
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(q->CurrentFlashcardId() != id, HangGuardMs);
        QCOMPARE(said, QStringList());
        QCOMPARE(history(), (QList<QList<int>>{{id, 2, 0}}));
        QCOMPARE(cardRow(id).box, 3);
    }

    // A user studies a whole set from the keyboard and the buttons: one history row per
    // answer, the counters and the status line follow.
    void studyWholeSet()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().languageText.setValue(QStringLiteral("%109%"), QStringLiteral("Card "));
        appState().languageText.setValue(QStringLiteral("%5%"), QStringLiteral(" of "));
        for (int i = 1; i <= 5; ++i)
            addCard(i, 1, -1);
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::MessageBox && q.buttons == 0)
                return 1; // nothing left to ask
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        auto q = openView(QSize(900, 640), true);
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QCOMPARE(q->Label1->text(), QString("Card 1 of 5"));

        // Side B is still covered: the answer is taken, then side B is uncovered and the next card
        // follows 800 ms later; a second answer meanwhile changes nothing.
        const int first = q->CurrentFlashcardId();
        QCOMPARE(q->FlashCard2->showState(), qint16(0));
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QCOMPARE(history().size(), 1);
        QCOMPARE(q->FlashCard2->showState(), qint16(1));
        QVERIFY(!q->CardShown());
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QCOMPARE(history().size(), 1);
        QCOMPARE(q->CurrentFlashcardId(), first);
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QVERIFY(q->CurrentFlashcardId() != first);
        QCOMPARE(q->Label1->text(), QString("Card 2 of 5"));

        const QStringList steps{"Space", "Enter", "cmdDontKnow", "Enter"};
        QSet<int> answered{first};
        for (const QString &step : steps) {
            const int id = q->CurrentFlashcardId();
            revealBoth(*q);
            q->SetFocus2();
            if (step == "Space")
                pressKey(*q, Qt::Key_Space);
            else if (step == "Enter")
                pressKey(*q, Qt::Key_Return);
            else
                QTest::mouseClick(q->findChild<QPushButton *>(step), Qt::LeftButton);
            if (answered.size() < 4)
                QTRY_VERIFY(q->CardShown() && q->CurrentFlashcardId() != id);
            else
                QTRY_COMPARE(history().size(), 5);
            answered.insert(id);
            // "I don't know" puts the card due again in two hours: it does not come back now.
        }
        QTRY_COMPARE(history().size(), 5);
        QCOMPARE(answered.size(), 5);
        QCOMPARE(q->LblKnow->text(), QString("3"));
        QCOMPARE(q->LblDontKnow->text(), QString("2"));
        QSqlQuery h = Database::query(
            QStringLiteral("SELECT count(DISTINCT flashcardid), sum(answer) FROM flashcardhistory"));
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toInt(), 5);
        QCOMPARE(h.value(1).toInt(), 2);
        // Nothing is due, no new card waits: the views are hidden and the message said so.
        QTRY_VERIFY(q->FlashCard1->isHidden());
        QVERIFY(q->FlashCard2->isHidden());
        QVERIFY(!q->CardShown());
    }

    // The next card over the four orders and the filters (random orders by the set of cards
    // that can come first).
    void nextCardChoice_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("firsts");
        // Fixture: a,b box 3 due; c box 1 due; d box 5 not due; e box 4 disabled; f box 0;
        // g box 2 due exactly now. Groups: g1 (sort 2) holds c and g, g2 (sort 1) holds b.
        // Tag t on a and c.
        QTest::newRow("box descending") << 0 << "" << QStringList{"a", "b"};
        QTest::newRow("box ascending") << 1 << "" << QStringList{"c"};
        QTest::newRow("group order") << 2 << "" << QStringList{"b"};
        QTest::newRow("group then box") << 3 << "" << QStringList{"b"};
        QTest::newRow("descending, group g1") << 0 << "group" << QStringList{"g"};
        QTest::newRow("ascending, group g1") << 1 << "group" << QStringList{"c"};
        QTest::newRow("group order, group g1") << 2 << "group" << QStringList{"c"};
        QTest::newRow("descending, tag") << 0 << "tag" << QStringList{"a"};
        QTest::newRow("group order, tag") << 2 << "tag" << QStringList{"c"};
        QTest::newRow("group then box, tag and group") << 3 << "both" << QStringList{"c"};
    }
    void nextCardChoice()
    {
        QFETCH(int, order);
        QFETCH(QString, filter);
        QFETCH(QStringList, firsts);
        TestDataFolder data;
        data.addUserAndSet();
        QHash<int, QString> names;
        const int a = addCard(1, 3, -1);
        names[a] = "a";
        const int b = addCard(2, 3, -0.5);
        names[b] = "b";
        const int c = addCard(3, 1, -2);
        names[c] = "c";
        names[addCard(4, 5, 3)] = "d";
        names[addCard(5, 4, -1, true)] = "e";
        names[addCard(6, 0, -1)] = "f";
        const int g = addCard(7, 2, 0);
        names[g] = "g";
        const int g1 = addGroup("g1", 2);
        link(g1, c);
        link(g1, g);
        link(addGroup("g2", 1), b);
        const int tag = addTag(a);
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
            {tag, c, appState().LibraryId()});
        appState().TestOrder = order;
        if (filter == "group" || filter == "both")
            appState().SetActiveGroup(g1);
        if (filter == "tag" || filter == "both")
            appState().SetActiveLabel(QString::number(tag));

        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QSet<QString> seen;
        for (int i = 0; i < 40; ++i) {
            QVERIFY(q->CardShown());
            const int id = q->CurrentFlashcardId();
            seen.insert(names.value(id, "?"));
            QCOMPARE(q->FlashCard1->id(), id);
            QCOMPARE(q->FlashCard2->id(), id);
            revealBoth(*q);
            q->session().index().load(appState().LibraryId(), order); // a fresh random draw
            q->SetNextFlashCard();
        }
        QStringList got(seen.begin(), seen.end());
        got.sort();
        QCOMPARE(got, firsts);
    }

    // A box set by hand in the side-A view reaches the due cards at once: the index follows the
    // change without reading the set again, and the card keeps its place among the due cards.
    void boxByHandKeepsDueIndex()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().TestOrder = 0;
        for (int i = 1; i <= 3; ++i)
            addCard(i, 2, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        DueIndex &index = q->session().index();
        QVERIFY(!index.isStale(appState().LibraryId(), 0));
        const int due = q->session().countDue();
        q->FlashCard1->changebox(7);
        QCOMPARE(cardRow(q->CurrentFlashcardId()).box, 7);
        QVERIFY(!index.isStale(appState().LibraryId(), 0));
        QCOMPARE(q->session().countDue(), due);
    }

    // A box set by hand is no answer: Backspace passes it by and takes back the answer before it.
    void boxByHandNotUndone()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().TestOrder = 0;
        for (int i = 1; i <= 3; ++i)
            addCard(i, 2, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        const int answered = q->CurrentFlashcardId();
        revealBoth(*q);
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_VERIFY(q->CardShown() && q->CurrentFlashcardId() != answered);
        const int id = q->CurrentFlashcardId();
        q->FlashCard1->changebox(7);
        QCOMPARE(history(), (QList<QList<int>>{{answered, 2, 0}, {id, 7, 3}}));
        QCOMPARE(q->session().UndoTop, 1);

        q->SetFocus2();
        pressKey(*q, Qt::Key_Backspace);
        QTRY_COMPARE(q->CurrentFlashcardId(), answered);
        QCOMPARE(cardRow(id).box, 7);
        QCOMPARE(cardRow(answered).box, 2);
        QCOMPARE(history(), (QList<QList<int>>{{answered, 2, 128}, {id, 7, 3}}));
        QCOMPARE(q->session().UndoTop, 0);
        QCOMPARE(q->LblKnow->text(), QString("0"));
    }

    // The card on show moved away or deleted in another window (the card list, the report): the
    // view drops it and shows the next once it is back in front, and the counter counts the set
    // as it now is. An answer given before that is refused with a message, and so is a save of
    // the card's text: nothing is written, no history row, no text file, no count.
    void cardLeavesTheSet_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("then");
        QTest::newRow("deleted, back in front") << false << "front";
        QTest::newRow("moved away, back in front") << true << "front";
        QTest::newRow("deleted, then I know") << false << "answer";
        QTest::newRow("moved away, then I know") << true << "answer";
        QTest::newRow("deleted, then a save") << false << "save";
        QTest::newRow("moved away, then a save") << true << "save";
    }
    void cardLeavesTheSet()
    {
        QFETCH(bool, move);
        QFETCH(QString, then);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int other =
            AddLibrary(QStringLiteral("Other"), appState().UserId(), QStringLiteral("Day{1}"), QString());
        appState().SetLibraryId(set);
        appState().languageText.setValue(QStringLiteral("%109%"), QStringLiteral("Card "));
        appState().languageText.setValue(QStringLiteral("%5%"), QStringLiteral(" of "));
        appState().languageText.setValue(QStringLiteral("cardgone"), QStringLiteral("Card gone"));
        for (int i = 1; i <= 3; ++i)
            addCard(i, 2, -1);
        QStringList told;
        Prompt::setAnswerer([&](const Prompt::Question &question) -> QVariant {
            if (question.kind == Prompt::MessageBox && question.buttons == 0) {
                told << question.text;
                return 1;
            }
            qFatal("unexpected question: %s", qPrintable(question.text));
            return {};
        });
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QCOMPARE(q->Label1->text(), QString("Card 1 of 3"));
        const int gone = q->CurrentFlashcardId();
        revealBoth(*q);

        if (move)
            QVERIFY(CopyFlashCard(gone, other, appState().UserId(), true, -1) > 0);
        else
            QVERIFY(DeleteFlashCard(gone, set));

        if (then == "front") {
            q->catchUp(false);
        } else if (then == "answer") {
            QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        } else {
            q->FlashCard1->setLocked(false);
            q->FlashCard1->setRTFText(QStringLiteral("{\\rtf1 ") + QString(4000, QLatin1Char('x')) +
                                      QLatin1Char('}'));
            q->FlashCard1->CmdSave_Click();
        }
        QTRY_VERIFY(q->CardShown() && q->CurrentFlashcardId() != gone);
        QCOMPARE(told, then == "front" ? QStringList() : QStringList{"Card gone"});
        QCOMPARE(q->Label1->text(), QString("Card 1 of 2"));
        QVERIFY(history().isEmpty());
        QCOMPARE(q->LblKnow->text(), QString("0"));
        QCOMPARE(q->session().UndoTop, 0);
        QVERIFY(QDir(MediaStore::folderPath(set, MediaStore::Text)).isEmpty());
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard")).toInt(), move ? 3 : 2);

        // The next card is answered as usual.
        revealBoth(*q);
        const int next = q->CurrentFlashcardId();
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_VERIFY(q->CurrentFlashcardId() != next);
        QCOMPARE(history(), (QList<QList<int>>{{next, 2, 0}}));
        QCOMPARE(q->Label1->text(), QString("Card 2 of 2"));
    }

    // New cards come from box 0 when nothing is due; a filter that hides them all can be dropped.
    void newCards()
    {
        TestDataFolder data;
        data.addUserAndSet();
        const int n1 = addCard(1, 0, 0);
        const int n2 = addCard(2, 0, 0);
        const int group = addGroup("empty", 1);
        appState().SetActiveGroup(group);
        QList<int> answers; // what the test gave, in order
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.extra.toString() == "FrmAddNew") {
                answers << 0;
                return QVariantList{6, "2"}; // order of arrival, two cards
            }
            if (q.kind == Prompt::MessageBox && q.buttons == 4) {
                answers << 6;
                return 6; // drop the group filter
            }
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QCOMPARE(answers, (QList<int>{6, 0}));
        QCOMPARE(appState().ActiveGroup(), 0);
        QCOMPARE(q->CurrentFlashcardId(), n1);
        QCOMPARE(cardRow(n1).box, 1);
        QCOMPARE(cardRow(n2).box, 0);
        QCOMPARE(q->session().PendingNewCards, 1);

        // The next empty queue draws the pending card without asking.
        revealBoth(*q);
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_COMPARE(q->CurrentFlashcardId(), n2);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(q->session().PendingNewCards, 0);

        // Then nothing is left: the message says so and the views hide.
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::MessageBox && q.buttons == 0) {
                answers << 1;
                return 1;
            }
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        revealBoth(*q);
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_VERIFY(q->FlashCard1->isHidden());
        QCOMPARE(answers.size(), 3);
        QVERIFY(!q->CardShown());
        QCOMPARE(q->Label1->text(), GetLangText(QStringLiteral("studynocard")));
        QVERIFY(!q->cmdDontKnow->isEnabled());
    }

    // A write that is not done yet (an import under its progress window, which lets events run)
    // may still roll back: the view does not count its cards meanwhile, so the status strip under
    // the import's failure message counts no card the rollback removed.
    void unfinishedWriteIsNotCounted()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().languageText.setValue(QStringLiteral("%109%"), QStringLiteral("Card "));
        appState().languageText.setValue(QStringLiteral("%5%"), QStringLiteral(" of "));
        addCard(1, 1, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
        const auto activate = [&] {
            QEvent activation(QEvent::WindowActivate);
            QCoreApplication::sendEvent(q->window(), &activation);
            QCoreApplication::processEvents();
        };
        try {
            Database::transact([&] {
                addCard(2, 1, -1);
                activate();
                QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
                throw std::runtime_error("the import failed");
            });
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
        activate();
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
        // A write that is done is counted at once.
        addCard(3, 1, -1);
        activate();
        QCOMPARE(q->Label1->text(), QString("Card 1 of 2"));
    }

    // New cards declined: the view says that no card is on show and takes no answer, from the
    // buttons or the keys, until the undo brings the last card back.
    void newCardsDeclined()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().languageText.setValue(QStringLiteral("%109%"), QStringLiteral("Card "));
        appState().languageText.setValue(QStringLiteral("%5%"), QStringLiteral(" of "));
        appState().languageText.setValue(QStringLiteral("studynocard"), QStringLiteral("No card on show"));
        const int due = addCard(1, 1, -1);
        addCard(2, 0, 0);
        int asked = 0;
        declineNewCards(asked);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
        revealBoth(*q);
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(q->FlashCard1->isHidden());
        QVERIFY(!q->CardShown());
        QCOMPARE(q->Label1->text(), QString("No card on show"));
        for (QPushButton *b : {q->CmdIKnow, q->cmdDontKnow, q->CmdOkMore})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(q->CmdBack->isEnabled());

        // Neither a key nor the menu answers or asks again.
        q->SetFocus2();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_F9})
            pressKey(*q, key);
        q->MnuAskTomorrow->trigger();
        QTest::qWait(100);
        QCOMPARE(asked, 1);
        QCOMPARE(history().size(), 1);
        QCOMPARE(q->Label1->text(), QString("No card on show"));

        // The undo brings the card back, ready to be answered.
        QTest::mouseClick(q->CmdBack, Qt::LeftButton);
        QTRY_COMPARE(q->CurrentFlashcardId(), due);
        QVERIFY(q->CardShown());
        QVERIFY(q->cmdDontKnow->isEnabled() && q->CmdIKnow->isEnabled());
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
    }

    // Behind the open new-cards question neither the answer buttons nor the card view's buttons
    // act when a screen reader presses them: no second question, no answer.
    void nothingPressedBehindTheNewCardsQuestion()
    {
        TestDataFolder data;
        data.addUserAndSet();
        InstallScreenReaderText();
        addCard(1, 1, -1);
        addCard(2, 0, 0);
        int asked = 0;
        QStringList others;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.extra.toString() == "FrmAddNew") {
                if (++asked == 1) {
                    OpenQuestion open;
                    for (QWidget *control : {static_cast<QWidget *>(m_view->CmdIKnow),
                                             static_cast<QWidget *>(m_view->cmdDontKnow),
                                             static_cast<QWidget *>(m_view->FlashCard1->CmdBoxNumber),
                                             static_cast<QWidget *>(m_view->FlashCard1->CmdEdit)})
                        OpenQuestion::press(control);
                    QTest::qWait(300);
                }
                return QVariantList{2, "10"}; // Cancel
            }
            others << q.text + q.extra.toString();
            return {};
        });
        auto q = openView();
        m_view = q.get();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        revealBoth(*q);
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(q->FlashCard1->isHidden());
        QTest::qWait(300);
        QCOMPARE(asked, 1);
        QCOMPARE(others, QStringList());
        QCOMPARE(history().size(), 1);
        QVERIFY(!q->CardShown());
        m_view = nullptr;
    }

    // With the new cards declined and no card on show, the keys that need no card still work
    // from where the focus stands: Ctrl+F leaves the set, and the set opened again asks again.
    void keysWithNoCardOnShow()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        addCard(1, 1, -1);
        addCard(2, 0, 0);
        int asked = 0;
        declineNewCards(asked);
        {
            auto q = openView();
            QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
            revealBoth(*q);
            QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
            QTRY_VERIFY(q->FlashCard1->isHidden());
            QCOMPARE(asked, 1);
            if (!QApplication::activeWindow())
                QApplication::setActiveWindow(q.get());
            QTRY_VERIFY(!q->TmrResize.isActive()); // laid out
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY2(focus->isVisible() && q->isAncestorOf(focus), qPrintable(focus->objectName()));
            // In sight: inside its window, not clipped away by the panels it lies in.
            const QRect placed(focus->mapTo(focus->window(), QPoint(0, 0)), focus->size());
            QVERIFY2(focus->window()->rect().contains(placed) && !focus->visibleRegion().isEmpty(),
                     qPrintable(focus->objectName()));
            QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
            QTRY_COMPARE(appState().LibraryId(), 0);
        }
        appState().SetLibraryId(set);
        auto again = openView();
        QTRY_COMPARE(asked, 2);
    }

    // A button of the status row passes on the study keys it does not take itself, as the key
    // sink does: not while a card on show is edited, when Backspace would undo the last answer.
    void statusButtonPassesKeys_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("card locked") << false;
        QTest::newRow("card edited") << true;
    }
    void statusButtonPassesKeys()
    {
        QFETCH(bool, editing);
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 1, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        if (editing)
            q->FlashCard1->setLocked(false);
        QSignalSpy triggered(q->shortcuts(), &StudyShortcuts::triggered);
        QTest::keyClick(q->CmdUserName, Qt::Key_Backspace);
        if (editing) {
            QTest::qWait(2 * StudyShortcuts::ShortKeyDelay);
            QCOMPARE(triggered.size(), 0);
        } else {
            QTRY_COMPARE(triggered.size(), 1);
            QCOMPARE(triggered.at(0).at(0).value<StudyShortcuts::Command>(), StudyShortcuts::Undo);
        }
    }

    // Esc closes a menu with the focus back on its button, however the button was pressed: a
    // ribbon command's menu leaves the keyboard on that ribbon button, the user button's menu the
    // focus on the user button.
    void escapeFromAMenuBackToItsButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("ribbon, keyboard") << "Help" << false;
        QTest::newRow("ribbon, screen reader") << "Help" << true;
        QTest::newRow("user button, screen reader") << "CmdUserName" << true;
    }
    void escapeFromAMenuBackToItsButton()
    {
        QFETCH(QString, button);
        QFETCH(bool, screenReader);
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 1, -1);
        InstallScreenReaderText();
        auto q = openView();
        QTRY_VERIFY(q->CardShown());
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(q.get());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q->TxtKeyPress));
        // Every menu is closed by Esc.
        bool closed = false;
        Prompt::setAnswerer([&closed](const Prompt::Question &question) -> QVariant {
            if (question.kind != Prompt::Modal)
                qFatal("unexpected question: %s", qPrintable(question.text));
            closed = true;
            return QStringLiteral("Esc");
        });
        ACPRibbon *ribbon = q->ACPRibbon1;
        if (button == QLatin1String("CmdUserName")) {
            QAccessible::queryAccessibleInterface(q->CmdUserName)
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY(closed);
            QTRY_COMPARE(q->focusWidget(), static_cast<QWidget *>(q->CmdUserName));
            return;
        }
        ribbon->setExpanded(true);
        for (const QString &tab : ribbon->tabIds()) {
            ribbon->setCurrentTab(tab);
            if (!ribbon->buttonRect(button).isEmpty())
                break;
        }
        const QRect place = ribbon->buttonRect(button);
        QVERIFY(!place.isEmpty());
        if (screenReader) {
            QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(ribbon);
            QAccessibleInterface *item = nullptr;
            for (int i = 0; i < bar->childCount() && !item; ++i) {
                if (bar->child(i)->rect() == QRect(ribbon->mapToGlobal(place.topLeft()), place.size()))
                    item = bar->child(i);
            }
            QVERIFY(item);
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::keyClick(q->TxtKeyPress, Qt::Key_F10);
            QTest::keyClick(ribbon, Qt::Key_Down);
            for (int i = 0; i < 20 && ribbon->keyboardItem() != button; ++i)
                QTest::keyClick(ribbon, Qt::Key_Right);
            QCOMPARE(ribbon->keyboardItem(), button);
            QTest::keyClick(ribbon, Qt::Key_Return);
        }
        QTRY_VERIFY(closed);
        QTRY_VERIFY(ribbon->hasFocus());
        QCOMPARE(ribbon->keyboardItem(), button);
        // Esc again leaves the ribbon for the key sink.
        QTest::keyClick(ribbon, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q->TxtKeyPress));
    }

    // A screen reader reads the answer bar in the order the screen shows it, from the leading
    // edge (the right one in Persian), and Tab goes the same way.
    void answerBarReadInScreenOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void answerBarReadInScreenOrder()
    {
        QFETCH(QString, language);
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 1, -1);
        InstallScreenReaderText();
        useShippedLanguage(language);
        const auto english = qScopeGuard([] { useShippedLanguage(QStringLiteral("en")); });
        auto q = openView();
        QTRY_VERIFY(q->CardShown());
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(q->PicButtons);
        QStringList read;
        QList<QWidget *> shown;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface *child = bar->child(i);
            if (child->state().invisible)
                continue;
            read << child->text(QAccessible::Name);
            shown << qobject_cast<QWidget *>(child->object());
        }
        QCOMPARE(shown, (QList<QWidget *>{q->CmdIKnow, q->cmdDontKnow, q->CmdOkMore, q->CmdBack}));
        if (language == QLatin1String("en"))
            QCOMPARE(read, (QStringList{"I Know", "I Don't Know", "Other Options", "Undo"}));
        const bool rightToLeft = language == QLatin1String("fa");
        for (qsizetype i = 1; i < shown.size(); ++i) {
            QVERIFY(rightToLeft ? shown.at(i - 1)->x() > shown.at(i)->x()
                                : shown.at(i - 1)->x() < shown.at(i)->x());
            QCOMPARE(shown.at(i - 1)->nextInFocusChain(), shown.at(i));
        }
    }

    // From the line that stands in for the key sink with no card on show, and from the key sink
    // with one, F10 and a lone Alt open the ribbon and Esc comes back; the line shows a frame
    // while it has the focus.
    void ribbonKeysFromTheKeySinks_data()
    {
        QTest::addColumn<bool>("cardShown");
        QTest::addColumn<bool>("alt");
        QTest::newRow("no card, F10") << false << false;
        QTest::newRow("no card, Alt") << false << true;
        QTest::newRow("card, F10") << true << false;
        QTest::newRow("card, Alt") << true << true;
    }
    void ribbonKeysFromTheKeySinks()
    {
        QFETCH(bool, cardShown);
        QFETCH(bool, alt);
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 1, cardShown ? -1 : 5);
        // With nothing due the view says so.
        Prompt::setAnswerer([](const Prompt::Question &question) -> QVariant {
            if (question.kind != Prompt::MessageBox)
                qFatal("unexpected question: %s", qPrintable(question.text));
            return 1;
        });
        auto q = openView();
        if (cardShown)
            QTRY_VERIFY(q->CardShown());
        else
            QTRY_VERIFY(q->Label1->text() == GetLangText(QStringLiteral("studynocard")));
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(q.get());
        QWidget *sink = cardShown ? static_cast<QWidget *>(q->TxtKeyPress) : q->Label1;
        QTRY_COMPARE(QApplication::focusWidget(), sink);
        if (!cardShown)
            QVERIFY(q->Label1->frameShape() != QFrame::NoFrame && q->Label1->lineWidth() > 0);

        if (alt) {
            QTest::keyPress(sink, Qt::Key_Alt);
            QTest::keyRelease(sink, Qt::Key_Alt, Qt::AltModifier);
        } else {
            QTest::keyClick(sink, Qt::Key_F10);
        }
        QVERIFY(q->ACPRibbon1->hasFocus());
        QVERIFY(!q->ACPRibbon1->keyboardItem().isEmpty());
        if (!cardShown)
            QCOMPARE(q->Label1->frameShape(), QFrame::NoFrame);
        QTest::keyClick(q->ACPRibbon1, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), sink);
        QTest::qWait(400); // nothing the keys asked for is pending in the sink
        QCOMPARE(q->CardShown(), cardShown);
    }

    void tabWithNoCardOnShow_data()
    {
        QTest::addColumn<int>("answered"); // due cards answered before none is on show
        QTest::newRow("nothing due") << 0;
        QTest::newRow("the last due card answered") << 2;
    }

    // With no card on show, Tab goes from the status line on to the group panel's Group List
    // button with no control of the card views between, the focus passing through none of them
    // on its way (a screen reader is told of each), and a screen reader finds none of them; with
    // a card on show again, its controls are back in the Tab chain and read.
    void tabWithNoCardOnShow()
    {
        QFETCH(int, answered);
        TestDataFolder data;
        data.addUserAndSet();
        int card = 0;
        for (int i = 1; i <= answered; ++i)
            card = addCard(i, 1, -1);
        if (answered == 0)
            card = addCard(1, 1, 5); // not due: nothing to show
        Prompt::setAnswerer([](const Prompt::Question &question) -> QVariant {
            if (question.kind == Prompt::Modal && question.extra.toString() == "FrmAddNew")
                return QVariantList{2, "10"}; // no new cards
            if (question.kind != Prompt::MessageBox)
                qFatal("unexpected question: %s", qPrintable(question.text));
            return 1;
        });
        InstallScreenReaderText();
        QPointer<GroupPanel> panel;
        coreHooks().createGroupTree = [&panel](QWidget *parent) -> QWidget * {
            panel = new GroupPanel(parent);
            return panel;
        };
        auto q = openView();
        // Answered one by one; from the second on, the views filled ahead come on show.
        for (int i = 0; i < answered; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
            revealBoth(*q);
            const int shown = q->CurrentFlashcardId();
            QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!q->CardShown() || q->CurrentFlashcardId() != shown, HangGuardMs);
        }
        QTRY_COMPARE(q->Label1->text(), GetLangText(QStringLiteral("studynocard")));
        QVERIFY(panel);
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(q.get());
        QTRY_VERIFY(!q->TmrResize.isActive()); // laid out
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q->Label1));

        // Tab round the view, from the status line back to it; every control the focus comes to
        // on the way is a stop too.
        const auto tabRound = [&q] {
            QList<QWidget *> stops;
            const QMetaObject::Connection passed =
                connect(qApp, &QApplication::focusChanged, [&stops](QWidget *, QWidget *now) {
                    if (now)
                        stops << now;
                });
            for (int i = 0; i < 100; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *at = QApplication::focusWidget();
                if (!at || at == q->Label1 || stops.count(at) > 1)
                    break;
            }
            disconnect(passed);
            return stops;
        };
        const auto names = [](const QList<QWidget *> &widgets) {
            QStringList n;
            for (const QWidget *w : widgets)
                n << w->objectName();
            return n.join(QLatin1Char(' '));
        };
        const QList<QWidget *> round = tabRound();
        QVERIFY2(round.contains(panel->groupList), qPrintable(names(round)));
        for (QWidget *stop : round)
            QVERIFY2(!inCardView(*q, stop), qPrintable(names(round)));
        const QStringList spoken = cardControlsSpoken(*q, QAccessible::queryAccessibleInterface(q.get()));
        QVERIFY2(spoken.isEmpty(), qPrintable(spoken.join(QLatin1Char(' '))));

        // A card on show again: its controls come back.
        Database::exec(QStringLiteral("UPDATE flashcard SET nextaskdate=? WHERE id=?"),
                       {SerialDate::now() - 1, card});
        q->catchUp(false);
        QTRY_VERIFY(q->CardShown());
        revealBoth(*q);
        QTRY_VERIFY(!q->TmrResize.isActive());
        // Back from the status row's first button: past the answer buttons into the card.
        q->CmdUserName->setFocus();
        QList<QWidget *> back;
        for (int i = 0; i < 20 && !inCardView(*q, QApplication::focusWidget()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back << QApplication::focusWidget();
        }
        QVERIFY2(inCardView(*q, QApplication::focusWidget()), qPrintable(names(back)));
        QVERIFY(!cardControlsSpoken(*q, QAccessible::queryAccessibleInterface(q.get())).isEmpty());
    }

    // The group chosen in the Groups window leaves the card on show out: the card stays, and the
    // counter counts it.
    void counterAfterTheGroupsWindow()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().languageText.setValue(QStringLiteral("%109%"), QStringLiteral("Card "));
        appState().languageText.setValue(QStringLiteral("%5%"), QStringLiteral(" of "));
        const int shown = addCard(1, 1, -1);
        const int group = addGroup(QStringLiteral("other"), 1);
        link(group, addCard(2, 1, 5)); // in the group, not due
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
        coreHooks().chooseGroup = [&](QWidget *, int) { return group; }; // clicked, then Esc
        q->ribbonCommand(QStringLiteral("Group"));
        QCOMPARE(appState().ActiveGroup(), group);
        QCOMPARE(q->CurrentFlashcardId(), shown);
        QVERIFY(q->CardShown());
        QCOMPARE(q->Label1->text(), QString("Card 1 of 1"));
        coreHooks().chooseGroup = {};
        appState().SetActiveGroup(0);
    }

    // The unsaved-edit question comes first: Cancel keeps everything, No answers without saving.
    void unsavedEditQuestion_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("cancel") << 2 << false;
        QTest::newRow("no") << 7 << true;
    }
    void unsavedEditQuestion()
    {
        QFETCH(int, reply);
        QFETCH(bool, recorded);
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 2, -1);
        addCard(2, 2, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        const int id = q->CurrentFlashcardId();
        revealBoth(*q);
        q->FlashCard1->setLocked(false);
        Prompt::setAnswerer([&](const Prompt::Question &question) -> QVariant {
            if (question.kind == Prompt::MessageBox && question.buttons == 3)
                return reply;
            qFatal("unexpected question: %s", qPrintable(question.text));
            return {};
        });
        QTest::mouseClick(q->CmdIKnow, Qt::LeftButton);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(history().size(), recorded ? 1 : 0);
        QCOMPARE(q->CurrentFlashcardId() == id, !recorded);
        if (!recorded)
            QVERIFY(!q->FlashCard1->Locked());
        // The undo asks first too, also with an empty list.
        if (!recorded) {
            q->CmdBack_Click();
            QCOMPARE(Prompt::asked().size(), 2);
        }
    }

    // Host members the card views call.
    void hostMembers()
    {
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 2, -1);
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        int mod = 3;
        q->SetIKnow(mod);
        QVERIFY(q->CmdIKnow->isHidden());
        mod = 1;
        q->SetIKnow(mod);
        QVERIFY(!q->CmdIKnow->isHidden());
        mod = 2;
        q->SetFlashMod(mod);
        QVERIFY(q->FlashCard2->isHidden());
        mod = 3;
        q->SetFlashMod(mod);
        QVERIFY(!q->FlashCard2->isHidden());

        // A choose-answer card: Enter does nothing, the stand-in button explains.
        mod = 3;
        q->SetIKnow(mod);
        Prompt::queueAnswers({1});
        QTest::mouseClick(q->CmdIknow1, Qt::LeftButton);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text, GetLangText("%54%"));
        QCOMPARE(q->hwnd(), q->window());
        QVERIFY(q->RibbonEditButton("Add", QString(), 1));
    }

    void fullScreen()
    {
        TestDataFolder data;
        data.addUserAndSet();
        addCard(1, 2, -1);
        appState().FlashCardPosition = 1;
        auto q = openView();
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        q->TmrResize_Timer();
        const QRect a = q->twipsRect(q->FlashCard1);
        const QRect b = q->twipsRect(q->FlashCard2);
        QCOMPARE(q->fullScreenRequested(*q->FlashCard1, true), std::optional<bool>(true));
        QCOMPARE(q->twipsRect(q->FlashCard1).height(), b.top() + b.height() - a.top());
        QCOMPARE(q->twipsRect(q->FlashCard2).top(), Quendal::OffScreenTop);
        // Asking again while the other view is out of sight moves nothing.
        QCOMPARE(q->fullScreenRequested(*q->FlashCard1, true), std::optional<bool>(true));
        QCOMPARE(q->twipsRect(q->FlashCard1).height(), b.top() + b.height() - a.top());
        QCOMPARE(q->twipsRect(q->FlashCard1).top(), a.top());
        QCOMPARE(q->fullScreenRequested(*q->FlashCard1, false), std::optional<bool>(false));
        QVERIFY(q->TmrResize.isActive());
        q->TmrResize_Timer();
        QCOMPARE(q->twipsRect(q->FlashCard1), a);
        QCOMPARE(q->twipsRect(q->FlashCard2), b);
    }

    // Stacked and side by side, with the share of the first view; the bars and their drag.
    void layout()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        addCard(1, 2, -1);
        coreHooks().createGroupTree = [](QWidget *parent) {
            auto *panel = new QWidget(parent);
            panel->setFixedWidth(twipsToPixels(3000));
            return panel;
        };
        AppState &s = appState();
        s.FlashCardPosition = 1;
        s.FlashCardPositionPercentH = 20;
        // R (tab strip) 360, S 600: a view 7200 twips high leaves A = 6000 for the stacked views.
        auto q = openView(QSize(twipsToPixels(12000), twipsToPixels(7200)));
        QTRY_VERIFY_WITH_TIMEOUT(q->CardShown(), HangGuardMs);
        q->TmrResize_Timer();
        const int R = q->twipsRect(q->FlashCard1).top() - 120;
        QCOMPARE(R, pixelsToTwips(q->ACPRibbon1->height()));
        // 20 % would give the first view 1200: it keeps its minimum (about 1900, the room of its
        // header and a line of text), so that the two never lie over each other.
        const int least = pixelsToTwips(q->FlashCard1->minimumHeight());
        QVERIFY(least >= 1900 && least > 1200);
        QCOMPARE(q->twipsRect(q->FlashCard1), QRect(3000, R + 120, 12000 - 120 - 3000, least));
        QCOMPARE(q->twipsRect(q->FlashCard2).height(), 6000 - least);
        QCOMPARE(q->twipsRect(q->FlashCard2).top(), R + 120 + least + 120);
        QCOMPARE(q->twipsRect(q->PicHorizontal).top(), R + 120 + least);
        QVERIFY(!q->FlashCard1->geometry().intersects(q->FlashCard2->geometry()));
        QVERIFY(!q->PicHorizontal->isHidden());
        QVERIFY(q->PicVertical->isHidden());
        QCOMPARE(q->twipsRect(q->CTLesson1).top(), R + 120);

        // Dragging the bar far above the first view stops at 20, far below at 70; the release
        // stores the share with the set.
        QMouseEvent up(QEvent::MouseMove, QPointF(5, -2000), QPointF(), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
        QApplication::sendEvent(q->PicHorizontal, &up);
        QCOMPARE(s.FlashCardPositionPercentH, 20);
        QMouseEvent down(QEvent::MouseMove, QPointF(5, 2000), QPointF(), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(q->PicHorizontal, &down);
        QCOMPARE(s.FlashCardPositionPercentH, 70);
        QVERIFY(q->TmrResize.isActive());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 2000), QPointF(), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(q->PicHorizontal, &release);
        QCOMPARE(
            Database::scalar("SELECT FlashCardPositionPercentH FROM libraries WHERE id=?", {set}).toInt(),
            70);

        // Side by side through the menu: stored, and the bar stands in the gap between the views.
        s.FlashCardPositionPercentV = 40;
        q->VerticalMnu->trigger();
        QCOMPARE(Database::scalar("SELECT FlashCardPosition FROM libraries WHERE id=?", {set}).toInt(), 0);
        QVERIFY(q->VerticalMnu->isChecked());
        QVERIFY(!q->HorizontalMnu->isChecked());
        q->TmrResize_Timer();
        const QRect a = q->twipsRect(q->FlashCard1);
        const QRect b = q->twipsRect(q->FlashCard2);
        const int B = 12000 - 240 - 3000;
        QCOMPARE(a.left(), 3000);
        QCOMPARE(a.width(), B * 40 / 100);
        QCOMPARE(b.left(), a.left() + a.width() + 120);
        QCOMPARE(b.left() + b.width(), 3000 + B + 120);
        QCOMPARE(q->twipsRect(q->PicVertical).left(), a.left() + a.width());
        QVERIFY(q->PicHorizontal->isHidden());

        // A card that shows one side: both views take the whole area, no bar.
        int mod = 0;
        q->SetFlashMod(mod);
        q->TmrResize_Timer();
        QCOMPARE(q->twipsRect(q->FlashCard1), q->twipsRect(q->FlashCard2));
        QCOMPARE(q->twipsRect(q->FlashCard1).width(), 12000 - 120 - 3000);
        QVERIFY(q->PicHorizontal->isHidden() && q->PicVertical->isHidden());

        // A click on a bar without moving stores the share unchanged.
        mod = 1;
        q->SetFlashMod(mod);
        q->TmrResize_Timer();
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 5), QPointF(), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(q->PicVertical, &click);
        QCOMPARE(
            Database::scalar("SELECT FlashCardPositionPercentv FROM libraries WHERE id=?", {set}).toInt(),
            40);

        // Too small a view: the steps that would give negative sizes are skipped quietly.
        q->resize(50, 40);
        q->TmrResize_Timer();
    }

    void delayFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letter and minus dropped") << "2,a4,-8"
                                                  << "2,4,8";
        QTest::newRow("nine numbers at most") << "1,2,3,4,5,6,7,8,9,10"
                                              << "1,2,3,4,5,6,7,8,9";
        QTest::newRow("leading comma") << ","
                                       << "0,";
        QTest::newRow("comma point") << "2,.5"
                                     << "2,0.5";
        QTest::newRow("point comma") << "2.,5"
                                     << "2,5";
        QTest::newRow("double comma") << "2,,5"
                                      << "2,5";
        QTest::newRow("double point") << "2..5"
                                      << "2.5";
        QTest::newRow("leading point stays") << ".083,2"
                                             << ".083,2";
        QTest::newRow("stored list") << "Day{0.083,2,4,8,16}"
                                     << "0.083,2,4,8,16";
        QTest::newRow("Persian digits dropped") << QString::fromUtf8("۱,2") << "0,2";
    }
    void delayFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestDataFolder data;
        FrmTestDelays dialog;
        dialog.TxtDays->setText(typed);
        QCOMPARE(dialog.TxtDays->text(), kept);
        QCOMPARE(FrmTestDelays::filterDays(typed), kept);
    }

    // The question asked when no card is left speaks the interface language.
    void noMoreCardsInPersian()
    {
        TestDataFolder data;
        const QString before = appState().Language();
        const LanguageText beforeTexts = appState().languageText;
        useShippedLanguage(QStringLiteral("fa"));
        FrmAddNew dialog;
        appState().setLanguageMember(before);
        appState().languageText = beforeTexts;
        const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        for (QWidget *w :
             std::initializer_list<QWidget *>{dialog.Label1, dialog.Label2, dialog.Label3, dialog.OptOrder,
                                              dialog.OptRandom, dialog.CmdOK, dialog.CmdCancel}) {
            const QString text = w->property("text").toString();
            QVERIFY2(text.contains(persian), qPrintable(w->objectName() + QLatin1Char(' ') + text));
        }
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
    }

    // Each new-cards window keeps its own answer: one answered while another stood open does not
    // answer that one, Cancel gives nothing, and a box without a number takes the count last
    // asked for.
    void newCardsAnswerIsTheWindows()
    {
        TestDataFolder data;
        FrmAddNew beneath;
        FrmAddNew onTop;
        beneath.TxtNum->setText(QStringLiteral("3"));
        onTop.TxtNum->setText(QStringLiteral("7"));
        onTop.OptRandom->setChecked(true);
        onTop.CmdOK->click();
        beneath.CmdCancel->click();
        QCOMPARE(beneath.answer().choice, FrmAddNew::Cancelled);
        QCOMPARE(onTop.answer().choice, FrmAddNew::Random);
        QCOMPARE(onTop.answer().count, 7);

        FrmAddNew empty;
        empty.TxtNum->clear();
        empty.CmdOK->click();
        QCOMPARE(empty.answer().choice, FrmAddNew::OrderOfArrival);
        QCOMPARE(empty.answer().count, 7);
        // Closed by its close box: cancelled.
        FrmAddNew closed;
        closed.TxtNum->setText(QStringLiteral("4"));
        closed.reject();
        QCOMPARE(closed.answer().choice, FrmAddNew::Cancelled);
    }

    void delayTyping()
    {
        TestDataFolder data;
        FrmTestDelays dialog;
        dialog.TxtDays->clear();
        QTest::keyClicks(dialog.TxtDays, "1,2x,3-");
        QCOMPARE(dialog.TxtDays->text(), QString("1,2,3"));
        // A comma after the ninth number has no effect.
        QTest::keyClicks(dialog.TxtDays, ",4,5,6,7,8,9,");
        QCOMPARE(dialog.TxtDays->text(), QString("1,2,3,4,5,6,7,8,9"));
        // A character dropped in the middle.
        dialog.TxtDays->setText("1,2");
        dialog.TxtDays->setCursorPosition(1);
        QTest::keyClick(dialog.TxtDays, Qt::Key_A);
        QCOMPARE(dialog.TxtDays->text(), QString("1,2"));
        // A comma typed into the empty box gets its zero.
        dialog.TxtDays->clear();
        QTest::keyClick(dialog.TxtDays, Qt::Key_Comma);
        QCOMPARE(dialog.TxtDays->text(), QString("0,"));
        // A Persian keyboard's digits, decimal separator and comma are taken as the list's.
        dialog.TxtDays->clear();
        for (const QChar c : QStringLiteral("۰٫۰۸۳،۲")) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(dialog.TxtDays, &key);
        }
        QCOMPARE(dialog.TxtDays->text(), QString("0.083,2"));
    }

    void delayResult_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("refused");
        QTest::newRow("OK drops a trailing comma") << QVariant("1,2,3,") << "1,2,3" << false;
        QTest::newRow("leading point") << QVariant(".083,0.5,16") << ".083,0.5,16" << false;
        QTest::newRow("OK on an empty box") << QVariant("") << "" << false;
        QTest::newRow("cancel") << QVariant() << "" << false;
        // Only positive numbers of days: the list stays in the dialog with a message.
        QTest::newRow("zero") << QVariant("2,0") << "" << true;
        QTest::newRow("zero with a point") << QVariant("0.0,2") << "" << true;
        QTest::newRow("lone point") << QVariant(".") << "" << true;
        QTest::newRow("two points") << QVariant("1.2.3") << "" << true;
        QTest::newRow("only a comma") << QVariant(",") << "" << true;
    }
    void delayResult()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, result);
        QFETCH(bool, refused);
        TestDataFolder data;
        FrmTestDelays::TestDelaysText = "stale";
        bool told = false;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.extra.toString() == "FrmTestDelays")
                return answer;
            told = told || q.text == GetLangText("delaysinvalid");
            return 1;
        });
        QCOMPARE(FrmTestDelays::ask("Day{0.083,2,4,8,16}"), result);
        QCOMPARE(FrmTestDelays::TestDelaysText, result);
        QCOMPARE(told, refused);
    }

    void delayDialogButtons()
    {
        TestDataFolder data;
        FrmTestDelays dialog;
        dialog.TxtDays->setText("days{0.083,2,4,8,16,32}");
        QCOMPARE(dialog.TxtDays->text(), QString("0.083,2,4,8,16,32"));
        QCOMPARE(dialog.windowTitle(), QString("Test Delays"));
        dialog.TxtDays->setText("4,8,");
        QTest::mouseClick(dialog.CmdOK, Qt::LeftButton);
        QCOMPARE(FrmTestDelays::TestDelaysText, QString("4,8"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        FrmTestDelays second;
        QCOMPARE(FrmTestDelays::TestDelaysText, QString()); // cleared when the dialog loads
        QTest::mouseClick(second.CmdCancel, Qt::LeftButton);
        QCOMPARE(FrmTestDelays::TestDelaysText, QString());
    }

private:
    Quendal *m_view = nullptr; // the view a question's answer presses behind it
};

QTEST_MAIN(TstQuendal)
#include "tst_quendal.moc"
