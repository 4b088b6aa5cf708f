#include "studycommands.h"

#include "studycommandhost.h"
#include "studyhooks.h"
#include "studymenus.h"
#include "studyribbon.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/frmmsgbox.h"
#include "core/frmsettings.h"
#include "core/languagetext.h"
#include "platform/widgets/acpribbon.h"

#include <QWidget>

#include <stdexcept>

namespace {
bool always()
{
    return true;
}
} // namespace

const QList<StudyCommands::Entry> &StudyCommands::table()
{
    using S = StudyCommands;
    static const QList<Entry> entries{
        {"Add", &S::Add, [] { return bool(coreHooks().showAddCard); }},
        {"List", &S::List, [] { return bool(studyHooks().showCardList); }},
        {"Accent", &S::Accent, always},
        {"Print", &S::Print, [] { return bool(studyHooks().showPrintSettings); }},
        {"Player", &S::Player, [] { return bool(studyHooks().showMoviePlayer); }},
        {"Help", &S::Help, always},
        {"Report", &S::Report, [] { return bool(studyHooks().showReport); }},
        {"Excel", &S::Excel, [] { return bool(studyHooks().showAddExcel); }},
        {"Import QDP", &S::ImportQdp, [] { return bool(studyHooks().importSetFile); }},
        {"Export Qdp", &S::ExportQdp, [] { return bool(studyHooks().exportSetFile); }},
        {"Export JAR", &S::ExportJar,
         [] { return bool(studyHooks().showJarExport) || bool(studyHooks().showAndroidExport); }},
        {"Export QDT", &S::ExportQdt, [] { return bool(studyHooks().exportBackupFile); }},
        {"Export MP3", &S::ExportMp3, [] { return bool(studyHooks().showMp3Export); }},
        {"Move", &S::Move, [] { return bool(coreHooks().moveCards); }},
        {"Settings", &S::Settings, always},
        {"Movies Folder", &S::MoviesFolder, [] { return bool(studyHooks().showMoviesFolder); }},
        {"Fonts", &S::Fonts, [] { return bool(studyHooks().showFontSetting); }},
        {"Theme", &S::Theme, always},
        {"Position", &S::Position, always},
        {"Test Mode", &S::TestMode, always},
        {"Group", &S::Group, [] { return bool(coreHooks().chooseGroup); }},
        {"Label", &S::Label, always},
        {"key:Insert", &S::Add, [] { return bool(coreHooks().showAddCard); }},
        {"key:LogoutUser", &S::LogoutUser, always},
        {"key:LogoutSet", &S::LogoutSet, always},
    };
    return entries;
}

const StudyCommands::Entry *StudyCommands::find(const QString &id)
{
    for (const Entry &e : table()) {
        if (id == QLatin1String(e.id))
            return &e;
    }
    return nullptr;
}

StudyCommands::StudyCommands(std::unique_ptr<StudyCommandHost> host)
    : QObject(host->commandWindow()), m_host(std::move(host))
{
    setObjectName(QStringLiteral("StudyCommands"));
    m_menus = new StudyMenus(*m_host, m_host->commandWindow());
}

StudyCommands::~StudyCommands() = default;

QStringList StudyCommands::commandIds()
{
    QStringList ids;
    for (const Entry &e : table())
        ids.append(QLatin1String(e.id));
    return ids;
}

bool StudyCommands::isAvailable(const QString &id)
{
    const Entry *e = find(id);
    return e && e->available();
}

void StudyCommands::markUnavailable(ACPRibbon *ribbon)
{
    const QStringList ids = ribbon->buttonIds();
    for (const QString &id : ids) {
        const Entry *e = find(id);
        if (!e || e->available())
            continue;
        ribbon->setButtonEnabled(id, false);
        ribbon->setButtonToolTip(id, unavailableToolTip(ribbon->buttonToolTip(id)));
    }
}

bool StudyCommands::run(const QString &id)
{
    const Entry *e = find(id);
    if (!e || !e->available())
        return false;
    m_running = id;
    (this->*(e->run))();
    return true;
}

