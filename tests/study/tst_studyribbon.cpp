// The study ribbon: its buttons and pictures, every command reaching its handler, the menus, the
// theme kept per user, and the texts in English and Persian.
#include "study/quendal.h"
#include "study/studycommandhost.h"
#include "study/studycommands.h"
#include "study/studyhooks.h"
#include "study/studymenus.h"
#include "study/studyribbon.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "core/ribbonicons.h"
#include "core/settingsstore.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"

#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QAction>
#include <stdexcept>
#include <QRegularExpression>
#include <QUrl>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

QStringList &calls()
{
    static QStringList log;
    return log;
}

class FakeHost : public StudyCommandHost
{
public:
    FakeHost(QWidget &window, ACPRibbon *ribbon) : m_window(window), m_ribbon(ribbon)
    {
        m_position.setObjectName(QStringLiteral("FlashCardPositionMnu"));
    }
    QWidget *commandWindow() override { return &m_window; }
    ACPRibbon *commandRibbon() override { return m_ribbon; }
    int commandCardId() const override { return 77; }
    void repaintBackColor() override { calls() << QStringLiteral("repaint"); }
    QMenu *positionMenu() override { return &m_position; }
    void showWordLater(const QString &key) override { calls() << QStringLiteral("showWord ") + key; }
    void stopCardVideos() override { calls() << QStringLiteral("stopVideos"); }

private:
    QWidget &m_window;
    ACPRibbon *m_ribbon;
    QMenu m_position;
};

QString userSetting(int user, const char *name)
{
    return Database::scalar(
               QStringLiteral("SELECT parametervalue FROM settings WHERE userid=? AND parametername=?"),
               {user, QLatin1String(name)})
        .toString();
}

// Every window the commands open, recording how it was asked for.
void installRecordingHooks()
{
    StudyHooks &h = studyHooks();
    h.importSetFile = [](const QString &path) { calls() << QStringLiteral("import path=") + path; };
    h.exportSetFile = [](int set, bool progress) {
        calls() << QStringLiteral("exportset %1 progress=%2").arg(set).arg(int(progress));
    };
    h.exportBackupFile = [](int set) { calls() << QStringLiteral("backup %1").arg(set); };
    h.showAddExcel = [](QWidget *) {
        calls() << QStringLiteral("excel");
        throw std::runtime_error("no clipboard");
    };
    h.showFontSetting = [](QWidget *) { calls() << QStringLiteral("fonts"); };
    h.showCardList = [](const QString &key, const QString &order, const QString &ids) {
        calls() << QStringLiteral("list ") + key + QLatin1Char('|') + order + QLatin1Char('|') + ids;
        return true;
    };
    h.closeCardList = [] { calls() << QStringLiteral("closelist"); };
    h.showReport = [](QWidget *) { calls() << QStringLiteral("report"); };
    h.showPrintSettings = [](QWidget *) { calls() << QStringLiteral("print"); };
    h.showMoviePlayer = [](QWidget *, const QString &word) {
        calls() << QStringLiteral("player word=") + word;
    };
    h.showMoviesFolder = [](QWidget *) { calls() << QStringLiteral("moviesfolder"); };
    h.showMp3Export = [](QWidget *, const QString &ids) { calls() << QStringLiteral("mp3 ids=") + ids; };
    h.showJarExport = [](QWidget *) { calls() << QStringLiteral("jar"); };
    h.showAndroidExport = [](QWidget *) { calls() << QStringLiteral("android"); };

    CoreHooks &c = coreHooks();
    c.showAddCard = [](const AddCardOpening &o) {
        calls() << QStringLiteral("addcard keep=%1 min=%2 modal=%3 a=%4")
                       .arg(o.keepOpen)
                       .arg(int(o.minimiseMain))
                       .arg(int(o.modal))
                       .arg(o.sideA);
    };
    c.chooseGroup = [](QWidget *, int from) {
        calls() << QStringLiteral("group from=%1").arg(from);
        return 0;
    };
    c.moveCards = [](QWidget *, const QString &scope, int card, const QString &ids) {
        calls() << QStringLiteral("move %1 card=%2 list=%3").arg(scope).arg(card).arg(ids);
    };
    SetLabelChooser([](const QString &tags, int card, QWidget *) -> std::optional<QString> {
        calls() << QStringLiteral("tags %1 card=%2").arg(tags).arg(card);
        return std::nullopt; // cancelled
    });
}

void clearHooks()
{
    studyHooks() = StudyHooks();
    CoreHooks &c = coreHooks();
    c.showAddCard = nullptr;
    c.chooseGroup = nullptr;
    c.moveCards = nullptr;
    SetLabelChooser({});
}

