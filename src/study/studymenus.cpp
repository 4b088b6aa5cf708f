#include "studymenus.h"

#include "studycommandhost.h"
#include "studyhooks.h"

#include "cards/cardselection.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/frmabout.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmsend.h"
#include "core/languagetext.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

StudyMenus::StudyMenus(StudyCommandHost &host, QWidget *menuParent) : QObject(menuParent), m_host(host)
{
    setObjectName(QStringLiteral("StudyMenus"));
    m_holder = new QWidget(menuParent);
    m_holder->setObjectName(QStringLiteral("StudyMenuHolder"));
    m_holder->hide();

    UserMnu = addMenu("UserMnu", QStringLiteral("User"));
    MnuLogOutFlashcard = addItem(UserMnu, "MnuLogOutFlashcard", QStringLiteral("&FlashCard Sets (Ctrl+F)"),
                                 &StudyMenus::MnuLogOutFlashcard_Click);
    MnuLogoutUser = addItem(UserMnu, "MnuLogoutUser", QStringLiteral("&Users (Ctrl+U)"),
                            &StudyMenus::MnuLogoutUser_Click);
    MnuSend =
        addItem(UserMnu, "MnuSend", QStringLiteral("Send Message to Morvik"), &StudyMenus::MnuSend_Click);

    AccentMnu = addMenu("AccentMnu", QStringLiteral("Accent"));
    AmericanMnu = addItem(AccentMnu, "AmericanMnu", QStringLiteral("A&merican Accent"),
                          &StudyMenus::AmericanMnu_Click, true);
    BritishMnu = addItem(AccentMnu, "BritishMnu", QStringLiteral("&British Accent"),
                         &StudyMenus::BritishMnu_Click, true);
    MuteMnu = addItem(AccentMnu, "MuteMnu", QStringLiteral("-- (Mute)"), &StudyMenus::MuteMnu_Click, true);
    MnuTTSA =
        addItem(AccentMnu, "MnuTTSA", QStringLiteral("Text to Speech &A"), &StudyMenus::MnuTTSA_Click, true);
    MnuTTSB =
        addItem(AccentMnu, "MnuTTSB", QStringLiteral("Text to Speech &B"), &StudyMenus::MnuTTSB_Click, true);

    MnuHelp = addMenu("MnuHelp", QStringLiteral("Help"));
    MnuShowHelp = addItem(MnuHelp, "MnuShowHelp", QStringLiteral("&Help"), &StudyMenus::MnuShowHelp_Click);
    MnuAbout = addItem(MnuHelp, "MnuAbout", QStringLiteral("&About"), &StudyMenus::MnuAbout_Click);

    MnuList = addMenu("MnuList", QStringLiteral("List"));
    MnuListAll = addItem(MnuList, "MnuListAll", QStringLiteral("&All"), &StudyMenus::MnuListAll_Click);
    MnuListTodayAsked = addItem(MnuList, "MnuListTodayAsked", QStringLiteral("Today &Asked"),
                                &StudyMenus::MnuListTodayAsked_Click);
    MnuListNotPassed = addItem(MnuList, "MnuListNotPassed", QStringLiteral("&Not Passed"),
                               &StudyMenus::MnuListNotPassed_Click);
    MnuListOfGroup =
        addItem(MnuList, "MnuListOfGroup", QStringLiteral("&Group"), &StudyMenus::MnuListOfGroup_Click);
    MnuListOfTag = addItem(MnuList, "MnuListOfTag", QStringLiteral("&Tag"), &StudyMenus::MnuListOfTag_Click);

    MnuMobile = addMenu("MnuMobile", QStringLiteral("Mobile"));
    MnuJava = addItem(MnuMobile, "MnuJava", QStringLiteral("Java"), &StudyMenus::MnuJava_Click);
    MnuAndroid =
        addItem(MnuMobile, "MnuAndroid", QStringLiteral("Android(anki)"), &StudyMenus::MnuAndroid_Click);

    MnuTestMode = addMenu("MnuTestMode", QStringLiteral("Test Mod"));
    MnuAskSideA =
        addItem(MnuTestMode, "MnuAskSideA", QStringLiteral("Side A"), &StudyMenus::MnuAskSideA_Click, true);
    MnuAskSideB =
        addItem(MnuTestMode, "MnuAskSideB", QStringLiteral("Side B"), &StudyMenus::MnuAskSideB_Click, true);
    MnuTestChooseBest =
        addItem(MnuTestMode, "MnuTestChooseBest", QStringLiteral("Test (Choose best meaning)"),
                &StudyMenus::MnuTestChooseBest_Click, true);
    MnuTestFillBlank = addItem(MnuTestMode, "MnuTestFillBlank", QStringLiteral("Test (Fill in the blank)"),
                               &StudyMenus::MnuTestFillBlank_Click, true);
    MnuTestImage = addItem(MnuTestMode, "MnuTestImage", QStringLiteral("Test(Select Picture)"),
                           &StudyMenus::MnuTestImage_Click, true);

    ApplyLanguage(m_holder, QStringLiteral("Quendal"));
    // Pop-ups are windows of their own: they take the direction of the language themselves.
    if (appState().isRightToLeft()) {
        for (QMenu *menu : m_holder->findChildren<QMenu *>())
            menu->setLayoutDirection(Qt::RightToLeft);
    }
}

