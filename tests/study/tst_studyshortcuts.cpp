#include "study/studyshortcuts.h"

#include "core/corehooks.h"
#include "core/settingsstore.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A view state from flags: choice, iknow, nocard, and for each side (a, b) open, vis and audio.
StudyShortcuts::ViewState stateOf(const QStringList &flags)
{
    StudyShortcuts::ViewState s;
    s.cardShown = !flags.contains(QStringLiteral("nocard"));
    s.choiceCard = flags.contains(QStringLiteral("choice"));
    s.iKnowVisible = flags.contains(QStringLiteral("iknow"));
    s.sideA = {flags.contains(QStringLiteral("aopen")), flags.contains(QStringLiteral("avis")),
               flags.contains(QStringLiteral("aaudio"))};
    s.sideB = {flags.contains(QStringLiteral("bopen")), flags.contains(QStringLiteral("bvis")),
               flags.contains(QStringLiteral("baudio"))};
    return s;
}

// A small study window: a main window with the read-only key sink and another control.
struct Window
{
    QWidget main;
    QLineEdit *sink = new QLineEdit(&main);
    QLineEdit *other = new QLineEdit(&main);
    StudyShortcuts::ViewState state;
    bool accepting = true;
    StudyShortcuts keys{[this] { return state; }};

    Window()
    {
        sink->setReadOnly(true);
        other->move(0, 40);
        keys.watchKeySink(sink, [this] { return accepting; });
        keys.watchFunctionKeys(&main);
        main.show();
        QApplication::setActiveWindow(&main);
        sink->setFocus();
    }
};

using Triggered = QList<QVariantList>;

Triggered commands(const QSignalSpy &spy)
{
    Triggered out;
    for (const QList<QVariant> &args : spy)
        out << QVariantList{args.at(0).value<StudyShortcuts::Command>(), args.at(1).toInt()};
    return out;
}

} // namespace

