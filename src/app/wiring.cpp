#include "wiring.h"

#include "authoring/authoringhooks.h"
#include "authoring/frmadd.h"
#include "authoring/frmaddexcel.h"
#include "authoring/frmfontsetting.h"
#include "cards/detailtags.h"
#include "cards/mediastore.h"
#include "cards/pronunciationstore.h"
#include "cards/sidetext.h"
#include "cards/speechclient.h"
#include "cardview/cardmediacommands.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/dictionarylink.h"
#include "core/formsize.h"
#include "core/frmmain.h"
#include "core/frmmorvikdictionary.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/frmrepair.h"
#include "core/languagetext.h"
#include "core/updatecheck.h"
#include "export/ankiexport.h"
#include "export/frmandroid.h"
#include "export/frmjar.h"
#include "export/frmmp3.h"
#include "export/jarexport.h"
#include "films/frmmovie.h"
#include "films/frmsrt.h"
#include "films/frmtranslate.h"
#include "library/grouphooks.h"
#include "library/library.h"
#include "library/libraryhooks.h"
#include "library/userlogin.h"
#include "platform/files/exportfolder.h"
#include "platform/files/lockedfolder.h"
#include "platform/files/placedlist.h"
#include "platform/processes/asidework.h"
#include "platform/processes/endsignals.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/waitforprogram.h"
#include "platform/widgets/windowutils.h"
#include "print/frmprintsettings.h"
#include "report/cardlistquery.h"
#include "report/frmchart.h"
#include "report/frmlist.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/backupfileimport.h"
#include "setfiles/frmoldver.h"
#include "setfiles/importentry.h"
#include "setfiles/importfolder.h"
#include "setfiles/importreport.h"
#include "setfiles/phoneprogressimport.h"
#include "setfiles/progresspaint.h"
#include "setfiles/setfileexport.h"
#include "study/frmtestdelays.h"
#include "study/quendal.h"
#include "study/studyhooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace {
// How long the settling may make no headway after a close before the program ends without it.
constexpr int StillMs = 2000;

// Notes a close of the windows it watches (by the window manager, a key), which stay open.
class CloseNoter : public QObject
{
public:
    explicit CloseNoter(std::function<void()> noted) : m_noted(std::move(noted)) {}
    void watch(QWidget *window)
    {
        if (window)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        m_noted();
        return true;
    }

private:
    std::function<void()> m_noted;
};

// Settles what exports killed before this start left, on a worker while the window paints: to
// tell whose a file is the start reads it, which takes as long as the files are large and the
// disk slow, and it puts back or lets go each file. A folder that does not answer a look-up at
// once (a share whose server went away) is left for a later start. Past half a second a progress
// window follows the work that remains and names the folder it is in. The settling is not stopped
// half way while it goes on: a close of the start's windows meanwhile is taken as leave to end the
// program once it is whole, and the progress window says so; but while it only looks at folders,
// or waits on one that stopped answering, the program ends at once (what it leaves is settled as
// a kill's by the next start). False when the program is to end so.
bool settleKilledExports()
{
    // Shared with the worker, which is left behind where the program ends without it: a thread
    // of its own (the pool's would hold the program's end).
    struct Settling
    {
        std::atomic<qint64> total{0}; // the lists the total comes from are read on the worker too
        std::atomic<bool> looking{true};
        std::atomic<bool> done{false};
    };
    const auto settling = std::make_shared<Settling>();
    const qint64 before = ExportFolder::settledWork();
    std::unique_ptr<FrmProgress> progress;
    bool endAsked = false;
    const auto say = [&] {
        if (!progress)
            return;
        progress->Label1->setWordWrap(true);
        QString text =
            GetLangText(endAsked ? QStringLiteral("exportsettlingend") : QStringLiteral("exportsettling"));
        const QString at = ExportFolder::settlingAt();
        if (!at.isEmpty())
            text += QLatin1Char('\n') + isolatePath(QDir::toNativeSeparators(at));
        if (progress->Label1->text() != text)
            progress->Label1->setText(text);
    };
    // Since when the work has not moved on, after a close.
    QElapsedTimer still;
    qint64 lastDone = -1;
    CloseNoter noter([&] {
        endAsked = true;
        say();
    });
    noter.watch(FindForm(QStringLiteral("FrmFlash")));
    // The start's windows paint but take no input meanwhile (the progress window has none).
    const WindowsLocked locked;
    QElapsedTimer since;
    since.start();
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 all = settling->total.load();
        if (!progress && since.elapsed() >= 500) {
            progress = ShowProgress(GetLangText(QStringLiteral("exportsettling")));
            progress->CmdCancel->hide();
            noter.watch(progress.get());
        }
        say();
        if (progress && all > 0)
            progress->setPValue(ProgressShare(qMin(ExportFolder::settledWork() - before, all), all));
    });
    tick.start();
    const auto work = [settling] {
        const QStringList leftOut = ExportFolder::unansweredPlaces(ExportFolder::AnswerMs);
        settling->looking = false;
        settling->total = ExportFolder::recordedWork(leftOut);
        ExportFolder::recoverRecorded(leftOut);
        settling->done = true;
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error &) {
        work(); // no thread to be had: the window waits
    }
    // Close requests are input too: the loop takes every event, and the locked windows none.
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (settling->done.load()) {
            loop.quit();
            return;
        }
        if (!endAsked)
            return;
        const qint64 now = ExportFolder::settledWork();
        if (now != lastDone || !still.isValid()) {
            lastDone = now;
            still.start();
        }
        if (settling->looking.load() || still.elapsed() >= StillMs)
            loop.quit();
    });
    look.start();
    loop.exec();
    return !endAsked;
}
// Where a start, or an export settling a killed one, kept a file it could not tell to be its own,
// or a picture the editor saved after it could reach its card: the user is told once where to
// look (on the window's thread).
void tellKept(const QString &key, const QStringList &paths)
{
    constexpr int Shown = 8; // the message box does not grow
    QStringList lines;
    for (const QString &path : paths.mid(0, Shown))
        lines << isolatePath(QDir::toNativeSeparators(path));
    if (paths.size() > Shown)
        lines << QStringLiteral("…");
    const QString text = GetLangText(key) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        ShowMsgBox(text, 0, QString());
    else
        QMetaObject::invokeMethod(
            app, [text] { ShowMsgBox(text, 0, QString()); }, Qt::QueuedConnection);
}
} // namespace