QMenu *StudyMenus::addMenu(const char *name, const QString &title)
{
    auto *menu = new QMenu(title, m_holder);
    menu->setObjectName(QLatin1String(name));
    menu->setToolTipsVisible(true);
    return menu;
}

QAction *StudyMenus::addItem(QMenu *menu, const char *name, const QString &caption,
                             void (StudyMenus::*handler)(), bool checkable)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setCheckable(checkable);
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void StudyMenus::popup(QMenu *menu, QAction *defaultAction, const QWidget *button, const QRect &part)
{
    if (!menu)
        return;
    menu->setDefaultAction(defaultAction);
    // A test finds the menu where it opens.
    if (button)
        menu->move(menuPlaceBelow(menu, button, part));
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, menu->objectName()}, &answer)) {
        // An item's name, "" for a menu closed with no choice, "Esc" for one closed by Esc.
        const QString name = answer.toString();
        if (name == QLatin1String("Esc"))
            focusBackToButton(button, part);
        for (QAction *item : menu->actions()) {
            if (!name.isEmpty() && item->objectName() == name && item->isEnabled()) {
                item->trigger();
                break;
            }
        }
        return;
    }
    if (button)
        execMenuBelow(menu, button, part);
    else
        menu->exec(QCursor::pos());
}

void StudyMenus::setAccentMarks()
{
    const AppState &s = appState();
    AmericanMnu->setChecked(s.Lang == 1);
    BritishMnu->setChecked(s.Lang == 0);
    MuteMnu->setChecked(s.Lang != 1 && s.Lang != 0);
    MnuTTSA->setChecked(s.TextToSpeechA);
    MnuTTSB->setChecked(s.TextToSpeechB);
}

void StudyMenus::setTestModeMarks()
{
    const int bits = appState().AskTestMod;
    MnuAskSideA->setChecked(!(bits & AskSideB));
    MnuAskSideB->setChecked(bits & AskSideB);
    MnuTestChooseBest->setChecked(bits & TestChooseBest);
    MnuTestFillBlank->setChecked(bits & TestFillBlank);
    MnuTestImage->setChecked(bits & TestImage);
}

namespace {
QString plainCaption(const QAction *item)
{
    QString text = item->text();
    return text.remove(QLatin1Char('&'));
}
} // namespace

void StudyMenus::setListAvailability()
{
    const bool list = bool(studyHooks().showCardList);
    for (QAction *item : {MnuListAll, MnuListTodayAsked, MnuListNotPassed, MnuListOfTag})
        setAvailable(item, list, plainCaption(item));
    setAvailable(MnuListOfGroup, list && coreHooks().chooseGroup, plainCaption(MnuListOfGroup));
}

void StudyMenus::setMobileAvailability()
{
    setAvailable(MnuJava, bool(studyHooks().showJarExport), plainCaption(MnuJava));
    setAvailable(MnuAndroid, bool(studyHooks().showAndroidExport), plainCaption(MnuAndroid));
}

// --- User menu ----------------------------------------------------------------------------------