class TstStudyShortcuts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<StudyShortcuts::Command>(); }

    // The kept key's table, from real key events on the key sink.
    void keySink_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<int>("command"); // NoCommand: nothing
        QTest::addColumn<int>("argument");

        using S = StudyShortcuts;
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
        const QStringList choice{"choice"};
        const QStringList open{"iknow", "aopen", "avis", "bopen", "bvis"};

        QTest::newRow("digit answers a choice card")
            << Qt::Key_3 << none << choice << int(S::PickAnswer) << 51;
        QTest::newRow("keypad 0 as top-row 0") << Qt::Key_0 << pad << choice << int(S::PickAnswer) << 48;
        QTest::newRow("keypad 9 as top-row 9") << Qt::Key_9 << pad << choice << int(S::PickAnswer) << 57;
        QTest::newRow("digit with Ctrl still answers")
            << Qt::Key_2 << ctrl << choice << int(S::PickAnswer) << 50;
        QTest::newRow("digit on a plain card") << Qt::Key_3 << none << open << int(S::NoCommand) << 0;
        QTest::newRow("keypad digit on a plain card") << Qt::Key_3 << pad << open << int(S::NoCommand) << 0;
        QTest::newRow("Q alone") << Qt::Key_Q << none << open << int(S::NoCommand) << 0;
        QTest::newRow("Ctrl+Q") << Qt::Key_Q << ctrl << open << int(S::DontAskMenu) << 0;
        QTest::newRow("Ctrl+Shift+Q: Ctrl means Ctrl only")
            << Qt::Key_Q << (ctrl | shift) << open << int(S::NoCommand) << 0;
        QTest::newRow("Enter") << Qt::Key_Return << none << open << int(S::IKnow) << 0;
        QTest::newRow("keypad Enter") << Qt::Key_Enter << pad << open << int(S::IKnow) << 0;
        QTest::newRow("Enter with I know hidden")
            << Qt::Key_Return << none << choice << int(S::NoCommand) << 0;
        QTest::newRow("Space") << Qt::Key_Space << none << open << int(S::DontKnow) << 0;
        QTest::newRow("Shift+Space") << Qt::Key_Space << shift << choice << int(S::DontKnow) << 0;
        QTest::newRow("Tab") << Qt::Key_Tab << none << open << int(S::RevealBoth) << 0;
        QTest::newRow("Backspace") << Qt::Key_Backspace << none << open << int(S::Undo) << 0;
        QTest::newRow("Shift+A without a clip") << Qt::Key_A << shift << open << int(S::RecordAudio) << 1;
        QTest::newRow("Shift+A with a clip")
            << Qt::Key_A << shift << (open + QStringList{"aaudio"}) << int(S::NoCommand) << 0;
        QTest::newRow("Ctrl+A open and visible") << Qt::Key_A << ctrl << open << int(S::EditSide) << 1;
        QTest::newRow("Ctrl+A covered")
            << Qt::Key_A << ctrl << QStringList{"avis", "bopen", "bvis"} << int(S::NoCommand) << 0;
        QTest::newRow("Ctrl+A hidden")
            << Qt::Key_A << ctrl << QStringList{"aopen", "bopen", "bvis"} << int(S::NoCommand) << 0;
        QTest::newRow("A plays or speaks") << Qt::Key_A << none << open << int(S::ReadSide) << 1;
        QTest::newRow("Ctrl+Shift+A is any other state")
            << Qt::Key_A << (ctrl | shift) << open << int(S::ReadSide) << 1;
        QTest::newRow("Shift+B without a clip")
            << Qt::Key_B << shift << (open + QStringList{"aaudio"}) << int(S::RecordAudio) << 2;
        QTest::newRow("Shift+B with a clip")
            << Qt::Key_B << shift << (open + QStringList{"baudio"}) << int(S::NoCommand) << 0;
        QTest::newRow("Ctrl+B open and visible") << Qt::Key_B << ctrl << open << int(S::EditSide) << 2;
        QTest::newRow("Ctrl+B on a hidden side B")
            << Qt::Key_B << ctrl << QStringList{"aopen", "avis", "bopen"} << int(S::NoCommand) << 0;
        QTest::newRow("Alt+B") << Qt::Key_B << Qt::KeyboardModifiers(Qt::AltModifier) << open
                               << int(S::ReadSide) << 2;
        QTest::newRow("Insert") << Qt::Key_Insert << none << open << int(S::AddCards) << 0;
        QTest::newRow("End") << Qt::Key_End << none << open << int(S::StopPlayback) << 0;
        QTest::newRow("X") << Qt::Key_X << shift << open << int(S::StopPlayback) << 0;
        QTest::newRow("Ctrl+S") << Qt::Key_S << ctrl << open << int(S::SaveSides) << 0;
        QTest::newRow("S alone") << Qt::Key_S << none << open << int(S::NoCommand) << 0;
        QTest::newRow("Ctrl+U") << Qt::Key_U << ctrl << open << int(S::LogoutUser) << 0;
        QTest::newRow("U alone") << Qt::Key_U << none << open << int(S::NoCommand) << 0;
        QTest::newRow("Ctrl+F") << Qt::Key_F << ctrl << open << int(S::LogoutSet) << 0;
        QTest::newRow("Shift+F") << Qt::Key_F << shift << open << int(S::NoCommand) << 0;
        QTest::newRow("Escape") << Qt::Key_Escape << none << open << int(S::NoCommand) << 0;
        // With no card on show only the keys that need none act.
        const QStringList none_{"nocard", "iknow"};
        QTest::newRow("no card: Ctrl+F") << Qt::Key_F << ctrl << none_ << int(S::LogoutSet) << 0;
        QTest::newRow("no card: Ctrl+U") << Qt::Key_U << ctrl << none_ << int(S::LogoutUser) << 0;
        QTest::newRow("no card: Insert") << Qt::Key_Insert << none << none_ << int(S::AddCards) << 0;
        QTest::newRow("no card: Backspace") << Qt::Key_Backspace << none << none_ << int(S::Undo) << 0;
        QTest::newRow("no card: End") << Qt::Key_End << none << none_ << int(S::StopPlayback) << 0;
        QTest::newRow("no card: Enter") << Qt::Key_Return << none << none_ << int(S::NoCommand) << 0;
        QTest::newRow("no card: Space") << Qt::Key_Space << none << none_ << int(S::NoCommand) << 0;
        QTest::newRow("no card: A") << Qt::Key_A << none << none_ << int(S::NoCommand) << 0;
    }
    void keySink()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, state);
        QFETCH(int, command);
        QFETCH(int, argument);
        Window w;
        w.state = stateOf(state);
        QSignalSpy spy(&w.keys, &StudyShortcuts::triggered);
        QTest::keyClick(w.sink, key, modifiers);
        // Kept, not yet acted on.
        QVERIFY(w.keys.TmrShortKey.isActive());
        QCOMPARE(w.keys.TmrShortKey.interval(), StudyShortcuts::ShortKeyDelay);
        QCOMPARE(spy.count(), 0);
        w.keys.TmrShortKey_Timer();
        if (command == StudyShortcuts::NoCommand)
            QCOMPARE(spy.count(), 0);
        else
            QCOMPARE(commands(spy), (Triggered{{command, argument}}));
        QVERIFY(w.sink->hasFocus()); // not even Tab takes the focus from the sink
    }

    // Only the key kept when the timer fires acts; modifier keys alone are not kept.
    void lastKeyActs()
    {
        Window w;
        w.state = stateOf({"iknow", "aopen", "avis", "bopen", "bvis"});
        QSignalSpy spy(&w.keys, &StudyShortcuts::triggered);
        QTest::keyClick(w.sink, Qt::Key_A);
        QTest::keyClick(w.sink, Qt::Key_Space);
        QTest::keyPress(w.sink, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyRelease(w.sink, Qt::Key_Control);
        QCOMPARE(w.keys.PendingKeyCode, 32);
        QVERIFY(w.keys.TmrShortKey.isActive()); // nothing acts before the timer
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(commands(spy), (Triggered{{int(StudyShortcuts::DontKnow), 0}}));
        QVERIFY(!w.keys.TmrShortKey.isActive());
    }

    // No card shown, or a side in edit mode: the sink passes nothing on.
    void sinkClosed()
    {
        Window w;
        w.accepting = false;
        QTest::keyClick(w.sink, Qt::Key_Space);
        QVERIFY(!w.keys.TmrShortKey.isActive());
        QCOMPARE(w.keys.PendingKeyCode, 0);
    }

    // The control standing in for the sink passes its keys on as the sink does, but lets Tab
    // move the focus on.
    void sinkStandIn()
    {
        Window w;
        w.state = stateOf({"nocard", "iknow"});
        auto *line = new QLabel(QStringLiteral("No card on show"), &w.main);
        line->move(0, 80);
        line->setFocusPolicy(Qt::StrongFocus);
        line->show();
        w.keys.watchSinkStandIn(line);
        line->setFocus();
        QSignalSpy spy(&w.keys, &StudyShortcuts::triggered);
        QTest::keyClick(line, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.keys.TmrShortKey.isActive());
        w.keys.TmrShortKey_Timer();
        QCOMPARE(commands(spy), (Triggered{{int(StudyShortcuts::LogoutSet), 0}}));
        QTest::keyClick(line, Qt::Key_Tab);
        QVERIFY(!line->hasFocus());
        QVERIFY(!w.keys.TmrShortKey.isActive());
    }

    // The function keys, wherever the focus is in the main window.
    void functionKeys_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("pauses");

        using S = StudyShortcuts;
        const QStringList open{"iknow", "aopen", "avis", "bopen", "bvis"};
        QTest::newRow("F5") << Qt::Key_F5 << open << int(S::IKnow) << true;
        QTest::newRow("F5 with I know hidden")
            << Qt::Key_F5 << QStringList{"aopen"} << int(S::NoCommand) << true;
        QTest::newRow("F4") << Qt::Key_F4 << open << int(S::DontKnow) << true;
        QTest::newRow("F8") << Qt::Key_F8 << open << int(S::DontAskAgain) << true;
        QTest::newRow("F9") << Qt::Key_F9 << open << int(S::AskTomorrow) << true;
        QTest::newRow("F2 with side B covered")
            << Qt::Key_F2 << QStringList{"iknow", "aopen", "avis"} << int(S::RevealCovered) << true;
        QTest::newRow("F2 with both open") << Qt::Key_F2 << open << int(S::NoCommand) << true;
        QTest::newRow("F3 is not watched") << Qt::Key_F3 << open << int(S::NoCommand) << false;
        QTest::newRow("F9 with no card") << Qt::Key_F9 << QStringList{"nocard"} << int(S::NoCommand) << true;
    }
    void functionKeys()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QStringList, state);
        QFETCH(int, command);
        QFETCH(bool, pauses);
        Window w;
        w.state = stateOf(state);
        w.other->setFocus();
        QSignalSpy spy(&w.keys, &StudyShortcuts::triggered);
        QTest::keyClick(w.other, key);
        if (command == StudyShortcuts::NoCommand)
            QCOMPARE(spy.count(), 0);
        else
            QCOMPARE(commands(spy), (Triggered{{command, 0}}));
        QCOMPARE(w.keys.functionKeysPaused(), pauses);
        QVERIFY(!w.keys.TmrShortKey.isActive());
    }

    // A held key acts once every 1.3 s; not while another window is active.
    void functionKeyPause()
    {
        Window w;
        w.state = stateOf({"iknow", "aopen", "avis", "bopen", "bvis"});
        QSignalSpy spy(&w.keys, &StudyShortcuts::triggered);
        QTest::keyClick(w.sink, Qt::Key_F4);
        QCOMPARE(spy.count(), 1);
        for (int i = 0; i < 5; ++i)
            QTest::keyPress(w.sink, Qt::Key_F4, Qt::NoModifier, 50); // auto-repeat
        QCOMPARE(spy.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.keys.functionKeysPaused(), 2 * StudyShortcuts::FunctionKeyPause);
        QTest::keyPress(w.sink, Qt::Key_F4);
        QCOMPARE(spy.count(), 2);
        // The key sink kept F4 too, and does nothing with it.
        w.keys.TmrShortKey_Timer();
        QCOMPARE(spy.count(), 2);

        QWidget elsewhere;
        auto *edit = new QLineEdit(&elsewhere);
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY_WITH_TIMEOUT(!w.keys.functionKeysPaused(), 2 * StudyShortcuts::FunctionKeyPause);
        QTest::keyClick(edit, Qt::Key_F5);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!w.keys.functionKeysPaused());
    }

    // The hot key: the add window 400 ms after the copy keys, with the copied text pasted, not
    // kept open; a blank clipboard opens nothing. The function keys wait meanwhile.
    void hotKeyOpensTheAddWindow_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("opens");
        QTest::newRow("text") << QStringLiteral("cat") << true;
        QTest::newRow("blank") << QStringLiteral(" \t ") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void hotKeyOpensTheAddWindow()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, opens);
        QList<AddCardOpening> openings;
        coreHooks().showAddCard = [&](const AddCardOpening &o) { openings << o; };
        QApplication::clipboard()->setText(clipboard);
        Window w;
        w.state = stateOf({"iknow", "aopen", "avis", "bopen", "bvis"});
        QSignalSpy spy(&w.keys, &StudyShortcuts::triggered);
        w.keys.hotKeyFired();
        QVERIFY(w.keys.Timer4.isActive());
        QCOMPARE(w.keys.Timer4.interval(), StudyShortcuts::HotKeyDelay);
        QVERIFY(w.keys.functionKeysPaused());
        QTest::keyClick(w.other, Qt::Key_F4);
        QCOMPARE(spy.count(), 0);
        QTRY_VERIFY(!w.keys.Timer4.isActive());
        QVERIFY(!w.keys.functionKeysPaused());
        coreHooks().showAddCard = nullptr;
        QCOMPARE(openings.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(openings.at(0).keepOpen, 0);
            QVERIFY(openings.at(0).pasteClipboard);
            QVERIFY(!openings.at(0).modal && !openings.at(0).minimiseMain);
        }
    }

    // Without X11 the hot key is off; the settings say why, with no message.
    void hotKeyOffNotice()
    {
        TestDataFolder data;
        Prompt::clear();
        const QByteArray session = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_SESSION_TYPE", "wayland");
        {
            StudyShortcuts keys([] { return StudyShortcuts::ViewState{}; });
            QCOMPARE(int(keys.startHotKey()), int(GlobalHotKey::NotX11));
            QVERIFY(!keys.hotKey().SendCopyKeys());
        }
        qputenv("XDG_SESSION_TYPE", session);
        QCOMPARE(GetDataValue(QLatin1String(StudyShortcuts::HotKeyNoticeKey)), QStringLiteral("hotkeyoff"));
        QVERIFY(!StudyShortcuts::hotKeyNotice().isEmpty());
        QVERIFY(Prompt::asked().isEmpty());

        // A display that is not there: off the same way.
        StudyShortcuts keys([] { return StudyShortcuts::ViewState{}; });
        qunsetenv("XDG_SESSION_TYPE");
        QCOMPARE(int(keys.startHotKey(QStringLiteral("unix:4711"))), int(GlobalHotKey::NoDisplay));
        qputenv("XDG_SESSION_TYPE", session);
        QCOMPARE(GetDataValue(QLatin1String(StudyShortcuts::HotKeyNoticeKey)), QStringLiteral("hotkeyoff"));
        QVERIFY(Prompt::asked().isEmpty());
    }
};

QTEST_MAIN(TstStudyShortcuts)
#include "tst_studyshortcuts.moc"