// Questions become log lines: a pop-up menu by its name, a modal window by its name, a message
// box by its text; answers come from the queue of the row.
void recordQuestions(const QVariantList &answers)
{
    auto queue = std::make_shared<QVariantList>(answers);
    Prompt::setAnswerer([queue](const Prompt::Question &q) -> QVariant {
        if (q.kind == Prompt::Modal)
            calls() << QStringLiteral("modal ") + q.extra.toString();
        else
            calls() << QStringLiteral("ask ") + q.text;
        return queue->isEmpty() ? QVariant() : queue->takeFirst();
    });
}

struct CommandRow
{
    const char *name;
    const char *id;
    QVariantList answers; // to the questions the command asks, in order
    QStringList expected; // what was called, in order
};

// Every command with what it must reach; SET stands for the open set's id, a key for its text.
const QList<CommandRow> &commandRows()
{
    static const QList<CommandRow> rows{
        {"Add", "Add", {}, {"addcard keep=1 min=1 modal=0 a="}},
        {"List", "List", {QString()}, {"modal MnuList"}},
        {"List, All", "List", {"MnuListAll"}, {"modal MnuList", "showWord *All"}},
        {"Accent", "Accent", {QString()}, {"modal AccentMnu"}},
        {"Print", "Print", {}, {"print"}},
        {"Player", "Player", {}, {"player word="}},
        {"Help", "Help", {QString()}, {"modal MnuHelp"}},
        {"Help, About", "Help", {"MnuAbout", 1}, {"modal MnuHelp", "modal FrmAbout"}},
        {"Report", "Report", {}, {"report"}},
        {"Excel, failing", "Excel", {}, {"excel"}},
        {"Import QDP", "Import QDP", {}, {"import path="}},
        {"Export Qdp, Yes", "Export Qdp", {6}, {"ask %276%", "exportset SET progress=1"}},
        {"Export Qdp, No", "Export Qdp", {7}, {"ask %276%", "exportset SET progress=0"}},
        {"Export Qdp, closed", "Export Qdp", {2}, {"ask %276%", "exportset SET progress=0"}},
        {"Export JAR", "Export JAR", {"MnuJava"}, {"modal MnuMobile", "jar"}},
        {"Export QDT", "Export QDT", {}, {"backup SET"}},
        {"Export MP3", "Export MP3", {}, {"mp3 ids="}},
        {"Move", "Move", {}, {"move *All card=77 list="}},
        {"Settings", "Settings", {1}, {"modal FrmSettings"}},
        {"Movies Folder", "Movies Folder", {}, {"moviesfolder"}},
        {"Fonts", "Fonts", {}, {"fonts"}},
        {"Theme", "Theme", {}, {"repaint"}},
        {"Position", "Position", {QString()}, {"modal FlashCardPositionMnu"}},
        {"Test Mode", "Test Mode", {QString()}, {"modal MnuTestMode"}},
        {"Group", "Group", {}, {"group from=0"}},
        {"Label", "Label", {}, {"tags  card=0"}},
        {"Insert key", "key:Insert", {}, {"addcard keep=1 min=1 modal=0 a="}},
        {"Ctrl+U", "key:LogoutUser", {}, {"stopVideos", "closelist"}},
        {"Ctrl+F", "key:LogoutSet", {}, {"stopVideos", "closelist"}},
    };
    return rows;
}

QString librarySetting(const char *name)
{
    return Database::scalar(QStringLiteral("SELECT parametervalue FROM librarysettings WHERE libraryid=? AND "
                                           "parametername=?"),
                            {appState().LibraryId(), QLatin1String(name)})
        .toString();
}

} // namespace

