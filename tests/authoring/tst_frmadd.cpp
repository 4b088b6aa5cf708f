#include "authoring/authoringhooks.h"
#include "authoring/frmadd.h"

#include "cards/mainplayer.h"
#include "cardview/cardbutton.h"
#include "cardview/cardformatbar.h"
#include "cardview/cardtexteditor.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "platform/files/pathutils.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/picturertf.h"
#include "support/screenreaderlabels.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

namespace {
const QString Delays = QStringLiteral("Day{1,3,9}");

void shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300); // the views lay themselves out on their own timers
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Types into a side in edit mode, replacing what is selected.
void type(FlashCard *view, const QString &text)
{
    view->RTBHwnd()->insertPlainText(text);
}

// Puts a small picture into the side's text at the caret, as a paste of one does.
void putPicture(FlashCard *view)
{
    view->RTBHwnd()->setSelRTF(QStringLiteral("{\\rtf1{\\pict\\pngblip\\picw4\\pich4 %1}}")
                                   .arg(QString::fromLatin1(pngOf(QSize(4, 4)).toHex())));
}

QVariantMap lastCard()
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard ORDER BY id DESC LIMIT 1"));
    QVariantMap m;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
    }
    return m;
}

int cards()
{
    return Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard")).toInt();
}

int addTag(int set, const QString &name)
{
    return int(Database::insert(QStringLiteral("INSERT INTO [label](libraryid,labelname) VALUES(?,?)"),
                                {set, name}));
}

int addGroup(int set, const QString &name)
{
    return int(Database::insert(QStringLiteral("INSERT INTO [group](libraryid,groupname) VALUES(?,?)"),
                                {set, name}));
}

void closeWindow()
{
    QPointer<FrmAdd> w = FrmAdd::instance();
    if (w) {
        w->CmdClear_Click(); // nothing left to ask about
        w->close();
    }
    QVERIFY(!FrmAdd::instance());
    QTRY_VERIFY(!w); // gone before its data folder goes
}
} // namespace

class TestFrmAdd : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_folder;
    int m_set = 0;
    QStringList m_listCalls;

