#include "frmflash.h"

#include "appstate.h"
#include "corehooks.h"
#include "database.h"
#include "dbopenfailure.h"
#include "folderwait.h"
#include "frmmsgbox.h"
#include "frmmain.h"
#include "languagetext.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/pictures/picture.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/textdirection.h"
#include "restart.h"
#include "runningcopy.h"
#include "settingsstore.h"
#include "startup.h"
#include "valueutils.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace {
std::unique_ptr<RunningCopy> &lockHolder()
{
    static std::unique_ptr<RunningCopy> holder;
    return holder;
}

const char *const ProgramTitle = "Morvik Quendal";

// What is wrong with the data folder when the lock file cannot be made in it, and what to do.
// Nothing is open yet: the texts come from the language file laid into the data folder at an
// earlier start, else from the one the program ships.
QString folderTroubleText(const RunningCopy &lock)
{
    EnsurePromptTexts();
    const char *key = "datafolderfailed";
    switch (lock.failure()) {
    case RunningCopy::Failure::DiskFull:
        key = "datafolderfull";
        break;
    case RunningCopy::Failure::ReadOnly:
        key = "datafolderreadonly";
        break;
    case RunningCopy::Failure::OtherUser:
        key = "datafolderotheruser";
        break;
    case RunningCopy::Failure::NotWritable:
        key = "datafoldernotwritable";
        break;
    case RunningCopy::Failure::NotALock:
        key = "datafolderlocknotlock";
        break;
    default:
        break;
    }
    const QString folder = QDir::toNativeSeparators(lock.folder());
    const QString lockFile = QDir::toNativeSeparators(lock.path());
    const QString text = GetLangText(key);
    if (appState().languageText.Count() == 0) {
        if (lock.failure() == RunningCopy::Failure::NotALock)
            return isolatePath(lockFile) +
                   QStringLiteral("\nThis is no lock file of Morvik Quendal's: move it out of the folder.");
        return isolatePath(folder) + QLatin1Char('\n') + QString::fromLocal8Bit(strerror(lock.error()));
    }
    return QString(text)
        .replace(QLatin1String("%1"),
                 isolatePath(lock.failure() == RunningCopy::Failure::NotALock ? lockFile : folder))
        .replace(QLatin1String("%2"), interfaceLocale().toString(lock.error()));
}

// A text the start shows in the interface language, or its English words when no language file
// could be read.
QString startText(const char *key, const char *english)
{
    EnsurePromptTexts();
    const QString text = GetLangText(key);
    return text == QLatin1String(key) ? QString::fromUtf8(english) : text;
}
} // namespace

RunningCopy *FrmFlash::runningCopy()
{
    return lockHolder().get();
}