void wireProgram()
{
    InstallScreenReaderText();
    // What a side's gate leaves out goes into an import's one message while one runs.
    SideText::setTeller([](const QString &text) {
        if (ImportReport::isOpen())
            ImportReport::tell(text);
        else
            SideText::sayLater(text);
    });
    CoreHooks &hooks = coreHooks();
    hooks.createView = [](const QString &className, QWidget *parent) -> QWidget * {
        if (className == QLatin1String(FrmMain::UserLoginClass))
            return new UserLogin(parent);
        if (className == QLatin1String(FrmMain::LibraryClass))
            return new Library(parent);
        if (className == QLatin1String(FrmMain::QuendalClass))
            return new Quendal(parent);
        return nullptr;
    };
    hooks.setLibrarySettingsTag = SetLibrarySettingsTag;
    hooks.showTestDelays = [](const QString &delayList, QWidget *parent) {
        return FrmTestDelays::ask(delayList, parent ? parent : FrmMain::instance());
    };
    hooks.applyLibrarySettingsTag = ApplyLibrarySettingsTag;
    hooks.showRepairWindow = [] {
        auto *repair = new FrmRepair;
        repair->setAttribute(Qt::WA_DeleteOnClose);
        repair->show();
    };
    hooks.startUpdateCheck = [] { UpdateCheck::startFor(FrmMain::instance()); };
    hooks.showLinkWindow = [] { FrmMorvikDictionary::showLinkWindow(); };
    hooks.showAddCard = [](const AddCardOpening &opening) { FrmAdd::open(opening); };
    hooks.addCardFromLink = [](const QString &sideA, const QString &sideB) {
        AddCardOpening opening;
        opening.sideA = sideA;
        opening.sideBSelection = sideB;
        FrmAdd::open(opening);
    };
    hooks.loadWordList = [] { LoadWordList(); };
    hooks.tidyMediaStore = [] {
        try {
            MediaStore::tidy();
        } catch (const DbError &) {
            // Nothing is removed without the list of sets; the next start tries again.
        }
    };
    // Where a start, or an export settling a killed one, could not tell whose a file was, it kept
    // the earlier file beside it.
    ExportFolder::setKeptNotice(
        [](const QStringList &folders) { tellKept(QStringLiteral("exportkeptearlier"), folders); });
    hooks.sweepImportFolders = [] {
        ImportFolder::sweep();
        // The scratch folders of exports that were killed, and what their installs left.
        ExportFolder::keepRecord(QDir(appState().DataFolder).filePath(QStringLiteral("installs.lst")));
        const bool goOn = settleKilledExports();
        LockedFolder::sweep(appState().DataFolder, QLatin1String(AnkiExport::ScratchPrefix));
        LockedFolder::sweep(QDir::tempPath(), QLatin1String(JarExport::ScratchPrefix));
        // The picture editor's working copies of a run that closed or was killed while it ran;
        // what it saved there afterwards is kept, and said.
        if (const QStringList kept = CardMediaCommands::clearEditorCopies(); !kept.isEmpty())
            tellKept(QStringLiteral("imageeditorkept"), kept);
        return goOn;
    };
    hooks.stopSpeech = [] { EndSpeech(); };
    hooks.hookMainWindow = [](QWidget *mainWindow) {
        if (IsDevelopmentRun())
            return;
        ClampSizeProc(mainWindow);
        HookWindow(mainWindow); // the main window takes link messages under its own title too
    };
    hooks.unhookMainWindow = [](QWidget *mainWindow) { UnhookWindow(mainWindow); };

    // The group tree, the groups, move and tags windows, for the study view and the card views.
    registerGroupWindows();

    LibraryHooks &library = libraryHooks();
    library.importSetFile = [](const QString &path) {
        QString chosen = path;
        ImportEntry::ImportSetFile(chosen);
    };
    library.exportSetFile = [](int setId, bool withProgress) {
        SetFileExport::ExportSetFile(setId, withProgress, withProgress);
    };
    library.exportBackupFile = [](int setId) { BackupFileExport::ExportBackupFile(setId); };
    library.showOldVersionImport = [] { FrmOldVer::showModal(FrmMain::instance()); };
    // A backup named on the command line is imported after its own questions.
    hooks.importBackupFile = [](const QString &path) { BackupFileImport::ImportBackupFile(path); };
    // A set-like file named on the command line, once the user has agreed to import it.
    hooks.importFromCommandLine = ImportEntry::ImportFromCommandLine;
    hooks.importPhoneProgress = PhoneProgressImport::ImportPhoneProgress;

    // The study ribbon's set files; its other windows join as their parts arrive.
    StudyHooks &study = studyHooks();
    study.importSetFile = library.importSetFile;
    study.exportSetFile = library.exportSetFile;
    study.showMp3Export = [](QWidget *parent, const QString &exportCardIds) {
        FrmMP3::open(parent, exportCardIds);
    };
    // The open set's cards; the report window hands its ticked cards to FrmPrintSettings::open.
    study.showPrintSettings = [](QWidget *parent) { FrmPrintSettings::open(parent); };
    study.showAddExcel = [](QWidget *parent) { FrmAddExcel::open(parent); };
    study.showFontSetting = [](QWidget *parent) { FrmFontSetting::open(parent); };
    study.showJarExport = [](QWidget *parent) { FrmJar::open(parent); };
    // The open set's cards; the report window hands its ticked cards to FrmAndroid::open.
    study.showAndroidExport = [](QWidget *parent) { FrmAndroid::open(parent); };
    study.exportBackupFile = library.exportBackupFile;
    study.showReport = [](QWidget *parent) { FrmChart::open(parent); };
    // The card list, from the study view (its list menu, "show in card list" and card links),
    // the group panel, the add-card window and the report window.
    study.showCardList = [](const QString &listKey, const QString &order, const QString &listCardIds) {
        FrmList::open(listKey, order, listCardIds);
        return true;
    };
    study.closeCardList = [] { FrmList::closeList(); };
    groupHooks().showCardList = [](const QString &cardIds) {
        FrmList::open(QStringLiteral("*List"), CardListQuery::DefaultOrder, cardIds);
    };
    authoringHooks().showCardList = [](const QString &listKey, const QString &order) {
        FrmList::open(listKey, order);
    };
    FrmChart::cardListOpener() = study.showCardList;

    // The film player: from the study view without a search word, and as the whole program for a
    // film named on the command line.
    study.showMoviePlayer = [](QWidget *, const QString &searchWord) {
        FrmMovie::SrtSearchWord = searchWord;
        FrmMovie::showPlayer();
    };
    hooks.showMoviePlayer = [] { FrmMovie::showPlayer(); };
    // The card view's search of the subtitle and text library: the player opens afresh, so that its
    // load step runs the search.
    hooks.searchSubtitles = [](const QString &word) {
        if (FrmMovie *open = FrmMovie::instance()) {
            open->setAttribute(Qt::WA_DeleteOnClose, false);
            open->close();
            delete open;
        }
        FrmMovie::SrtSearchWord = word;
        FrmMovie::showPlayer();
    };
    study.showMoviesFolder = [](QWidget *parent) { FrmSrt::open(parent); };
    hooks.translateText = [](const QString &text) {
        TranslateText(text, QString(), QString(), QStringLiteral("http"));
    };
}

void followEndSignals()
{
    EndSignals::install([](int signal) { FrmMain::endRequested(signal); });
}