private slots:
    void initTestCase()
    {
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        authoringHooks().showCardList = [this](const QString &key, const QString &order) {
            m_listCalls << key + QLatin1Char('|') + order;
        };
    }

    void init()
    {
        m_folder = std::make_unique<TestDataFolder>();
        QVERIFY(m_folder->isValid());
        m_set = m_folder->addUserAndSet();
        appState().DefaultDelayList = Delays;
        appState().UserName = QStringLiteral("tester");
        Prompt::clear();
        Prompt::queueAnswers({}); // any question a test does not answer aborts it
        m_listCalls.clear();
        FrmAdd::KeepAddFormOpen = 0;
    }

    void cleanup()
    {
        closeWindow();
        QCOMPARE(Prompt::pendingAnswers(), 0);
        Prompt::clear();
        m_folder.reset();
    }

    // Without an open set the set choice comes first; cancelling it opens nothing.
    void needsASet_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("cancelled") << false;
        QTest::newRow("chosen") << true;
    }

    void needsASet()
    {
        QFETCH(bool, choose);
        const int user = appState().UserId();
        appState().SetLibraryId(0);
        appState().DefaultDelayList.clear();
        Prompt::queueAnswers({choose ? QVariant(QVariantList{user, m_set}) : QVariant()});
        AddCardOpening opening;
        opening.sideA = QStringLiteral("word");
        FrmAdd::open(opening);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).extra.toString(), QStringLiteral("FrmChooseLibrary"));
        QCOMPARE(FrmAdd::instance() != nullptr, choose);
        if (!choose)
            return;
        QCOMPARE(appState().LibraryId(), m_set);
        // The chosen set's delay list goes to the new card.
        QCOMPARE(appState().DefaultDelayList, QStringLiteral("Day{0.083,2,4,8,16}"));
        QCOMPARE(FrmAdd::instance()->flashCard(1)->text(), QStringLiteral("word"));
    }

    // A set without templates: two empty views, box 1, one new guid, the creator tag.
    void clearWithoutTemplates()
    {
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        FlashCard *a = w->flashCard(1);
        FlashCard *b = w->flashCard(2);
        QCOMPARE(a->text(), QString());
        QCOMPARE(b->text(), QString());
        QCOMPARE(a->boxNumber(), 1);
        QVERIFY(IsGuid(a->Guid()));
        QCOMPARE(b->Guid(), a->Guid());
        QCOMPARE(a->detail(), QStringLiteral("<Creator Name=tester>"));
        QCOMPARE(a->testMod(), Delays);
        QCOMPARE(a->qnAns(), 0);
        QCOMPARE(b->qnAns(), 1);
        QVERIFY(!a->Locked());
        QVERIFY(!b->Locked());
        QVERIFY(b->isVisibleTo(w));
        QVERIFY(w->TxtTitle->text().isEmpty());
    }

    // "Set as Default" keeps both sides' whole rich text and side A's box; Clear brings them back.
    void setAsDefault()
    {
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        type(w->flashCard(1), QStringLiteral("Hello"));
        type(w->flashCard(2), QStringLiteral("سلام"));
        w->flashCard(1)->setBoxNumber(3);
        const QString rtfA = w->flashCard(1)->RTFText();
        const QString rtfB = w->flashCard(2)->RTFText();
        const QString guid = w->flashCard(1)->Guid();
        w->MnuSetDefault_Click();

        auto setting = [this](const char *name) {
            return Database::scalar(QStringLiteral("SELECT parametervalue FROM librarysettings WHERE "
                                                   "libraryid=? AND parametername=?"),
                                    {m_set, QLatin1String(name)})
                .toString();
        };
        QCOMPARE(setting("Add Font 1"), rtfA);
        QCOMPARE(setting("Add Font 2"), rtfB);
        QCOMPARE(setting("Add BoxNumber"), QStringLiteral("3"));

        w->TxtTitle->setText(QStringLiteral("draft"));
        w->CmdClear_Click();
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("Hello"));
        QCOMPARE(w->flashCard(2)->text(), QStringLiteral("سلام"));
        QCOMPARE(w->flashCard(1)->boxNumber(), 3);
        QVERIFY(w->flashCard(1)->Guid() != guid);
        QVERIFY(w->TxtTitle->text().isEmpty());
        QCOMPARE(cards(), 0);
    }

    void defaultDelays_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("changed") << "2,4,8"
                                 << "Day{2,4,8}";
        QTest::newRow("cancelled") << "" << Delays;
    }

    void defaultDelays()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QString shown;
        coreHooks().showTestDelays = [&](const QString &list, QWidget *) {
            shown = list;
            return answer;
        };
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->MnuDefaultTest_Click();
        coreHooks().showTestDelays = nullptr;
        QCOMPARE(shown, Delays);
        QCOMPARE(appState().DefaultDelayList, expected);
        const QString stored =
            Database::scalar(QStringLiteral("SELECT defaulttestmod FROM libraries WHERE id=?"), {m_set})
                .toString();
        QCOMPARE(stored, answer.isEmpty() ? QStringLiteral("Day{0.083,2,4,8,16}") : expected);
    }

    // The line of group and tags, taken from the active tags at load and kept for every card.
    void groupAndTags_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("tags");
        QTest::addColumn<QString>("caption");
        QTest::newRow("group and tags") << true << true << "[Verbs]{past|irregular}";
        QTest::newRow("tags only") << false << true << "{past|irregular}";
        QTest::newRow("group only") << true << false << "[Verbs]";
        QTest::newRow("neither") << false << false << "";
    }

    void groupAndTags()
    {
        QFETCH(bool, group);
        QFETCH(bool, tags);
        QFETCH(QString, caption);
        if (group)
            appState().SetActiveGroup(addGroup(m_set, QStringLiteral("Verbs")));
        QString list;
        if (tags) {
            const int past = addTag(m_set, QStringLiteral("past"));
            const int irregular = addTag(m_set, QStringLiteral("irregular"));
            list = QString::number(past) + QLatin1Char(',') + QString::number(irregular);
            appState().SetActiveLabel(list);
        }
        FrmAdd::KeepAddFormOpen = 1;
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        QCOMPARE(w->LblGroup->text(), caption);
        QCOMPARE(w->labelIDs().value(), list);

        // Kept through an add that clears the window.
        type(w->flashCard(1), QStringLiteral("went"));
        type(w->flashCard(2), QStringLiteral("go"));
        w->TxtTitle->setText(QStringLiteral("went"));
        w->CmdAdd_Click();
        QCOMPARE(FrmAdd::instance(), w);
        QCOMPARE(w->labelIDs().value(), list);
        QCOMPARE(w->LblGroup->text(), caption);
        const int id = lastCard().value("id").toInt();
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(*) FROM labelflashcard WHERE flashcardid=?"), {id})
                .toInt(),
            tags ? 2 : 0);
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(*) FROM groupflashcard WHERE flashcardid=?"), {id})
                .toInt(),
            group ? 1 : 0);

        // Tags chosen in the view for the next card replace the list.
        const QString next = QString::number(addTag(m_set, QStringLiteral("noun")));
        QVERIFY(w->setLabelIDs(next));
        QCOMPARE(w->LblGroup->text(),
                 (group ? QStringLiteral("[Verbs]") : QString()) + QStringLiteral("{noun}"));
    }

    // Closing the window with a card typed but not added asks first, as a card view does for
    // unsaved edits: Yes adds it, No lets it go, Cancel keeps the window with the card.
    void closeAsksAboutUnaddedCard_data()
    {
        QTest::addColumn<QString>("typed"); // side A, side B, title or picture
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("stored");
        QTest::newRow("nothing typed") << "" << QVariantList{} << false << false << 0;
        QTest::newRow("side A, cancel") << "a" << QVariantList{2} << true << true << 0;
        QTest::newRow("side A, no") << "a" << QVariantList{7} << true << false << 0;
        QTest::newRow("side A, yes") << "a" << QVariantList{6, QStringLiteral("book")} << true << false << 1;
        QTest::newRow("side B only, no") << "b" << QVariantList{7} << true << false << 0;
        QTest::newRow("title only, cancel") << "title" << QVariantList{2} << true << true << 0;
        QTest::newRow("picture in side A's text, cancel")
            << "picture" << QVariantList{2} << true << true << 0;
        QTest::newRow("yes, title refused") << "a" << QVariantList{6, QString()} << true << true << 0;
    }

    void closeAsksAboutUnaddedCard()
    {
        QFETCH(QString, typed);
        QFETCH(QVariantList, answers);
        QFETCH(bool, asked);
        QFETCH(bool, open);
        QFETCH(int, stored);
        useShippedLanguage(QStringLiteral("en"));
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        if (typed == QLatin1String("a"))
            type(w->flashCard(1), QStringLiteral("book"));
        else if (typed == QLatin1String("b"))
            type(w->flashCard(2), QStringLiteral("کتاب"));
        else if (typed == QLatin1String("title"))
            w->TxtTitle->setText(QStringLiteral("book"));
        else if (typed == QLatin1String("picture"))
            putPicture(w->flashCard(1));
        Prompt::queueAnswers(answers);
        w->close();
        QCoreApplication::processEvents();
        const bool question = !Prompt::asked().isEmpty();
        QCOMPARE(question, asked);
        if (question) {
            QCOMPARE(Prompt::asked().at(0).text, GetLangText(QStringLiteral("addunsaved")));
            QCOMPARE(Prompt::asked().at(0).buttons, 3);
        }
        QCOMPARE(FrmAdd::instance() == w && w, open);
        QCOMPARE(cards(), stored);
        if (open && typed == QLatin1String("a"))
            QCOMPARE(w->flashCard(1)->text(), QStringLiteral("book")); // nothing typed is lost
    }

    // Esc closes the window from a side being edited too, and never drops what was typed there:
    // the window asks once about the card with both sides as typed, and Yes adds them whole.
    void escapeKeepsTypedText_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // 6 Yes, 7 No, 2 Cancel
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("open");
        QTest::newRow("nothing typed") << false << 0 << 0 << false;
        QTest::newRow("yes") << true << 6 << 1 << false;
        QTest::newRow("no") << true << 7 << 0 << false;
        QTest::newRow("cancel") << true << 2 << 0 << true;
    }

    void escapeKeepsTypedText()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(int, stored);
        QFETCH(bool, open);
        useShippedLanguage(QStringLiteral("en"));
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        FlashCard *a = w->flashCard(1);
        FlashCard *b = w->flashCard(2);
        if (typed) {
            w->TxtTitle->setText(QStringLiteral("lemon"));
            type(a, QStringLiteral("lemon"));
            type(b, QStringLiteral("a sour fruit"));
            Prompt::queueAnswers({answer});
        }
        QVERIFY(!b->Locked());
        QTest::keyClick(b->RTBHwnd(), Qt::Key_Escape);
        QCoreApplication::processEvents();

        QCOMPARE(Prompt::asked().size(), typed ? 1 : 0);
        if (typed)
            QCOMPARE(Prompt::asked().at(0).text, GetLangText(QStringLiteral("addunsaved")));
        QCOMPARE(cards(), stored);
        if (stored) {
            const QVariantMap card = lastCard();
            QCOMPARE(card.value("qntext").toString(), QStringLiteral("lemon"));
            QVERIFY(card.value("ansrtext").toString().contains(QLatin1String("a sour fruit")));
        }
        if (open) {
            QVERIFY(w && w->isVisible());
            QVERIFY(!b->Locked());
            QCOMPARE(b->text(), QStringLiteral("a sour fruit"));
            QCOMPARE(a->text(), QStringLiteral("lemon"));
        } else {
            QTRY_VERIFY(!w);
        }
    }

    // Tab types a TAB into a side; Ctrl+Tab leaves it and Ctrl+Shift+Tab goes back, and each side's
    // format bar stands in the keyboard's order before its text.
    void keyboardOrder()
    {
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        FlashCard *a = w->flashCard(1);
        FlashCard *b = w->flashCard(2);
        a->RTBHwnd()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(a->RTBHwnd()));
        QTest::keyClick(a->RTBHwnd(), Qt::Key_Tab);
        QCOMPARE(a->text(), QStringLiteral("\t"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(a->RTBHwnd()));

        // Ctrl+Tab leaves the text for the next side: its command strip, then its format bar.
        QTest::keyClick(a->RTBHwnd(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->CmdFullScreen));
        for (int i = 0; i < 40 && QApplication::focusWidget() != b->textEditor()->PicFont->CmbFont; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->textEditor()->PicFont->CmbFont));
        // Back from the strip's first button to the first side's text.
        b->CmdFullScreen->setFocus();
        QTest::keyClick(b->CmdFullScreen, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(a->RTBHwnd()));
        QTest::keyClick(a->RTBHwnd(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(a->textEditor()->PicFont->CmdHighLightColor));

        b->RTBHwnd()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->RTBHwnd()));
        QTest::keyClick(b->RTBHwnd(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->CmdAdd));
        QCOMPARE(b->text(), QString());
    }

    // From the keyboard alone, in either language: Ctrl+Tab out of a side shows the focus frame
    // of the control it lands on; Enter on side B's Insert Image button opens its menu as Space
    // does; once the picture file window closes the focus is back on that button, so the next Tab
    // goes on from there and types nothing into the side.
    void focusComesBackToItsButton_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void focusComesBackToItsButton()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        const auto back = qScopeGuard([] { useShippedLanguage(QStringLiteral("en")); });
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        FlashCard *b = w->flashCard(2);
        b->RTBHwnd()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->RTBHwnd()));
        w->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QTest::keyClick(b->RTBHwnd(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->CmdAdd));
        QVERIFY(w->testAttribute(Qt::WA_KeyboardFocusChange)); // its frame is drawn

        b->CmdImage2->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->CmdImage2));
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal)
                return q.text == QLatin1String("AddImageFlashMnu") ? QStringLiteral("AddImageMnu")
                                                                   : QString();
            return QString(); // the picture file window is closed without a file
        });
        QTest::keyClick(b->CmdImage2, Qt::Key_Return);
        Prompt::setAnswerer({});
        QCOMPARE(Prompt::asked().size(), 2);
        QCOMPARE(Prompt::asked().at(0).kind, Prompt::Modal);
        QCOMPARE(Prompt::asked().at(0).text, QStringLiteral("AddImageFlashMnu"));
        QCOMPARE(Prompt::asked().at(1).kind, Prompt::OpenFile);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->CmdImage2));
        QTest::keyClick(b->CmdImage2, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != b->CmdImage2);
        QCOMPARE(b->text(), QString());
    }

    // A screen reader hears where the focus went back to once the picture file window (opened from
    // side B's Insert Image button by the keyboard) closes: the button, named, focused and shown,
    // in either language, and nothing after it.
    void returningFocusIsHeard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void returningFocusIsHeard()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        static QList<QPointer<QObject>> heard; // what each focus told of was given
        heard.clear();
        const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
            if (e->type() == QAccessible::Focus)
                heard.append(e->object());
        });
        const auto back = qScopeGuard([before] {
            QAccessible::installUpdateHandler(before);
            useShippedLanguage(QStringLiteral("en"));
        });
        // The toolkit tells of the focus only while a screen reader may listen: on a desktop with
        // its accessibility bus (the run of tst_frmadd_a11y), not on the offscreen platform.
        const bool expected = qEnvironmentVariableIsSet("QUENDAL_ACCESSIBILITY_BUS");
        if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, expected ? 10000 : 0)) {
            QVERIFY2(!expected, "the toolkit found no accessibility bus");
            QSKIP("no accessibility bus: the toolkit tells no screen reader of the focus");
        }
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        FlashCard *b = w->flashCard(2);
        b->CmdImage2->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->CmdImage2));
        heard.clear();

        qsizetype whileOpen = -1;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal)
                return q.text == QLatin1String("AddImageFlashMnu") ? QStringLiteral("AddImageMnu")
                                                                   : QString();
            // The picture file window takes the focus and is closed without a file (Escape).
            QTimer close;
            connect(&close, &QTimer::timeout, [&] {
                auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!files)
                    return;
                if (QApplication::activeWindow() != files) {
                    files->activateWindow(); // as the desktop does with a new window
                    return;
                }
                close.stop();
                whileOpen = heard.size();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            close.start(100);
            return FileDialogs::showOpen(w, QString(), m_folder->path(), QStringLiteral("Pictures (*.png)"));
        });
        QTest::keyClick(b->CmdImage2, Qt::Key_Return);
        Prompt::setAnswerer({});
        QVERIFY(whileOpen >= 1); // the file window was heard taking the focus
        // The add window takes the activation back itself: a desktop (none here) may not give it.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b->CmdImage2));
        QVERIFY(heard.size() > whileOpen);
        QCOMPARE(heard.constLast().data(), static_cast<QObject *>(b->CmdImage2));
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(b->CmdImage2);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), b->CmdImage2->toolTip());
        QVERIFY(!button->text(QAccessible::Name).isEmpty());
        QVERIFY(button->state().focused);
        QVERIFY(!button->state().invisible);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(window->focusChild() ? window->focusChild()->object() : nullptr,
                 static_cast<QObject *>(b->CmdImage2));
    }

    // The setting button shows a picture alone: its tooltip and its name for screen readers say
    // what it opens, in the interface language. The title box is named by its label.
    void settingButtonIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }

    void settingButtonIsNamed()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        QVERIFY(!w->CmdSetting->toolTip().isEmpty());
        QCOMPARE(w->CmdSetting->toolTip(), w->MnuSetting->title());
        QCOMPARE(w->CmdSetting->accessibleName(), w->CmdSetting->toolTip());
        QCOMPARE(namingLabels(w->TxtTitle), QStringList{w->Label1->text()});
        useShippedLanguage(QStringLiteral("en"));
    }

    // A card just added closes the window without a question.
    void closeAfterAddAsksNothing()
    {
        QPointer<FrmAdd> w = FrmAdd::load();
        QVERIFY(w);
        FrmAdd::KeepAddFormOpen = 0;
        w->show();
        type(w->flashCard(1), QStringLiteral("book"));
        w->TxtTitle->setText(QStringLiteral("book"));
        w->CmdAdd_Click();
        QCOMPARE(cards(), 1);
        QVERIFY(Prompt::asked().isEmpty());
        QTRY_VERIFY(!w);
    }

    // A whole add as the user makes it: text on both sides (English and Persian), a title taken
    // from side A's first line, then the window either cleared for the next card or closed.
    void addCard_data()
    {
        QTest::addColumn<int>("keep");
        QTest::newRow("kept open") << 1;
        QTest::newRow("closes") << 0;
    }

    void addCard()
    {
        QFETCH(int, keep);
        useShippedLanguage(QStringLiteral("en"));
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        FrmAdd::KeepAddFormOpen = qint16(keep);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString guid = w->flashCard(1)->Guid();
        type(w->flashCard(1), QStringLiteral("book\nکتاب"));
        type(w->flashCard(2), QStringLiteral("کتاب"));
        Prompt::queueAnswers({QStringLiteral("book")});
        w->CmdAdd_Click();

        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).extra.toString(), QStringLiteral("book"));
        QCOMPARE(cards(), 1);
        const QVariantMap card = lastCard();
        QCOMPARE(card.value("title").toString(), QStringLiteral("book"));
        QCOMPARE(card.value("guid").toString(), guid);
        QCOMPARE(card.value("qntext").toString(), QStringLiteral("book کتاب"));
        QVERIFY(card.value("qnrtext").toString().startsWith(QLatin1String("{\\rtf")));
        QVERIFY(card.value("ansrtext").toString().contains(QLatin1String("\\u1705?")));
        QCOMPARE(card.value("anstext").toString(), QString());
        QCOMPARE(card.value("boxnumber").toInt(), 1);
        QCOMPARE(card.value("flashmod").toInt(), 1);
        QCOMPARE(card.value("qntype").toInt(), 1);
        QCOMPARE(card.value("testmod").toString(), Delays);
        QCOMPARE(card.value("detail").toString(), QStringLiteral("<Creator Name=tester>"));

        if (keep != 1) {
            QTRY_VERIFY(!FrmAdd::instance());
            return;
        }
        QCOMPARE(FrmAdd::instance(), w);
        QCOMPARE(w->LblPrompt->text(), GetLangText(QStringLiteral("%137%")));
        QVERIFY(w->TmrPrompt.isActive());
        w->TmrPrompt_Timer();
        QVERIFY(w->LblPrompt->text().isEmpty());
        QVERIFY(w->TxtTitle->text().isEmpty());
        QVERIFY(w->flashCard(1)->text().isEmpty());
        QVERIFY(w->flashCard(1)->Guid() != guid);
        QVERIFY(!w->flashCard(1)->Locked());
    }

    // A side A whose text holds a picture alone is no empty side: the card is added without the
    // empty side question, as a side with a picture and text, its plain text empty.
    void pictureAloneIsNoEmptySide()
    {
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        FrmAdd::KeepAddFormOpen = 1;
        putPicture(w->flashCard(1));
        type(w->flashCard(2), QStringLiteral("answer"));
        w->TxtTitle->setText(QStringLiteral("photo"));
        w->CmdAdd_Click();
        QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::asked().value(0).text));
        QCOMPARE(cards(), 1);
        const QVariantMap card = lastCard();
        QCOMPARE(card.value("qntext").toString(), QString());
        QVERIFY(card.value("qnrtext").toString().contains(QLatin1String("\\pngblip")));
        QCOMPARE(card.value("qntype").toInt(), 1);
    }

    // A side B that says nothing is dropped from the card and from the window.
    void unusedSideBIsHidden()
    {
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        type(w->flashCard(1), QStringLiteral("alone"));
        w->TxtTitle->setText(QStringLiteral("alone"));
        FrmAdd::KeepAddFormOpen = 0;
        QVERIFY(w->flashCard(2)->isVisible());
        w->CmdAdd_Click();
        QCOMPARE(lastCard().value("flashmod").toInt(), 0);
        QVERIFY(w->flashCard(2)->isHidden());
    }

    // No to the same title, then Yes: the card of that title is shown in the card list.
    void sameTitleShowsTheCard()
    {
        const int id =
            int(Database::insert(QStringLiteral("INSERT INTO flashcard(title,libraryid) VALUES(?,?)"),
                                 {QStringLiteral("cat"), m_set}));
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        type(w->flashCard(1), QStringLiteral("cat"));
        w->TxtTitle->setText(QStringLiteral("cat"));
        Prompt::queueAnswers({7, 6});
        w->CmdAdd_Click();
        QCOMPARE(cards(), 1);
        QCOMPARE(m_listCalls, QStringList{QStringLiteral("#%1| order by flashcardnumber  ").arg(id)});
        QCOMPARE(FrmAdd::instance(), w);
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("cat"));

        // A title the card view names is looked up in the list a moment later.
        m_listCalls.clear();
        w->ShowWord(QStringLiteral("dog"));
        QTRY_COMPARE(m_listCalls, QStringList{QStringLiteral("dog| order by flashcardnumber  ")});
        QVERIFY(!w->TimShowWord.isActive());
    }

    // A card that cannot be stored is reported and stays in the window.
    void failedAddKeepsTheCard()
    {
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        QVERIFY(w->setLabelIDs(QStringLiteral("4")));
        Database::exec(QStringLiteral("DROP TABLE labelflashcard"));
        type(w->flashCard(1), QStringLiteral("lost?"));
        w->TxtTitle->setText(QStringLiteral("lost"));
        FrmAdd::KeepAddFormOpen = 0;
        Prompt::queueAnswers({1});
        w->CmdAdd_Click();
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).text, GetLangText(QStringLiteral("cardaddfailed")));
        QCOMPARE(cards(), 0);
        QCOMPARE(FrmAdd::instance(), w);
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("lost?"));
        QVERIFY(w->LblPrompt->text().isEmpty());
    }

    // Side B hidden: side A takes the whole width; shown again, the two share it.
    void layout()
    {
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const double width = pixelsToTwips(w->width());
        int mode = 0;
        w->SetFlashMod(mode);
        w->TmrResize_Timer();
        QVERIFY(w->flashCard(2)->isHidden());
        QCOMPARE(w->viewRect(1).width(), width - 240);
        mode = 1;
        w->SetFlashMod(mode);
        w->TmrResize_Timer();
        QVERIFY(w->flashCard(2)->isVisible());
        QCOMPARE(w->viewRect(1).width(), (width - 360) / 2);
        QCOMPARE(w->viewRect(2).width(), w->viewRect(1).width());
        QCOMPARE(w->viewRect(2).left(), 120 + w->viewRect(1).width() + 120);
        QCOMPARE(w->viewRect(1).top(), 555.0);
        QCOMPARE(w->viewRect(1).bottom(), pixelsToTwips(w->height()) - 615.0);
    }

    // Full screen: one view takes the area of both, the other leaves the window; off again, both
    // come back. A side whose partner is already away changes nothing.
    void fullScreen_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("side A") << 1;
        QTest::newRow("side B") << 2;
    }

    void fullScreen()
    {
        QFETCH(int, side);
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        w->TmrResize_Timer();
        const QRectF a = w->viewRect(1), b = w->viewRect(2);
        const QRectF both(a.topLeft(), b.bottomRight());
        const int other = 3 - side;

        QCOMPARE(w->fullScreenRequested(*w->flashCard(side), true), std::optional<bool>(true));
        QCOMPARE(w->viewRect(side), both);
        QCOMPARE(w->viewRect(other).top(), -40000.0);
        QVERIFY(w->flashCard(other)->geometry().bottom() < 0);

        const QRectF away = w->viewRect(other);
        QCOMPARE(w->fullScreenRequested(*w->flashCard(side), true), std::optional<bool>(true));
        QCOMPARE(w->viewRect(other), away);
        QCOMPARE(w->viewRect(side), both);

        QCOMPARE(w->fullScreenRequested(*w->flashCard(side), false), std::optional<bool>(false));
        QVERIFY(w->TmrResize.isActive());
        w->TmrResize_Timer();
        QCOMPARE(w->viewRect(1), a);
        QCOMPARE(w->viewRect(2), b);
    }

    // What the openers put into the window.
    void openers()
    {
        // The dictionary program's word and meaning.
        AddCardOpening link;
        link.sideA = QStringLiteral("tree");
        link.sideBSelection = QStringLiteral("درخت");
        FrmAdd::open(link);
        FrmAdd *w = FrmAdd::instance();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(FrmAdd::KeepAddFormOpen, qint16(0));
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("tree"));
        QCOMPARE(w->flashCard(2)->text(), QStringLiteral("درخت"));
        closeWindow();

        // The copy-and-add hot key: a blank clipboard opens nothing and changes nothing.
        FrmAdd::KeepAddFormOpen = 1;
        AddCardOpening hotKey;
        hotKey.keepOpen = 0;
        hotKey.pasteClipboard = true;
        QApplication::clipboard()->setText(QStringLiteral("  \n "));
        FrmAdd::open(hotKey);
        QVERIFY(!FrmAdd::instance());
        QCOMPARE(FrmAdd::KeepAddFormOpen, qint16(1));

        // With text it lands in side A, and in side B once side A has text.
        QApplication::clipboard()->setText(QStringLiteral("river"));
        FrmAdd::open(hotKey);
        w = FrmAdd::instance();
        QVERIFY(w);
        QCOMPARE(FrmAdd::KeepAddFormOpen, qint16(0));
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("river"));
        QApplication::clipboard()->setText(QStringLiteral("رود"));
        FrmAdd::open(hotKey);
        QCOMPARE(FrmAdd::instance(), w);
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("river"));
        QCOMPARE(w->flashCard(2)->text(), QStringLiteral("رود"));

        // A text dropped on the study view while the window is open goes into it as it stands.
        AddCardOpening drop;
        drop.modal = true;
        drop.sideA = QStringLiteral("stone");
        FrmAdd::open(drop);
        QCOMPARE(FrmAdd::instance(), w);
        QCOMPARE(w->flashCard(1)->text(), QStringLiteral("stone"));
        QVERIFY(Prompt::asked().isEmpty());
        closeWindow();

        // With no window open it is shown modal, through the question seam.
        Prompt::queueAnswers({QVariant()});
        FrmAdd::open(drop);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).kind, Prompt::Modal);
        QCOMPARE(Prompt::asked().at(0).extra.toString(), QStringLiteral("FrmAdd"));
        QVERIFY(!FrmAdd::instance());
    }

    // The window in both interface languages; Persian lays it out right to left.
    void languages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("addCaption");
        QTest::newRow("en") << "en"
                            << "&Add";
        QTest::newRow("fa") << "fa"
                            << "افزودن";
    }

    void languages()
    {
        QFETCH(QString, code);
        QFETCH(QString, addCaption);
        useShippedLanguage(code);
        appState().SetActiveGroup(addGroup(m_set, QStringLiteral("Verbs")));
        appState().SetActiveLabel(QString::number(addTag(m_set, QStringLiteral("past"))));
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->TmrResize_Timer();
        QCOMPARE(w->CmdAdd->text(), addCaption);
        QCOMPARE(w->flashCard(1)->label(), GetLangText(QStringLiteral("%170%")));
        const bool rtl = code == QLatin1String("fa");
        QCOMPARE(w->layoutDirection() == Qt::RightToLeft, rtl);
        // Side A stands first in reading order: left in English, right in Persian.
        const int aX = w->flashCard(1)->geometry().x(), bX = w->flashCard(2)->geometry().x();
        QVERIFY(rtl ? aX > bX : aX < bX);
        type(w->flashCard(1), rtl ? QStringLiteral("کتاب") : QStringLiteral("book"));
        type(w->flashCard(2), rtl ? QStringLiteral("book") : QStringLiteral("کتاب"));
        w->TxtTitle->setText(rtl ? QStringLiteral("کتاب") : QStringLiteral("book"));
        shot(*w, QStringLiteral("ad14-") + code);
        appState().setLanguageMember(QStringLiteral("en"));
    }

    // Every control of the window whole and apart from the others, in both languages, at the
    // window's first size and at the smallest it allows: the title row, each card view's label,
    // box button, command strip and format bar, its text box, and the buttons.
    void everyControlWhole_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("English") << "en" << false;
        QTest::newRow("English, smallest") << "en" << true;
        QTest::newRow("Persian") << "fa" << false;
        QTest::newRow("Persian, smallest") << "fa" << true;
    }

    void everyControlWhole()
    {
        QFETCH(QString, code);
        QFETCH(bool, smallest);
        useShippedLanguage(code);
        appState().FontList = QFontDatabase::families(); // as the main window lists them at start
        FrmAdd *w = FrmAdd::load();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (smallest)
            w->resize(w->minimumSize());
        w->TmrResize_Timer();
        for (int side : {1, 2})
            w->flashCard(side)->layoutNow();

        // The visible leaves of a widget in the window's coordinates, labels by their text.
        QList<QPair<QString, QRect>> places;
        const auto add = [&](QWidget *c, const QString &name) {
            if (!c->isVisibleTo(w))
                return;
            QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            if (auto *label = qobject_cast<QLabel *>(c)) {
                if (label->text().isEmpty())
                    return;
                const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
                QVERIFY2(textWidth <= label->contentsRect().width() || label->wordWrap(), qPrintable(name));
            }
            places << qMakePair(name, r);
        };
        add(w->Label1, QStringLiteral("Label1"));
        add(w->TxtTitle, QStringLiteral("TxtTitle"));
        add(w->CmdSetting, QStringLiteral("CmdSetting"));
        for (QPushButton *b : {w->CmdAdd, w->CmdClear, w->CmdExit})
            add(b, b->objectName());
        for (int side : {1, 2}) {
            FlashCard *v = w->flashCard(side);
            const QString prefix = QStringLiteral("side %1 ").arg(side);
            add(v->LblType, prefix + QStringLiteral("LblType"));
            add(v->CmdBoxNumber, prefix + QStringLiteral("CmdBoxNumber"));
            add(v->RTB, prefix + QStringLiteral("RTB"));
            for (QWidget *c : v->PicCommands->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                add(c, prefix + c->objectName());
            for (QWidget *c :
                 v->textEditor()->PicFont->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (c != v->textEditor()->PicFont->PicFontColor) // the swatch lies on its button by design
                    add(c, prefix + c->objectName());
            }
            QVERIFY2(v->RTB->height() >= 60, qPrintable(prefix + QString::number(v->RTB->height())));
        }
        QVERIFY(places.size() > 40);
        for (int i = 0; i < places.size(); ++i) {
            QVERIFY2(w->rect().contains(places.at(i).second), qPrintable(places.at(i).first));
            // The design lets an options arrow lie a pixel over its button.
            for (int j = i + 1; j < places.size(); ++j)
                QVERIFY2(!places.at(i).second.adjusted(1, 1, -1, -1).intersects(places.at(j).second),
                         qPrintable(places.at(i).first + QStringLiteral(" on ") + places.at(j).first));
        }
        // The format bar shows the font and size to type in before anything is typed.
        QVERIFY(!w->flashCard(1)->textEditor()->PicFont->CmbFont->currentText().isEmpty());
        QVERIFY(!w->flashCard(1)->textEditor()->PicFont->CmbFontSize->currentText().isEmpty());
        appState().setLanguageMember(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestFrmAdd)
#include "tst_frmadd.moc"