FrmFlash::FrmFlash(const QStringList &arguments, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_arguments(arguments)
{
    setObjectName(QStringLiteral("FrmFlash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    homeFolder = QDir::homePath();
    programFolder = QCoreApplication::applicationDirPath();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Timer1.setInterval(1000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { timerStep(); });
    resize(629, 478);
}

FrmFlash::~FrmFlash() = default;

void FrmFlash::paintEvent(QPaintEvent *)
{
    if (Image1 && Image1->pixmap().isNull()) {
        // The built-in picture: the program's name on a calm gradient.
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(36, 74, 140));
        g.setColorAt(1, QColor(120, 170, 230));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPointSize(34);
        f.setBold(true);
        p.setFont(f);
        p.drawText(rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, QStringLiteral("Morvik Quendal 2"));
        f.setPointSize(13);
        f.setBold(false);
        p.setFont(f);
        p.drawText(rect().adjusted(0, 80, 0, 0), Qt::AlignCenter, QStringLiteral("Vocabulary flashcards"));
    }
}

void FrmFlash::endProgram(int code)
{
    Timer1.stop();
    // An end before the main window's: the data, if it was opened, is shut down as that end
    // would (its log folded into the file), and stays so.
    if (Database::isOpen())
        Database::shutDown();
    close();
    QCoreApplication::exit(code);
}

FrmFlash::Outcome FrmFlash::load()
{
    // A restarted copy first lets the copy it replaces end.
    m_arguments = Restart::awaitPreviousCopy(m_arguments);
    AppState &s = appState();
    s.languageText.clear();
    s.FormBackColor = colorFromWin(0xFFD7BF);
    s.setLanguageMember(QStringLiteral("en"));

    // The data folder comes first: the lock that finds a running copy lives in it.
    if (!findDataFolder()) {
        endProgram(0);
        return Outcome::Ended;
    }
    if (!lockHolder()->isHeld()) {
        if (lockHolder()->failure() != RunningCopy::Failure::OtherCopy) {
            // No copy runs: the folder itself is the trouble, which the user has to mend.
            ShowMsgBox(folderTroubleText(*lockHolder()), 16, QLatin1String(ProgramTitle));
            lockHolder().reset();
            endProgram(1);
            return Outcome::Ended;
        }
        Timer1.stop();
        const int answer =
            ShowMsgBox(startText("runningcopyclose", "Morvik Quendal is running! do you want to close it?"),
                       4, QLatin1String(ProgramTitle));
        if (answer == 6)
            lockHolder()->endOther();
        lockHolder().reset();
        endProgram(0);
        return Outcome::Ended;
    }

    const Startup::CommandLine cl = Startup::parseCommandLine(m_arguments);
    if (cl.kind == Startup::CommandLine::Movie) {
        s.CommandLineMovie = cl.path;
        // Without a film player the program starts as usual and the main window says why the
        // film did not open.
        if (coreHooks().showMoviePlayer) {
            LoadDatavalues();
            // The bare player speaks the interface language as the whole program does.
            QStringList keptEdits;
            installLanguageFiles(&keptEdits);
            ApplyLanguage(nullptr, QStringLiteral("prompt"));
            TellKeptLanguageEdits(keptEdits);
            Timer1.stop();
            coreHooks().showMoviePlayer();
            close();
            return Outcome::Movie;
        }
    }

    if (coreHooks().showLinkWindow)
        coreHooks().showLinkWindow();
    resize(629, 478);
    s.AppVersion = Startup::appVersion();
    s.NewestVersion = s.AppVersion;
    QCoreApplication::processEvents();
    s.FormBackColor = colorFromWin(0xFFD7BF);

    s.CommandLineFile = cl.kind == Startup::CommandLine::Repair
                            ? QStringLiteral("Repair")
                            : (cl.kind == Startup::CommandLine::Movie ? QString() : cl.path);
    if (cl.kind == Startup::CommandLine::Repair) {
        if (coreHooks().showRepairWindow)
            coreHooks().showRepairWindow();
        close();
        return Outcome::Repair;
    }
    SetDecimalPoint();
    loadflash();
    Timer1.start();
    return Outcome::Waiting;
}

bool FrmFlash::findDataFolder()
{
    // Looked for on a worker, with its lock: the folder may lie on a share whose server stopped
    // answering, where a look-up waits for as long as the share is away. A start the user ends
    // meanwhile leaves the worker to end with the program; should the share answer first, the
    // lock it took goes with the worker's share of the work.
    struct Look
    {
        QMutex lock;
        QString at; // the folder looked at now
        QString chosen;
        std::unique_ptr<RunningCopy> copy;
        std::atomic<bool> done{false};
    };
    lockHolder().reset(); // a start before this one in the process lets go of its own
    const auto look = std::make_shared<Look>();
    look->at = Startup::profileFolder(homeFolder);
    const auto work = [look, home = homeFolder, program = programFolder] {
        const QString chosen = Startup::chooseDataFolder(home, program);
        {
            const QMutexLocker locker(&look->lock);
            look->at = chosen;
        }
        QDir().mkpath(chosen);
        auto copy = std::make_unique<RunningCopy>(chosen + QStringLiteral("quendal2.lock"));
        copy->acquire();
        {
            const QMutexLocker locker(&look->lock);
            look->chosen = chosen;
            look->copy = std::move(copy);
        }
        look->done = true;
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error &) {
        work(); // no thread to be had: the window waits
    }
    // Nothing is open yet, nor may anything be read from the folder: the words are the program's
    // own.
    const FolderWait::Texts texts{
        QLatin1String(ProgramTitle),
        QStringLiteral("Morvik Quendal waits for its data folder, which does not answer (a network share "
                       "whose server may be away):\n%1\nClose this window to end Morvik Quendal."),
        QStringLiteral("&End")};
    if (!FolderWait::waitFor([&look] { return look->done.load(); },
                             [&look] {
                                 const QMutexLocker locker(&look->lock);
                                 return look->at;
                             },
                             texts))
        return false;
    const QMutexLocker locker(&look->lock);
    applyDataFolder(look->chosen);
    lockHolder() = std::move(look->copy);
    return true;
}

void FrmFlash::DefaultParameters()
{
    applyDataFolder(Startup::chooseDataFolder(homeFolder, programFolder));
}

void FrmFlash::applyDataFolder(const QString &folder)
{
    AppState &s = appState();
    s.DataFolder = folder;
    // What the program lays there replaces the entry at its name, never what a link leads to,
    // nor what a link at a folder on the way leads to: but for the sets' media (in "data"), which
    // the user may keep on another disk.
    WholeFile::setOwnFolder(s.DataFolder, {QStringLiteral("data")});
    s.ChartColors = defaultChartColors();
}

const QList<qint64> &FrmFlash::defaultChartColors()
{
    // Box 4 is a dark teal between box 3's light green and box 5's blue, dark enough for the white
    // caption the box bar gives it.
    static const QList<qint64> colors{0xFFFFFF, 0x80EEEE, 0x27DAD7, 0x80FF80, 0xA08000, 0xFF4242,
                                      0x800000, 0xFF3C9D, 0x9D004F, 0x2F2F2F, 0,        0x1111FF};
    return colors;
}

void FrmFlash::loadflash()
{
    // A plain file of a picture's size at most: a link to a device or a pipe would end every start.
    const QByteArray bytes =
        ReadBoundedFile(appState().DataFolder + QStringLiteral("conv.dll"), MaxPictureFileBytes);
    if (bytes.isEmpty())
        return;
    const QImage picture = RasterFromBytes(Startup::unscrambleSplash(bytes));
    if (picture.isNull())
        return;
    Image1->setPixmap(QPixmap::fromImage(picture));
    resize(picture.size());
    Image1->setGeometry(rect());
}

bool FrmFlash::LoadDatavalues()
{
    if (Database::OpenDB() != 0)
        return false;
    AppState &s = appState();
    bool haveUniqueId = false;
    try {
        QSqlQuery q = Database::query(QStringLiteral("SELECT dataname, datavalue FROM datavalues"));
        while (q.next()) {
            const QString name = q.value(0).toString().toLower();
            const QString value = q.value(1).toString();
            const int number = int(value.toDouble());
            if (name == QLatin1String("rectmainleft")) s.MainWindowRect.left = number;
            else if (name == QLatin1String("rectmaintop")) s.MainWindowRect.top = number;
            else if (name == QLatin1String("rectmainwidth")) s.MainWindowRect.width = number;
            else if (name == QLatin1String("rectmainheight")) s.MainWindowRect.height = number;
            else if (name == QLatin1String("rectlistleft")) s.ListWindowRect.left = number;
            else if (name == QLatin1String("rectlisttop")) s.ListWindowRect.top = number;
            else if (name == QLatin1String("rectlistwidth")) s.ListWindowRect.width = number;
            else if (name == QLatin1String("rectlistheight")) s.ListWindowRect.height = number;
            else if (name == QLatin1String("editimageprogram")) s.EditImageProgram = value;
            else if (name == QLatin1String("newver")) {
                if (CompareVersions(s.AppVersion, value) > 0)
                    SetDataValue(QStringLiteral("newver"), s.AppVersion);
                else
                    s.NewestVersion = value;
            } else if (name == QLatin1String("lastads")) s.LastAds = value;
            else if (name == QLatin1String("splashform")) s.SplashForm = value;
            else if (name == QLatin1String("language")) {
                // A stored empty language would leave every text without its table: English then.
                s.setLanguageMember(value.isEmpty() ? QStringLiteral("en") : value);
            } else if (name == QLatin1String("uniqueid")) {
                s.UniqueId = value;
                haveUniqueId = true;
            }
        }
        if (!haveUniqueId) {
            s.UniqueId = NewGuid() + QStringLiteral("UID");
            Database::exec(QStringLiteral("INSERT OR IGNORE INTO datavalues(dataname,datavalue) VALUES('uniqueid',?)"),
                           {s.UniqueId});
        }
    } catch (const DbError &) {
        return false;
    }
    return true;
}

void FrmFlash::writeGlobalDefaults()
{
    AppState &s = appState();
    try {
        const QVariant rects = Database::scalar(QStringLiteral("SELECT count(*) FROM datavalues WHERE dataname LIKE 'rect%'"));
        if (rects.toInt() == 0) {
            for (const char *name : {"rectmainleft", "rectmaintop", "rectmainwidth", "rectmainheight",
                                     "rectlistleft", "rectlisttop", "rectlistwidth", "rectlistheight"})
                SetDataValue(QString::fromLatin1(name), 0);
        }
        auto missing = [](const char *name) {
            return !Database::scalar(QStringLiteral("SELECT 1 FROM datavalues WHERE dataname=?"),
                                     {QString::fromLatin1(name)}).isValid();
        };
        if (missing("newver"))
            SetDataValue(QStringLiteral("newver"), s.NewestVersion);
        if (missing("lastads"))
            SetDataValue(QStringLiteral("lastads"), QString());
        if (missing("splashform"))
            SetDataValue(QStringLiteral("splashform"), QString());
        if (missing("language"))
            Database::exec(QStringLiteral("INSERT OR IGNORE INTO datavalues(dataname,datavalue) VALUES('language','en')"));
    } catch (const DbError &) {
    }
    if (s.EditImageProgram.isEmpty()) {
        const QString editor = Startup::findPictureEditor();
        if (!editor.isEmpty())
            s.SetEditImageProgram(editor);
    }
}

FrmMain *FrmFlash::timerStep()
{
    Timer1.stop();
    // One message says what is wrong with the database, what to do, and that the program ends.
    const bool opened = Database::OpenDB(false) == 0;
    if (!opened || !LoadDatavalues()) {
        EnsurePromptTexts();
        const QString why = opened ? DbOpenFailure::text(DbOpenFailure::Kind::Damaged, Database::path())
                                   : Database::lastOpenError();
        ShowMsgBox(
            why + QLatin1Char('\n') +
                startText("dbstartends", "Morvik Quendal cannot run without its database and closes now."),
            16, QLatin1String(ProgramTitle));
        endProgram(1);
        return nullptr;
    }
    QStringList keptEdits;
    installLanguageFiles(&keptEdits);
    ApplyLanguage(nullptr, QStringLiteral("prompt"));
    writeGlobalDefaults();

    auto *main = new FrmMain;
    if (!main->load()) {
        delete main;
        endProgram(0);
        return nullptr;
    }
    main->show();

    const AppState &s = appState();
    if (s.MainWindowRect.width != 0) {
        applyPackedRect(main, s.MainWindowRect, unpackState(s.MainWindowRect.left));
    } else if (QScreen *screen = main->screen()) {
        const QRect area = screen->geometry();
        main->move(std::abs(area.width() - main->width()) / 2, std::abs(area.height() - main->height()) / 2);
    }
    TellKeptLanguageEdits(keptEdits);
    close();
    return main;
}