class TestStudyRibbon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        clearHooks();
        Prompt::setAnswerer({});
        Prompt::clear();
        calls().clear();
    }

    // The four tabs, eight categories and 22 buttons in their order, each with a picture of its
    // own drawing, collapsed to the tab strip.
    void ribbonBuilt()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        installRecordingHooks();
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);

        QCOMPARE(ribbon->tabIds(), QStringList({"Close", "Home", "Data", "Settings"}));
        QCOMPARE(ribbon->GetTabC(0), QStringLiteral("^"));
        QCOMPARE(ribbon->GetTabC(1), QStringLiteral("Home"));
        QCOMPARE(ribbon->catIds(QStringLiteral("Home")), QStringList({"Insert", "Misc", "Test", "Help"}));
        QCOMPARE(ribbon->catIds(QStringLiteral("Data")), QStringList({"Import", "Export", "Move"}));
        QCOMPARE(ribbon->catIds(QStringLiteral("Settings")), QStringList{"Settings"});
        QCOMPARE(ribbon->buttonIds(QStringLiteral("Misc")),
                 QStringList({"List", "Accent", "Print", "Player", "Report"}));
        QCOMPARE(ribbon->buttonIds(QStringLiteral("Test")), QStringList({"Test Mode", "Group", "Label"}));
        QCOMPARE(ribbon->buttonIds(), studyRibbonCommands());
        QCOMPARE(ribbon->buttonIds().size(), 22);
        QVERIFY(!ribbon->Expanded());
        QCOMPARE(ribbon->height(), ACPRibbon::CollapsedHeight);
        QVERIFY(!ribbon->ButtonCenter());

        const ImageList &pictures = ribbonImageList();
        QSet<QString> keys;
        for (const QString &id : ribbon->buttonIds()) {
            const QString key = ribbon->buttonPictureKey(id);
            QCOMPARE(key, QStringLiteral("I") + QString::number(GetRibbonIcon(id, 0)));
            QVERIFY2(pictures.contains(key), qPrintable(id));
            QVERIFY2(key != QLatin1String("I20"),
                     qPrintable(id + QStringLiteral(" has the stand-in picture")));
            QVERIFY2(ribbon->buttonEnabled(id), qPrintable(id));
            keys.insert(key);
        }
        QCOMPARE(keys.size(), 22); // every command its own picture

        QCOMPARE(ribbon->buttonCaption(QStringLiteral("Label")), QStringLiteral("Set Tag"));
        QCOMPARE(ribbon->buttonToolTip(QStringLiteral("Fonts")), QStringLiteral("Fonts"));
        QCOMPARE(ribbon->buttonToolTip(QStringLiteral("Excel")),
                 QStringLiteral("Insert data from excel.\n(Copied to clipboard)"));
        for (const char *id : {"List", "Accent", "Help", "Position", "Test Mode"})
            QVERIFY2(ribbon->buttonMore(id), qPrintable(id));
        QVERIFY(!ribbon->buttonMore(QStringLiteral("Export JAR")));
    }

    // Windows the program does not have yet stay on the ribbon as entry points that say so.
    void missingWindowsDisabled()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);

        const QStringList missing{"Add",        "List",       "Print",      "Player",        "Report",
                                  "Excel",      "Import QDP", "Export Qdp", "Export JAR",    "Export QDT",
                                  "Export MP3", "Move",       "Fonts",      "Movies Folder", "Group"};
        for (const QString &id : ribbon->buttonIds()) {
            QCOMPARE(ribbon->buttonEnabled(id), !missing.contains(id));
            QCOMPARE(StudyCommands::isAvailable(id), !missing.contains(id));
        }
        QCOMPARE(ribbon->buttonToolTip(QStringLiteral("Print")),
                 QStringLiteral("Print flashcards.\n(Not available in this version yet.)"));

        QWidget host;
        StudyCommands commands(std::make_unique<FakeHost>(host, ribbon));
        QVERIFY(!commands.run(QStringLiteral("Print")));
        QVERIFY(calls().isEmpty());

        // Of the phone exports, the one that is there can be picked.
        studyHooks().showAndroidExport = [](QWidget *) { calls() << QStringLiteral("android"); };
        recordQuestions({QStringLiteral("MnuJava"), QStringLiteral("MnuAndroid")});
        QVERIFY(commands.run(QStringLiteral("Export JAR")));
        QVERIFY(commands.run(QStringLiteral("Export JAR")));
        QVERIFY(!commands.menus().MnuJava->isEnabled());
        QVERIFY(commands.menus().MnuJava->toolTip().contains(QLatin1String("Not available")));
        QCOMPARE(calls(), QStringList({"modal MnuMobile", "modal MnuMobile", "android"}));
    }

    void commandReachesHandler_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QStringList>("expected");
        for (const CommandRow &r : commandRows())
            QTest::newRow(r.name) << QString::fromLatin1(r.id) << r.answers << r.expected;
    }

    // One row per command; the table must name every command there is.
    void commandReachesHandler()
    {
        QFETCH(QString, id);
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, expected);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        const int user = appState().UserId();
        useShippedLanguage(QStringLiteral("en"));
        installRecordingHooks();
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);
        auto *commands = new StudyCommands(std::make_unique<FakeHost>(window, ribbon));
        recordQuestions(answers);

        QVERIFY(commands->run(id));
        expected.replaceInStrings(QStringLiteral("SET"), QString::number(set));
        expected.replaceInStrings(QStringLiteral("%276%"), GetLangText(QStringLiteral("%276%")));
        QCOMPARE(calls(), expected);

        if (id == QLatin1String("key:LogoutUser")) {
            QCOMPARE(appState().UserId(), 0);
            QCOMPARE(appState().LibraryId(), 0);
        } else if (id == QLatin1String("key:LogoutSet")) {
            QCOMPARE(appState().UserId(), user);
            QCOMPARE(appState().LibraryId(), 0);
        } else {
            QCOMPARE(appState().LibraryId(), set);
        }
        if (id == QLatin1String("List"))
            QCOMPARE(commands->menus().MnuList->defaultAction(), commands->menus().MnuListAll);
    }

    void everyCommandHasARow()
    {
        QSet<QString> rows;
        for (const CommandRow &r : commandRows())
            rows.insert(QString::fromLatin1(r.id));
        const QStringList ids = StudyCommands::commandIds();
        QCOMPARE(rows, QSet<QString>(ids.begin(), ids.end()));
        QCOMPARE(ids.mid(0, 22), studyRibbonCommands());
        QVERIFY(!StudyCommands::isAvailable(QStringLiteral("Font Bold")));
    }

    // Group and tag filters: whatever the window gives back is the study's filter from now on.
    void groupAndTagFilters()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        const qint64 group = Database::insert(
            QStringLiteral(
                "INSERT INTO \"group\" (libraryid, groupname, parentgroup) VALUES (?, 'Verbs', 0)"),
            {appState().LibraryId()});
        const qint64 tag =
            Database::insert(QStringLiteral("INSERT INTO label (libraryid, labelname) VALUES (?, 'hard')"),
                             {appState().LibraryId()});
        installRecordingHooks();
        coreHooks().chooseGroup = [group](QWidget *, int) { return int(group); };
        QWidget window;
        StudyCommands commands(std::make_unique<FakeHost>(window, nullptr));

        QVERIFY(commands.run(QStringLiteral("Group")));
        QCOMPARE(appState().ActiveGroup(), int(group));
        QCOMPARE(librarySetting("ActiveGroup"), QString::number(group));

        appState().SetActiveLabel(QString::number(tag));
        QVERIFY(commands.run(QStringLiteral("Label"))); // cancelled: the filter stays
        QCOMPARE(appState().ActiveLabel(), QString::number(tag));
        SetLabelChooser([](const QString &, int, QWidget *) -> std::optional<QString> { return QString(); });
        QVERIFY(commands.run(QStringLiteral("Label")));
        QCOMPARE(appState().ActiveLabel(), QString());
    }

    void themeStoredPerUser()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int other = AddUser(QStringLiteral("other"));
        data.addUserAndSet();
        const int user = appState().UserId();
        QCOMPARE(userSetting(user, "theme"), QStringLiteral("1")); // a new user's theme
        appState().Theme = 1;
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);
        QCOMPARE(ribbon->Theme(), 1);
        QCOMPARE(appState().FormBackColor, QColor(191, 215, 255));
        StudyCommands commands(std::make_unique<FakeHost>(window, ribbon));

        for (int expected : {2, 0, 1, 2}) {
            QVERIFY(commands.run(QStringLiteral("Theme")));
            QCOMPARE(ribbon->Theme(), expected);
            QCOMPARE(appState().Theme, expected);
            QCOMPARE(userSetting(user, "theme"), QString::number(expected));
        }
        QCOMPARE(appState().FormBackColor, QColor(208, 212, 221));
        QCOMPARE(userSetting(other, "theme"), QStringLiteral("1"));
    }

    // A stored theme the ribbon has no colours for shows the first one and is stored as it.
    void themeOutOfRange()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        const int user = appState().UserId();
        appState().Theme = 7;
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);
        QCOMPARE(ribbon->Theme(), 0);
        QCOMPARE(userSetting(user, "theme"), QStringLiteral("0"));
        QCOMPARE(appState().FormBackColor, QColor(162, 163, 163));

        setStudyTheme(ribbon, QStringLiteral("two"));
        QCOMPARE(ribbon->Theme(), 0);
        setStudyTheme(ribbon, QStringLiteral(" 2 "));
        QCOMPARE(ribbon->Theme(), 2);
        QCOMPARE(userSetting(user, "theme"), QStringLiteral("2"));
    }

    void accentMenu_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("newLang");
        QTest::addColumn<QString>("picture");
        QTest::newRow("mute from american") << 1 << "MuteMnu" << 2 << "I35";
        QTest::newRow("american from mute") << 2 << "AmericanMnu" << 1 << "I34";
        QTest::newRow("british from american") << 1 << "BritishMnu" << 0 << "I35";
    }

    // The marks show the setting before the menu opens; a pick stores the accent and the button
    // shows its picture.
    void accentMenu()
    {
        QFETCH(int, lang);
        QFETCH(QString, item);
        QFETCH(int, newLang);
        QFETCH(QString, picture);
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        appState().SetLang(lang);
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);
        StudyCommands commands(std::make_unique<FakeHost>(window, ribbon));
        StudyMenus &m = commands.menus();

        recordQuestions({item});
        QVERIFY(commands.run(QStringLiteral("Accent")));
        QCOMPARE(appState().Lang, newLang);
        QCOMPARE(userSetting(appState().UserId(), "lang"), QString::number(newLang));
        QCOMPARE(ribbon->buttonPictureKey(QStringLiteral("Accent")), picture);

        recordQuestions({QString()});
        QVERIFY(commands.run(QStringLiteral("Accent")));
        QCOMPARE(m.AmericanMnu->isChecked(), newLang == 1);
        QCOMPARE(m.BritishMnu->isChecked(), newLang == 0);
        QCOMPARE(m.MuteMnu->isChecked(), newLang == 2);
    }

    void speechSwitchesFlipBack()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        appState().SetTextToSpeechA(false);
        appState().SetTextToSpeechB(true);
        QWidget window;
        StudyCommands commands(std::make_unique<FakeHost>(window, nullptr));
        recordQuestions({"MnuTTSA", "MnuTTSB", QString()});
        commands.run(QStringLiteral("Accent"));
        commands.run(QStringLiteral("Accent"));
        QVERIFY(appState().TextToSpeechA);
        QVERIFY(!appState().TextToSpeechB);
        QCOMPARE(userSetting(appState().UserId(), "texttospeecha"), QStringLiteral("True"));
        commands.run(QStringLiteral("Accent"));
        QVERIFY(commands.menus().MnuTTSA->isChecked());
        QVERIFY(!commands.menus().MnuTTSB->isChecked());
        recordQuestions({"MnuTTSA"});
        commands.run(QStringLiteral("Accent"));
        QVERIFY(!appState().TextToSpeechA);
    }

    void testModeMenu_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<bool>>("marks"); // side A, side B, choose, fill, picture
        QTest::addColumn<int>("after");
        QTest::newRow("nothing set") << 0 << "MnuAskSideB" << QList<bool>{true, false, false, false, false}
                                     << 1;
        QTest::newRow("side B and pictures")
            << 9 << "MnuAskSideA" << QList<bool>{false, true, false, false, true} << 8;
        QTest::newRow("fill flips off")
            << 6 << "MnuTestFillBlank" << QList<bool>{true, false, true, true, false} << 2;
        QTest::newRow("choose flips on")
            << 1 << "MnuTestChooseBest" << QList<bool>{false, true, false, false, false} << 3;
    }

    void testModeMenu()
    {
        QFETCH(int, bits);
        QFETCH(QString, item);
        QFETCH(QList<bool>, marks);
        QFETCH(int, after);
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        appState().SetAskTestMod(bits);
        QWidget window;
        StudyCommands commands(std::make_unique<FakeHost>(window, nullptr));
        StudyMenus &m = commands.menus();
        // Marks as they were when the menu opened, before the pick changes them.
        QList<bool> shown;
        Prompt::setAnswerer([&](const Prompt::Question &) -> QVariant {
            for (QAction *a :
                 {m.MnuAskSideA, m.MnuAskSideB, m.MnuTestChooseBest, m.MnuTestFillBlank, m.MnuTestImage})
                shown << a->isChecked();
            return item;
        });
        QVERIFY(commands.run(QStringLiteral("Test Mode")));
        QCOMPARE(shown, marks);
        QCOMPARE(appState().AskTestMod, after);
        QCOMPARE(librarySetting("asktestmod"), QString::number(after));
    }

    // The list menu hands keys to the card list 100 ms later; group and tag lists go as "*List".
    void listMenu()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        const int active = 5;
        appState().SetActiveGroup(active);
        installRecordingHooks();
        QWidget window;
        StudyCommands commands(std::make_unique<FakeHost>(window, nullptr));
        recordQuestions({"MnuListTodayAsked", "MnuListNotPassed", "MnuListOfGroup", "MnuListOfTag"});
        for (int i = 0; i < 4; ++i)
            QVERIFY(commands.run(QStringLiteral("List")));
        QCOMPARE(calls(), QStringList({"modal MnuList", "showWord *Today", "modal MnuList",
                                       "showWord *Not Passed", "modal MnuList", "group from=0",
                                       "showWord *List", "modal MnuList", "tags  card=0", "showWord *List"}));
        QCOMPARE(appState().ActiveGroup(), active); // the study's filter is not touched
        QCOMPARE(commands.menus().ListCardIds, GetLabelFlashcards(QString()));

        calls().clear();
        commands.menus().ListCardIds = QStringLiteral("(3,4)");
        QVERIFY(commands.openCardList(QStringLiteral("*List")));
        QCOMPARE(calls(), QStringList{"list *List| order by flashcardnumber  |(3,4)"});

        // Without a card list the entries are there, disabled.
        studyHooks().showCardList = nullptr;
        commands.menus().setListAvailability();
        QVERIFY(!commands.menus().MnuListAll->isEnabled());
        QVERIFY(commands.openCardList(QStringLiteral("*All")));
    }

    // A ribbon command's menu opens under its button, in the view's direction, whether a screen
    // reader pressed the button or the keyboard did; the reader's press returns before the menu
    // opens.
    void menusOpenUnderTheirButton_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("rightToLeft");
        const QList<std::pair<const char *, const char *>> menus{{"List", "MnuList"},
                                                                 {"Accent", "AccentMnu"},
                                                                 {"Help", "MnuHelp"},
                                                                 {"Export JAR", "MnuMobile"},
                                                                 {"Position", "FlashCardPositionMnu"},
                                                                 {"Test Mode", "MnuTestMode"}};
        for (const auto &[id, menu] : menus) {
            QTest::addRow("%s", id) << id << menu << false;
            QTest::addRow("%s, right to left", id) << id << menu << true;
        }
    }
    void menusOpenUnderTheirButton()
    {
        QFETCH(QString, id);
        QFETCH(QString, menu);
        QFETCH(bool, rightToLeft);
        TestDataFolder data;
        data.addUserAndSet();
        installRecordingHooks();
        InstallScreenReaderText();
        // The study view and its ribbon lie in the direction of the interface language.
        appState().setLanguageMember(rightToLeft ? QStringLiteral("fa") : QStringLiteral("en"));
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto *ribbon = new ACPRibbon(&window);
        buildStudyRibbon(ribbon);
        ribbon->resize(1000, ribbon->height());
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StudyCommands commands(std::make_unique<FakeHost>(window, ribbon));
        connect(ribbon, &ACPRibbon::ButtonClick, &commands,
                [&](const QString &pressed) { commands.run(pressed); });
        ribbon->setExpanded(true);
        for (const QString &tab : ribbon->tabIds()) {
            ribbon->setCurrentTab(tab);
            if (!ribbon->buttonRect(id).isEmpty())
                break;
        }
        const QRect button = ribbon->buttonRect(id);
        QVERIFY(!button.isEmpty());

        QList<QPoint> places;
        QList<Qt::LayoutDirection> directions;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind != Prompt::Modal || q.extra.toString() != menu)
                return {};
            QMenu *shown = commands.host().positionMenu();
            if (shown->objectName() != menu)
                shown = window.findChild<QMenu *>(menu);
            places << shown->pos();
            directions << shown->layoutDirection();
            return QString();
        });
        // The screen reader's press, then the keyboard's.
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(ribbon);
        QAccessibleInterface *item = nullptr;
        for (int i = 0; i < bar->childCount() && !item; ++i) {
            if (bar->child(i)->rect() == QRect(ribbon->mapToGlobal(button.topLeft()), button.size()))
                item = bar->child(i);
        }
        QVERIFY(item);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(places.size(), 0);
        QTRY_COMPARE(places.size(), 1);
        ribbon->pressButton(id);
        QCOMPARE(places.size(), 2);
        for (int i = 0; i < places.size(); ++i) {
            QMenu *shown = commands.host().positionMenu()->objectName() == menu
                               ? commands.host().positionMenu()
                               : window.findChild<QMenu *>(menu);
            const QPoint corner = ribbon->mapToGlobal(
                QPoint(rightToLeft ? button.right() + 1 - shown->sizeHint().width() : button.left(),
                       button.bottom() + 1));
            QCOMPARE(places.at(i), corner);
            QCOMPARE(directions.at(i), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        }
        appState().setLanguageMember(QStringLiteral("en"));
    }

    // The help page opens from the data folder through the desktop's opener; without the page, or
    // without an opener on the desktop, the user hears what is missing.
    void helpPageOpensOrWhatIsMissingIsSaid()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        useShippedLanguage(QStringLiteral("en"));
        QStringList opened; // by the desktop's opener of files
        SetShellOpener([&](const QUrl &url) { opened << url.toLocalFile(); });
        const QByteArray path = qgetenv("PATH");
        auto restore = qScopeGuard([path] {
            SetShellOpener({});
            qputenv("PATH", path);
        });
        QWidget window;
        StudyCommands commands(std::make_unique<FakeHost>(window, nullptr));
        const auto said = [] {
            QStringList asked;
            for (const QString &c : calls()) {
                if (c.startsWith(QLatin1String("ask ")))
                    asked << spokenText(c.mid(4));
            }
            return asked;
        };

        calls().clear();
        recordQuestions({"MnuShowHelp", 1});
        QVERIFY(commands.run(QStringLiteral("Help")));
        QVERIFY(opened.isEmpty());
        QCOMPARE(said().size(), 1);
        QVERIFY2(said().first().contains(QLatin1String("help.htm")) &&
                     said().first().contains(QDir(data.path()).absolutePath()) &&
                     said().first().contains(QCoreApplication::applicationDirPath()),
                 qPrintable(said().first()));

        QFile help(data.path() + QStringLiteral("help.htm"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        calls().clear();
        recordQuestions({"MnuShowHelp"});
        QVERIFY(commands.run(QStringLiteral("Help")));
        QCOMPARE(opened, QStringList{QFileInfo(help).absoluteFilePath()});
        QCOMPARE(said(), QStringList());

        // The desktop's own opener, on a desktop without one.
        SetShellOpener({});
        const QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        calls().clear();
        recordQuestions({"MnuShowHelp", 1});
        QVERIFY(commands.run(QStringLiteral("Help")));
        QCOMPARE(said().size(), 1);
        QVERIFY2(said().first().contains(QLatin1String("xdg-open")), qPrintable(said().first()));
    }

    // Persian captions, tooltips and menus, and the ribbon lies right to left.
    void persian()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("fa"));
        installRecordingHooks();
        QWidget window;
        auto *ribbon = new ACPRibbon(&window);
        ribbon->setLayoutDirection(window.layoutDirection());
        buildStudyRibbon(ribbon);
        QCOMPARE(ribbon->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(ribbon->GetTabC(1), QStringLiteral("خانه"));
        QCOMPARE(ribbon->GetTabC(3), QStringLiteral("تنظیمات"));
        QCOMPARE(ribbon->GetCatC(0), QStringLiteral("درج"));
        QCOMPARE(ribbon->GetCatC(7), QStringLiteral("تنظیمات"));
        QCOMPARE(ribbon->buttonCaption(QStringLiteral("Add")), QStringLiteral("افزودن"));
        QCOMPARE(ribbon->buttonToolTip(QStringLiteral("Add")), QStringLiteral("افزودن کارت تازه"));
        QCOMPARE(ribbon->buttonCaption(QStringLiteral("Export MP3")), QStringLiteral("MP3 و متن"));
        static const QRegularExpression latinWord(QStringLiteral("^[A-Za-z &]+$"));
        for (const QString &id : ribbon->buttonIds()) {
            QVERIFY2(!latinWord.match(ribbon->buttonCaption(id)).hasMatch() ||
                         id == QLatin1String("Export Qdp"),
                     qPrintable(id));
            QVERIFY2(!latinWord.match(ribbon->buttonToolTip(id)).hasMatch(), qPrintable(id));
        }

        StudyCommands commands(std::make_unique<FakeHost>(window, ribbon));
        QCOMPARE(commands.menus().AmericanMnu->text(), QStringLiteral("لهجهٔ &آمریکایی"));
        QCOMPARE(commands.menus().MnuTestMode->layoutDirection(), Qt::RightToLeft);

        // The dispatch goes by id whatever the caption says.
        recordQuestions({QString()});
        QVERIFY(commands.run(QStringLiteral("Label")));
        QCOMPARE(calls(), QStringList{"tags  card=0"});
    }
    // The study view in each language, at its usual width and at the main window's smallest: on
    // every tab each ribbon button lies in the view and under no picture, and Persian mirrors
    // the whole view, the bottom row included.
    void viewLaidOutWhole_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("width");
        QTest::newRow("English") << "en" << 800;
        QTest::newRow("English, smallest") << "en" << 540;
        QTest::newRow("Persian") << "fa" << 800;
        QTest::newRow("Persian, smallest") << "fa" << 540;
    }
    void viewLaidOutWhole()
    {
        QFETCH(QString, code);
        QFETCH(int, width);
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        useShippedLanguage(code);
        installRecordingHooks();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); }); // "no card to ask"
        // Hosted as the main window hosts it: the view is no window of its own.
        QWidget main;
        auto *hosted = new Quendal(&main);
        Quendal &view = *hosted;
        main.resize(width, 620);
        view.resize(width, 620);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::qWait(300);
        const bool rtl = code == QLatin1String("fa");
        QCOMPARE(view.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        for (const QString &tab :
             {QStringLiteral("Home"), QStringLiteral("Data"), QStringLiteral("Settings")}) {
            QTest::mouseClick(view.ACPRibbon1, Qt::LeftButton, {}, view.ACPRibbon1->tabRect(tab).center());
            view.TmrResize_Timer();
            QVERIFY(view.ACPRibbon1->Expanded());
            for (const QString &cat : view.ACPRibbon1->catIds(tab)) {
                for (const QString &id : view.ACPRibbon1->buttonIds(cat)) {
                    const QRect r = view.ACPRibbon1->buttonRect(id);
                    QVERIFY2(view.rect().contains(r), qPrintable(id));
                    if (view.PicUser->isVisible())
                        QVERIFY2(!r.intersects(view.PicUser->geometry()),
                                 qPrintable(tab + QLatin1Char(' ') + id));
                }
            }
        }
        // The user picture at the band's trailing end, the user button at the row's leading end,
        // "I know" first in reading order.
        const auto leading = [&](const QWidget *w) {
            const QRect g(w->mapTo(&view, QPoint(0, 0)), w->size());
            return rtl ? g.center().x() > view.width() / 2 : g.center().x() < view.width() / 2;
        };
        QVERIFY(leading(view.CmdUserName));
        if (view.PicUser->isVisible())
            QVERIFY(!leading(view.PicUser));
        const int iKnow = view.CmdIKnow->mapTo(&view, QPoint(0, 0)).x();
        const int dontKnow = view.cmdDontKnow->mapTo(&view, QPoint(0, 0)).x();
        QVERIFY(rtl ? iKnow > dontKnow : iKnow < dontKnow);
        // The bottom row's parts lie side by side in the view, none over another.
        const QList<const QWidget *> row{view.CmdUserName, view.PicButtons, view.Label1};
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QRect a(row[i]->mapTo(&view, QPoint(0, 0)), row[i]->size());
            QVERIFY2(view.rect().contains(a), qPrintable(row[i]->objectName()));
            for (qsizetype j = i + 1; j < row.size(); ++j) {
                const QRect b(row[j]->mapTo(&view, QPoint(0, 0)), row[j]->size());
                QVERIFY2(!a.intersects(b),
                         qPrintable(row[i]->objectName() + QLatin1Char(' ') + row[j]->objectName()));
            }
        }
        Prompt::setAnswerer({});
        Prompt::clear();
    }

    // Pictures of the ribbon on each tab in each theme and language, for a look by eye; written
    // only when QUENDAL_SHOT_DIR names a folder.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QUENDAL_SHOT_DIR");
        if (folder.isEmpty())
            QSKIP("QUENDAL_SHOT_DIR is not set");
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("fa")}) {
            for (int theme = 0; theme < 3; ++theme) {
                for (bool windowsThere : {true, false}) {
                    TestDataFolder data;
                    QVERIFY(data.isValid());
                    data.addUserAndSet();
                    useShippedLanguage(code);
                    if (windowsThere)
                        installRecordingHooks();
                    else
                        clearHooks();
                    appState().Theme = theme;
                    QWidget window;
                    window.setLayoutDirection(appState().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
                    window.resize(960, 24 + 3 * 118 + 3 * 4);
                    int top = 0;
                    const QStringList tabs{QString(), QStringLiteral("Home"), QStringLiteral("Data"),
                                           QStringLiteral("Settings")};
                    for (const QString &tab : tabs) {
                        auto *ribbon = new ACPRibbon(&window);
                        buildStudyRibbon(ribbon);
                        if (!tab.isEmpty()) {
                            ribbon->setCurrentTab(tab);
                            ribbon->setExpanded(true);
                        }
                        ribbon->setGeometry(0, top, window.width(), ribbon->height());
                        top += ribbon->height() + 4;
                    }
                    QPalette p = window.palette();
                    p.setColor(QPalette::Window, appState().FormBackColor);
                    window.setPalette(p);
                    window.setAutoFillBackground(true);
                    window.resize(window.width(), top);
                    window.show();
                    QVERIFY(QTest::qWaitForWindowExposed(&window));
                    const QString name = QStringLiteral("%1/rb13-%2-theme%3%4.png")
                                             .arg(folder, code)
                                             .arg(theme)
                                             .arg(windowsThere ? QString() : QStringLiteral("-bare"));
                    QVERIFY(window.grab().save(name));
                    window.hide();

                    // The ribbon on the study view, opened on its first tab.
                    if (windowsThere) {
                        // An empty set says so once: answered, as every other question.
                        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
                        Quendal view;
                        view.setLayoutDirection(window.layoutDirection());
                        view.resize(1000, 620);
                        view.show();
                        QVERIFY(QTest::qWaitForWindowExposed(&view));
                        QTest::qWait(400);
                        QTest::mouseClick(view.ACPRibbon1, Qt::LeftButton, {},
                                          view.ACPRibbon1->tabRect(QStringLiteral("Home")).center());
                        QTest::qWait(400);
                        QVERIFY(view.grab().save(
                            QStringLiteral("%1/rb13-view-%2-theme%3.png").arg(folder, code).arg(theme)));
                        for (const Prompt::Question &q : Prompt::asked())
                            qInfo() << "asked:" << q.kind << q.text << q.extra;
                        Prompt::setAnswerer({});
                        Prompt::clear();
                    }
                    clearHooks();
                }
            }
        }
    }
};

QTEST_MAIN(TestStudyRibbon)
#include "tst_studyribbon.moc"
