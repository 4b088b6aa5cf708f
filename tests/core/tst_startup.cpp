#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/dbopenfailure.h"
#include "core/frmflash.h"
#include "core/frmmain.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "core/runningcopy.h"
#include "core/settingsstore.h"
#include "core/startup.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/nonplainfile.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"

#include <QBuffer>
#include <QProcess>
#include <QSqlQuery>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <QtTest>

using Startup::CommandLine;

namespace {
// A first start in a fresh home folder, after which the data folder's database is open for a
// test to change what the next start finds.
void startOnceAndOpen(const QString &home)
{
    Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(); });
    {
        FrmFlash splash({});
        splash.homeFolder = home;
        splash.load();
        delete splash.timerStep();
    }
    Database::OpenDB();
}
} // namespace

class TstStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer({});
        Database::CloseDB(true);
        appState().reset();
        coreHooks() = CoreHooks();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("nothing") << QStringList() << int(CommandLine::None) << QString();
        QTest::newRow("film") << QStringList{"/films/a.MP4"} << int(CommandLine::Movie) << "/films/a.MP4";
        QTest::newRow("quoted film") << QStringList{"\"/films/a.MP4\""} << int(CommandLine::Movie) << "/films/a.MP4";
        QTest::newRow("film with blanks") << QStringList{"/my films/b.avi"} << int(CommandLine::Movie) << "/my films/b.avi";
        // The films the library pairs with their subtitles are the films the player opens.
        for (const char *name :
             {"/films/a.mkv", "/films/a.WEBM", "/films/a.m4v", "/films/a.mpg", "/films/a.ogv"})
            QTest::addRow("film %s", name) << QStringList{QString::fromLatin1(name)}
                                           << int(CommandLine::Movie) << QString::fromLatin1(name);
        // A path relative to the folder the program was started in is made whole at once.
        const QString here = QDir::currentPath() + QLatin1Char('/');
        QTest::newRow("something after the film")
            << QStringList{"a.mp4", "/App"} << int(CommandLine::File) << here + "a.mp4";
        QTest::newRow("relative film")
            << QStringList{"films/a.mp4"} << int(CommandLine::Movie) << here + "films/a.mp4";
        QTest::newRow("relative file")
            << QStringList{"lesson.apkg"} << int(CommandLine::File) << here + "lesson.apkg";
        QTest::newRow("relative quoted file") << QStringList{"\"my sets/lesson.apkg\""}
                                              << int(CommandLine::File) << here + "my sets/lesson.apkg";
        QTest::newRow("repair") << QStringList{"Repair"} << int(CommandLine::Repair) << QString();
        QTest::newRow("repair lower case")
            << QStringList{"repair"} << int(CommandLine::File) << here + "repair";
        QTest::newRow("quoted path then marker") << QStringList{"\"/sets/x.qdp\"/App"} << int(CommandLine::File) << "/sets/x.qdp";
        QTest::newRow("marker alone") << QStringList{"/App"} << int(CommandLine::None) << QString();
        QTest::newRow("folder named App kept") << QStringList{"/Apps/words.qdp2"} << int(CommandLine::File) << "/Apps/words.qdp2";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        const CommandLine cl = Startup::parseCommandLine(args);
        QFETCH(int, kind);
        QCOMPARE(int(cl.kind), kind);
        QFETCH(QString, path);
        QCOMPARE(cl.path, path);
    }

    void fileDispatch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("action");
        using A = Startup::FileAction;
        QTest::newRow("backup, capitals") << "/x/x.QDT2" << int(A::ImportBackup);
        QTest::newRow("phone progress") << "p.qdj" << int(A::ImportPhoneProgress);
        for (const char *ext : {"qdp", "qdp2", "qdt", "mqz", "anki", "apkg", "anki2", "mdb", "zip", "rar", "ldf",
                                "pau", "kvtml", "jml", "rtf"})
            QTest::newRow(ext) << QStringLiteral("set.%1").arg(QLatin1String(ext)) << int(A::AskThenImport);
        QTest::newRow("text") << "x.txt" << int(A::Nothing);
        QTest::newRow("none") << QString() << int(A::Nothing);
    }
    void fileDispatch()
    {
        QFETCH(QString, file);
        QFETCH(int, action);
        QCOMPARE(int(Startup::fileAction(file)), action);
    }

    void dataFolderRule()
    {
        QTemporaryDir home, program;
        const QString profile = home.path() + "/morvik/quendal 2/";
        // Neither holds a database: a fresh folder under the profile.
        QCOMPARE(Startup::chooseDataFolder(home.path(), program.path()), profile);
        // The program's folder holds one: it is used.
        QFile(program.path() + "/quendal2.db").open(QIODevice::WriteOnly);
        QCOMPARE(Startup::chooseDataFolder(home.path(), program.path()), program.path() + "/");
        // The profile folder with a database wins.
        QDir().mkpath(profile);
        QFile(profile + "quendal2.db").open(QIODevice::WriteOnly);
        QCOMPARE(Startup::chooseDataFolder(home.path(), program.path()), profile);
    }

    // The splash picture is read only from a plain file of a picture's size: a link to a device,
    // a pipe or a folder in its place leaves the splash without a picture rather than end the start.
    // It came from the web service: a metafile there is no picture, and is not drawn.
    void splashPictureFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("picture") << QStringLiteral("picture") << true;
        QTest::newRow("link to a device") << QStringLiteral("device") << false;
        QTest::newRow("pipe") << QStringLiteral("pipe") << false;
        QTest::newRow("folder") << QStringLiteral("folder") << false;
        QTest::newRow("metafile") << QStringLiteral("metafile") << false;
    }
    void splashPictureFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QTemporaryDir data;
        appState().DataFolder = data.path() + QLatin1Char('/');
        const QString conv = appState().DataFolder + QStringLiteral("conv.dll");
        const auto write = [&conv](const QByteArray &bytes) {
            QFile f(conv);
            return f.open(QIODevice::WriteOnly) && f.write(Startup::scrambleSplash(bytes)) == bytes.size();
        };
        if (kind == QLatin1String("picture")) {
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
            QVERIFY(write(png));
        } else if (kind == QLatin1String("metafile")) {
            QVERIFY(write(Metafiles::placeableWmf(4, 3, 96, Metafiles::wmfColours(4, 3))));
        } else {
            QVERIFY(makeNonPlainFile(kind, conv));
        }
        const int runs = MetafileReader::drawerRuns();
        FrmFlash splash({});
        splash.loadflash();
        QCOMPARE(!splash.Image1->pixmap().isNull(), shown);
        QCOMPARE(MetafileReader::drawerRuns(), runs);
        if (shown)
            QCOMPARE(splash.Image1->pixmap().size(), QSize(4, 3));
    }

    void splashScramble()
    {
        const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\xfe');
        QCOMPARE(Startup::unscrambleSplash(Startup::scrambleSplash(picture)), picture);
        QVERIFY(Startup::scrambleSplash(picture) != picture);
    }

    // A first start on an empty profile creates the database with every table and the global
    // defaults, and shows the main window with the user view.
    void firstStart()
    {
        QTemporaryDir home;
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        FrmFlash splash({});
        splash.homeFolder = home.path();
        splash.programFolder = home.path() + "/program";
        QCOMPARE(splash.load(), FrmFlash::Outcome::Waiting);
        QCOMPARE(appState().DataFolder, home.path() + "/morvik/quendal 2/");
        QCOMPARE(appState().ChartColors.size(), 12);
        FrmMain *main = splash.timerStep();
        QVERIFY(main);
        QTRY_COMPARE(main->hostedClass(), QString(FrmMain::UserLoginClass));

        QSet<QString> tables;
        QSqlQuery q = Database::query("SELECT name FROM sqlite_master WHERE type='table'");
        while (q.next())
            tables << q.value(0).toString();
        for (const char *t : {"flashcard", "flashcardhistory", "parentflashcard", "users", "libraries", "group",
                              "groupflashcard", "label", "labelflashcard", "settings", "librarysettings",
                              "datavalues", "objects"})
            QVERIFY2(tables.contains(QLatin1String(t)), t);

        for (const char *name : {"rectmainleft", "rectlistheight", "newver", "lastads", "splashform", "language",
                                 "uniqueid", "eqrtf"})
            QVERIFY2(Database::scalar("SELECT 1 FROM datavalues WHERE dataname=?", {QString::fromLatin1(name)}).isValid(), name);
        QVERIFY(appState().UniqueId.endsWith("UID"));
        QCOMPARE(appState().UniqueId.size(), 19);
        QVERIFY(!appState().eqrtf.isEmpty());

        appState().SetUserId(5);
        appState().SetLibraryId(7);
        main->close();
        delete main;
        // What the close stored, read as the next start reads it: the run itself opens its data no
        // more after the shutdown.
        QVERIFY(!Database::isOpen());
        {
            QSqlDatabase next =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nextstart"));
            next.setDatabaseName(Database::path());
            QVERIFY(next.open());
            const auto stored = [&next](const char *name) {
                QSqlQuery q(next);
                q.prepare(QStringLiteral("SELECT datavalue FROM datavalues WHERE dataname=?"));
                q.addBindValue(QString::fromLatin1(name));
                return q.exec() && q.next() ? q.value(0).toString() : QString();
            };
            QCOMPARE(stored("userid"), QString("0"));
            QCOMPARE(stored("libraryid"), QString("0"));
            QVERIFY(stored("rectmainwidth").toInt() > 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("nextstart"));
    }

    // A film on the command line opens the bare player, in the interface language.
    void filmPlayerInTheInterfaceLanguage()
    {
        QTemporaryDir home;
        startOnceAndOpen(home.path());
        SetDataValue("language", "fa");
        Database::CloseDB(true);
        QVERIFY(
            LanguageFile::write(appState().DataFolder + "settings/languages/fa.dat",
                                LanguageFile::readSource(TestPaths::source() + "/resources/lang/fa.txt")));
        appState().reset();

        QString shownWith;
        coreHooks().showMoviePlayer = [&] { shownWith = GetLangText(QStringLiteral("moviepause")); };
        FrmFlash splash({QStringLiteral("/films/talk.avi")});
        splash.homeFolder = home.path();
        QCOMPARE(splash.load(), FrmFlash::Outcome::Movie);
        QCOMPARE(appState().CommandLineMovie, QStringLiteral("/films/talk.avi"));
        QCOMPARE(shownWith, QStringLiteral("مکث"));
        QVERIFY(appState().isRightToLeft());
    }

    // The saved place of the main window comes back, with its state from the low bits.
    void placementFromSavedRect()
    {
        QTemporaryDir home;
        startOnceAndOpen(home.path());
        SetDataValue("rectmainleft", packRectValue(0, 1500));
        SetDataValue("rectmaintop", packRectValue(0, 3000));
        SetDataValue("rectmainwidth", packRectValue(0, 9600));
        SetDataValue("rectmainheight", packRectValue(0, 9000));
        Database::CloseDB(true);
        appState().reset();
        FrmFlash splash({});
        splash.homeFolder = home.path();
        splash.load();
        FrmMain *main = splash.timerStep();
        QCOMPARE(main->geometry(), QRect(100, 200, 640, 600));
        delete main;
    }

    // A window kept and put back again and again stays where it was: the low bits that carry its
    // state cost no pixel.
    void placementKeptThroughRoundTrips_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::newRow("ninety") << QRect(90, 90, 641, 481);
        QTest::newRow("odd") << QRect(7, 13, 401, 333);
        QTest::newRow("left of the screen") << QRect(-91, 45, 640, 480);
    }
    void placementKeptThroughRoundTrips()
    {
        QFETCH(QRect, place);
        QWidget window;
        window.setGeometry(place);
        for (int round = 0; round < 5; ++round)
            applyPackedRect(&window, packWindowRect(&window), 0);
        QCOMPARE(window.geometry(), place);
    }

    // A damaged database file is refused with a message and left exactly as it was.
    void damagedDatabaseKeptAsItWas()
    {
        QTemporaryDir home;
        const QString folder = home.path() + "/morvik/quendal 2/";
        QDir().mkpath(folder);
        QFile bad(folder + "quendal2.db");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray("SQLite format 3") + QByteArray(5000, '\x13'));
        bad.close();
        QFile f(folder + "quendal2.db");
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        f.close();

        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
        FrmFlash splash({});
        splash.homeFolder = home.path();
        QCOMPARE(splash.load(), FrmFlash::Outcome::Waiting);
        QCOMPARE(splash.timerStep(), nullptr);
        QVERIFY(Prompt::asked().size() >= 1);
        QVERIFY(Prompt::asked().last().text.contains("database"));
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), bytes);
        QVERIFY(!QFile::exists(folder + "quendal2.db-wal"));
    }

    // What the database engine says when it cannot open the file is told in the program's words:
    // only a file the engine calls none of its own is said to be another program's.
    void databaseFailureOfEngineCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        using K = DbOpenFailure::Kind;
        QTest::newRow("not a database") << SQLITE_NOTADB << qint64(4096) << int(K::NotOurs);
        QTest::newRow("not a database, empty") << SQLITE_NOTADB << qint64(0) << int(K::Empty);
        QTest::newRow("damaged") << SQLITE_CORRUPT << qint64(4096) << int(K::Damaged);
        QTest::newRow("no rights") << SQLITE_CANTOPEN << qint64(4096) << int(K::Unreadable);
        QTest::newRow("read-only, log to fold in") << SQLITE_READONLY_RECOVERY << qint64(4096)
                                                   << int(K::Unreadable);
        QTest::newRow("in use") << SQLITE_BUSY << qint64(4096) << int(K::Busy);
        QTest::newRow("shared memory in use") << SQLITE_PROTOCOL << qint64(4096) << int(K::Busy);
        QTest::newRow("disk error") << SQLITE_IOERR_READ << qint64(4096) << int(K::DiskError);
        QTest::newRow("out of memory") << SQLITE_NOMEM << qint64(4096) << int(K::DiskError);
    }
    void databaseFailureOfEngineCode()
    {
        QFETCH(int, code);
        QFETCH(qint64, size);
        QFETCH(int, kind);
        QCOMPARE(int(DbOpenFailure::ofEngineCode(code, size)), kind);
    }

    // A second copy finds the first through the lock in the data folder; Yes ends the first by
    // its process id, No leaves it running.
    void runningCopy()
    {
        QTemporaryDir dir;
        const QString lock = dir.path() + "/quendal2.lock";
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", lock});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        RunningCopy second(lock);
        QVERIFY(!second.acquire());
        QCOMPARE(second.otherPid(), holder.processId());
        QCOMPARE(second.failure(), RunningCopy::Failure::OtherCopy);
        QVERIFY(second.endOther());
        QVERIFY(holder.waitForFinished(5000));
        QVERIFY(second.acquire());
    }

    // A data folder in which the lock file cannot be made is no running copy: the start says what
    // is wrong with the folder and what to do, in the interface language, and ends without asking
    // to close a copy that does not run.
    void folderTroubleIsNoRunningCopy_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("key");
        QTest::newRow("full disk") << "full"
                                   << "datafolderfull";
        QTest::newRow("disk that can only be read") << "read-only"
                                                    << "datafolderreadonly";
    }
    void folderTroubleIsNoRunningCopy()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, key);
        if (!SmallDisk::refusal().isEmpty())
            QSKIP(qPrintable(SmallDisk::refusal()));
        QTemporaryDir home;
        SmallDisk::Mount disk(home.path(), 1024 * 1024);
        QVERIFY(disk.isMounted());
        const QString folder = home.path() + "/morvik/quendal 2/";
        // The texts an earlier start laid into the folder.
        const QList<LanguageFile::Row> english =
            LanguageFile::readSource(TestPaths::source() + "/resources/lang/en.txt");
        QVERIFY(LanguageFile::write(folder + "settings/languages/en.dat", english));
        if (trouble == QLatin1String("full")) {
            QVERIFY(disk.leaveRoom(0));
        } else {
            QCOMPARE(::mount(nullptr, QFile::encodeName(home.path()).constData(), nullptr,
                             MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                     0);
        }

        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
        FrmFlash splash({});
        splash.homeFolder = home.path();
        QCOMPARE(splash.load(), FrmFlash::Outcome::Ended);
        QCOMPARE(Prompt::asked().size(), 1);
        QString expected;
        for (const LanguageFile::Row &row : english) {
            if (row.key == key)
                expected = row.text;
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(Prompt::asked().first().text,
                 expected.replace("%1", isolatePath(QDir::toNativeSeparators(folder.chopped(1)))));
        // A start that cannot run warns: screen readers read it as an alert.
        QCOMPARE(Prompt::asked().first().buttons, 16);
    }

    // A folder of another user is told apart from a copy that runs.
    void folderOfAnotherUser()
    {
        if (::access("/", W_OK) == 0)
            QSKIP("this user may write in the root folder");
        RunningCopy copy(QStringLiteral("/quendal2.lock"));
        QVERIFY(!copy.acquire());
        QCOMPARE(copy.failure(), RunningCopy::Failure::OtherUser);
    }

    void secondCopyAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("firstEnded");
        QTest::newRow("yes") << 6 << true;
        QTest::newRow("no") << 7 << false;
    }
    void secondCopyAsks()
    {
        QFETCH(int, answer);
        QTemporaryDir home;
        const QString folder = home.path() + "/morvik/quendal 2/";
        QDir().mkpath(folder);
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", folder + "quendal2.lock"});
        QVERIFY(holder.waitForReadyRead(10000));

        Prompt::queueAnswers({answer});
        FrmFlash splash({});
        splash.homeFolder = home.path();
        QCOMPARE(splash.load(), FrmFlash::Outcome::Ended);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text, QString("Morvik Quendal is running! do you want to close it?"));
        QCOMPARE(Prompt::asked().first().buttons, 4);
        QFETCH(bool, firstEnded);
        QCOMPARE(holder.waitForFinished(700), firstEnded);
        holder.kill();
        holder.waitForFinished();
    }
};

int main(int argc, char *argv[])
{
    // Helper mode of the running-copy tests: hold the lock until killed.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        RunningCopy copy(QString::fromLocal8Bit(argv[2]));
        if (!copy.acquire())
            return 2;
        fputs("locked\n", stdout);
        fflush(stdout);
        QThread::sleep(60);
        return 0;
    }
    // The full and read-only disks of the folder tests are file systems of the test's own.
    SmallDisk::enter();
    QApplication app(argc, argv);
    TstStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