void StudyMenus::leaveView(bool toUsers)
{
    AppState &s = appState();
    s.CommandLineFile.clear(); // the set view would open the set it names
    m_host.stopCardVideos();
    FrmMain *main = FrmMain::instance();
    // The main window swaps the views from its event loop, after this handler has returned.
    if (main) {
        if (toUsers)
            main->LoadUserLogin();
        else
            main->LoadLibrary();
        main->setWindowState(main->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
    if (toUsers)
        s.SetUserId(0);
    s.SetLibraryId(0);
    StopPlayback(); // the main window's player and the speech program
    if (studyHooks().closeCardList)
        studyHooks().closeCardList();
}

void StudyMenus::MnuLogOutFlashcard_Click()
{
    leaveView(false);
}

void StudyMenus::MnuLogoutUser_Click()
{
    leaveView(true);
}

void StudyMenus::MnuSend_Click()
{
    FrmSend::showModal(m_host.commandWindow());
}

// --- Accent and speech ----------------------------------------------------------------------------

void StudyMenus::setAccent(int lang)
{
    appState().SetLang(lang);
    if (ACPRibbon *ribbon = m_host.commandRibbon())
        ribbon->EditButton(QStringLiteral("Accent"), QString(), 0);
}

void StudyMenus::AmericanMnu_Click()
{
    setAccent(1);
}

void StudyMenus::BritishMnu_Click()
{
    setAccent(0);
}

void StudyMenus::MuteMnu_Click()
{
    setAccent(2);
}

void StudyMenus::MnuTTSA_Click()
{
    appState().SetTextToSpeechA(!appState().TextToSpeechA);
}

void StudyMenus::MnuTTSB_Click()
{
    appState().SetTextToSpeechB(!appState().TextToSpeechB);
}

// --- Help -----------------------------------------------------------------------------------------

void StudyMenus::MnuShowHelp_Click()
{
    // The help page is the user's to supply, in the data folder or beside the program; what is
    // missing, the page or the desktop's opener of it, is said.
    const QString name = QStringLiteral("help.htm");
    const QString dataFolder = QDir(appState().DataFolder).absolutePath();
    const QString programFolder = QCoreApplication::applicationDirPath();
    QString path;
    for (const QString &folder : {dataFolder, programFolder}) {
        if (QFileInfo(folder + QLatin1Char('/') + name).isFile()) {
            path = folder + QLatin1Char('/') + name;
            break;
        }
    }
    if (path.isEmpty()) {
        ShowMsgBox(GetLangText(QStringLiteral("helpmissing"))
                       .arg(isolatePath(name), isolatePath(dataFolder), isolatePath(programFolder)),
                   48, QString());
        return;
    }
    if (!ShellOpen(path))
        ShowMsgBox(GetLangText(QStringLiteral("helpnoopener")).arg(isolatePath(path)), 48, QString());
}

void StudyMenus::MnuAbout_Click()
{
    FrmAbout::showModal(m_host.commandWindow());
}

// --- List -----------------------------------------------------------------------------------------

void StudyMenus::MnuListAll_Click()
{
    m_host.showWordLater(QStringLiteral("*All"));
}

void StudyMenus::MnuListTodayAsked_Click()
{
    m_host.showWordLater(QStringLiteral("*Today"));
}

void StudyMenus::MnuListNotPassed_Click()
{
    m_host.showWordLater(QStringLiteral("*Not Passed"));
}

void StudyMenus::MnuListOfGroup_Click()
{
    // The chooser starts on no group; closing it without a choice lists group 0. The study's own
    // group stays as it is.
    int chosen = 0;
    if (coreHooks().chooseGroup)
        chosen = coreHooks().chooseGroup(m_host.commandWindow(), 0);
    ListCardIds = GetGroupFlashcards(chosen);
    m_host.showWordLater(QStringLiteral("*List"));
}

void StudyMenus::MnuListOfTag_Click()
{
    const QString tags = ChooseLabels(QString(), 0);
    ListCardIds = GetLabelFlashcards(tags);
    m_host.showWordLater(QStringLiteral("*List"));
}

// --- Phone exports --------------------------------------------------------------------------------

void StudyMenus::MnuJava_Click()
{
    if (studyHooks().showJarExport)
        studyHooks().showJarExport(m_host.commandWindow());
}

void StudyMenus::MnuAndroid_Click()
{
    if (studyHooks().showAndroidExport)
        studyHooks().showAndroidExport(m_host.commandWindow());
}

// --- Test mode ------------------------------------------------------------------------------------

void StudyMenus::MnuAskSideA_Click()
{
    appState().SetAskTestMod(appState().AskTestMod & ~AskSideB);
}

void StudyMenus::MnuAskSideB_Click()
{
    appState().SetAskTestMod(appState().AskTestMod | AskSideB);
}

void StudyMenus::flipTestBit(int bit)
{
    appState().SetAskTestMod(appState().AskTestMod ^ bit);
}

void StudyMenus::MnuTestChooseBest_Click()
{
    flipTestBit(TestChooseBest);
}

void StudyMenus::MnuTestFillBlank_Click()
{
    flipTestBit(TestFillBlank);
}

void StudyMenus::MnuTestImage_Click()
{
    flipTestBit(TestImage);
}