void StudyCommands::popupFromRibbon(QMenu *menu, QAction *defaultAction)
{
    ACPRibbon *ribbon = m_host->commandRibbon();
    const QRect button = ribbon ? ribbon->buttonRect(m_running) : QRect();
    StudyMenus::popup(menu, defaultAction, ribbon, button);
}

bool StudyCommands::openCardList(const QString &listKey)
{
    if (!studyHooks().showCardList)
        return true;
    return studyHooks().showCardList(listKey, QStringLiteral(" order by flashcardnumber  "),
                                     m_menus->ListCardIds);
}

// --- The commands ---------------------------------------------------------------------------------

void StudyCommands::Add()
{
    // The window stays open for the next card; it restores the main window when it closes.
    AddCardOpening opening;
    opening.keepOpen = 1;
    opening.minimiseMain = true;
    coreHooks().showAddCard(opening);
}

void StudyCommands::List()
{
    m_menus->setListAvailability();
    popupFromRibbon(m_menus->MnuList, m_menus->MnuListAll);
}

void StudyCommands::Accent()
{
    m_menus->setAccentMarks();
    popupFromRibbon(m_menus->AccentMnu);
}

void StudyCommands::Print()
{
    studyHooks().showPrintSettings(m_host->commandWindow());
}

void StudyCommands::Player()
{
    studyHooks().showMoviePlayer(m_host->commandWindow(), QString());
}

void StudyCommands::Help()
{
    popupFromRibbon(m_menus->MnuHelp);
}

void StudyCommands::Report()
{
    studyHooks().showReport(m_host->commandWindow());
}

void StudyCommands::Excel()
{
    // A failure while opening it is of no consequence to the study.
    try {
        studyHooks().showAddExcel(m_host->commandWindow());
    } catch (const std::exception &) {
    }
}

void StudyCommands::ImportQdp()
{
    studyHooks().importSetFile(QString());
}

void StudyCommands::ExportQdp()
{
    const bool withProgress = ShowMsgBox(GetLangText(QStringLiteral("%276%")), 4, QString()) == 6;
    studyHooks().exportSetFile(appState().LibraryId(), withProgress);
}

void StudyCommands::ExportJar()
{
    m_menus->setMobileAvailability();
    popupFromRibbon(m_menus->MnuMobile);
}

void StudyCommands::ExportQdt()
{
    studyHooks().exportBackupFile(appState().LibraryId());
}

void StudyCommands::ExportMp3()
{
    studyHooks().showMp3Export(m_host->commandWindow(), QString());
}

void StudyCommands::Move()
{
    coreHooks().moveCards(m_host->commandWindow(), QStringLiteral("*All"), m_host->commandCardId(),
                          QString());
}

void StudyCommands::Settings()
{
    FrmSettings::showModal(m_host->commandWindow());
}

void StudyCommands::MoviesFolder()
{
    studyHooks().showMoviesFolder(m_host->commandWindow());
}

void StudyCommands::Fonts()
{
    studyHooks().showFontSetting(m_host->commandWindow());
}

void StudyCommands::Theme()
{
    if (ACPRibbon *ribbon = m_host->commandRibbon())
        changeStudyTheme(ribbon);
    m_host->repaintBackColor();
}

void StudyCommands::Position()
{
    popupFromRibbon(m_host->positionMenu());
}

void StudyCommands::TestMode()
{
    m_menus->setTestModeMarks();
    popupFromRibbon(m_menus->MnuTestMode);
}

void StudyCommands::Group()
{
    // Whichever way the chooser closes, what it gives back is the group studied from now on.
    AppState &s = appState();
    s.SetActiveGroup(coreHooks().chooseGroup(m_host->commandWindow(), s.ActiveGroup()));
}

void StudyCommands::Label()
{
    // Cancel gives the same list back.
    AppState &s = appState();
    s.SetActiveLabel(ChooseLabels(s.ActiveLabel(), 0));
}

void StudyCommands::LogoutUser()
{
    m_menus->MnuLogoutUser_Click();
}

void StudyCommands::LogoutSet()
{
    m_menus->MnuLogOutFlashcard_Click();
}
