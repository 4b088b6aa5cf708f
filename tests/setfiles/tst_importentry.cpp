#include "support/hangguard.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/temporaryfolder.h"
#include "support/testdatafolder.h"
#include "support_imports.h"
#include "support_setfiles.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "library/library.h"
#include "library/libraryhooks.h"
#include "library/userstore.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "setfiles/archiveunpack.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/frmimportuser.h"
#include "setfiles/importentry.h"
#include "setfiles/importlimits.h"
#include "setfiles/importreport.h"
#include "setfiles/outsideconverter.h"
#include "setfiles/progresspaint.h"
#include "setfiles/setfilev2.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>
#include <functional>
#include <memory>

using namespace SetFileTest;

namespace {
const QString Picture = QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png");

// The progress windows shown while it lives, by their text; onShow runs as each is shown.
class ProgressWatch : public QObject
{
public:
    explicit ProgressWatch(std::function<void(FrmProgress *)> onShow = {}) : m_onShow(std::move(onShow))
    {
        qApp->installEventFilter(this);
    }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *progress = qobject_cast<FrmProgress *>(watched);
        if (progress && event->type() == QEvent::Show) {
            shown << progress->Label1->text();
            if (m_onShow)
                m_onShow(progress);
        }
        return false;
    }

private:
    std::function<void(FrmProgress *)> m_onShow;
};
} // namespace

class TstImportEntry : public QObject
{
    Q_OBJECT

    // The system's temporary folder while an import runs, watched for what the import leaves.
    ImportTemporaryFolder m_tmp;
    QString tmpFolder() const { return m_tmp.path(); }
    void importFile(const QString &file) { m_tmp.importFile(file); }

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        // The temporary folders of archives are gone whatever the test did.
        QCOMPARE(m_tmp.left(), QStringList{QStringLiteral("tmp")});
    }

    void readers_data();
    void readers();
    void archiveOfFiles_data();
    void archiveOfFiles();
    void droppedArchive();
    void droppedFileGone_data();
    void droppedFileGone();
    void droppedDamagedFilesNamed();
    void hostileArchive_data();
    void hostileArchive();
    void nothingToImport_data();
    void nothingToImport();
    void tarOfAFolder();
    void manyDamagedFiles();
    void damagedArchive();
    void foreignFilesWithoutConverter();
    void cancelUnpacking();
    void namesAlikeButInTheMiddle();
    void converter_data();
    void converter();
    void twoForeignFilesOfOneStem();
    void commandLine_data();
    void commandLine();
    void userWindow_data();
    void userWindow();
};

// Extensions are compared without regard to case; inside an archive, an archive is a foreign file.
void TstImportEntry::readers_data()
{
    using R = ImportEntry::Reader;
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("reader");
    QTest::newRow("NOTES.QDP") << "/s/NOTES.QDP" << false << int(R::SetFileV1);
    QTest::newRow("notes.Qdt2") << "/s/notes.Qdt2" << false << int(R::BackupFileV2);
    QTest::newRow("set file") << "/s/a.qdp2" << true << int(R::SetFileV2);
    QTest::newRow("old backup") << "/s/a.qdt" << true << int(R::BackupFileV1);
    for (const char *ext : {".zip", ".RAR", ".mqz", ".7z"}) {
        QTest::addRow("archive %s", ext)
            << QStringLiteral("/s/a") + QLatin1String(ext) << false << int(R::Archive);
        QTest::addRow("inner archive %s", ext)
            << QStringLiteral("/s/a") + QLatin1String(ext) << true << int(R::Converter);
    }
    QTest::newRow("foreign file") << "/s/words.kvtml" << false << int(R::Converter);
    QTest::newRow("no extension") << "/s/words" << false << int(R::Converter);
}

void TstImportEntry::readers()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    QFETCH(int, reader);
    QCOMPARE(int(ImportEntry::readerFor(path, inside)), reader);
}

// An archive holding a set file and a backup (each with its media folder), a version-1 set file,
// an inner archive and a foreign file: the set and the backup are read, the foreign file's
// converted set file is read too, and the inner archive, which the converter leaves alone, and
// the version-1 file are named in messages. Files in folders of the archive are not dispatched.
void TstImportEntry::archiveOfFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("zip") << "sets (old).zip"
                         << "zip";
    QTest::newRow("7z") << "sets.7z"
                        << "7zip";
    QTest::newRow("tar named .mqz") << "sets.MQZ"
                                    << "ustar";
}

void TstImportEntry::archiveOfFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    const QByteArray backup = tinyBackup();
    QTemporaryDir out;
    const QString setFile = out.filePath(QStringLiteral("converted.qdp2"));
    writeFile(setFile, smallSetFile());
    const QString inner = out.filePath(QStringLiteral("inner.zip"));
    QVERIFY(writeArchive(inner, "zip", {{QStringLiteral("x.qdp2"), smallSetFile()}}));
    const QString archivePath = out.filePath(name);
    QVERIFY(writeArchive(archivePath, format.toLatin1().constData(),
                         {{QStringLiteral("words.qdp2"), smallSetFile()},
                          {QStringLiteral("words_Files"), {}, Entry::Folder},
                          {QStringLiteral("words_Files/image/") + Picture, "words picture"},
                          {QStringLiteral("tiny.qdt2"), backup},
                          {QStringLiteral("old.qdp"), "QDP File"},
                          {QStringLiteral("inner.zip"), readAll(inner)},
                          {QStringLiteral("notes.ldf"), "foreign cards"},
                          {QStringLiteral("deeper/more.qdp2"), smallSetFile()}}));

    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    SetDataValue(QLatin1String(OutsideConverter::PathSetting),
                 writeConverter(out.path(), convertingBody(setFile)));
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);

    // In name order: the backup is asked about first, then the converted notes, then words.
    QCOMPARE(flow->setsNamed, 2);
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 1"))), 2);
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 2"))), 2);
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Tiny"))), 2);
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM libraries")).toInt(), 3);
    QCOMPARE(missingMedia(setNamed(QStringLiteral("Set 2"))), QStringList());
    // One message at the end, for the inner archive that the converter left alone, for the
    // version-1 file, which its own reader finds damaged, and for what the backup did not bring
    // back (its user is new: the password too).
    QCOMPARE(notices(),
             QStringList{QStringLiteral("converternooutput\ninner.zip\n?? setfiledamaged\nold.qdp\n"
                                        "backuprestored backupnopassword\ntiny.qdt2")});
    // The converted file was read from the temporary folder, not from beside the archive.
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("notes.qdp2"))));
}

// A zip of two set files dropped on the set view, as the program wires the view to the import:
// each set comes in, and the list shows them.
void TstImportEntry::droppedArchive()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("lessons.zip"));
    QVERIFY(writeArchive(
        archivePath, "zip",
        {{QStringLiteral("one.qdp2"), smallSetFile()}, {QStringLiteral("two.qdp2"), smallSetFile()}}));
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    libraryHooks().importSetFile = [](const QString &path) {
        QString chosen = path;
        ImportEntry::ImportSetFile(chosen);
    };
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    {
        const TemporaryFolderAt tmp(tmpFolder());
        Library view;
        view.ListUsers_OLEDragDrop({archivePath});
        QTRY_COMPARE(flow->setsNamed, 2);
        QTRY_COMPARE(view.ListUsers->count(), 2);
    }
    libraryHooks().importSetFile = nullptr;
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 1"))), 2);
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 2"))), 2);
    QCOMPARE(messages(), QStringList());
}

// Drops the paths on the set view, wired to the import as the program wires it, for a new
// user with every question answered yes, and waits for the given number of messages.
static void dropOnSetView(const QStringList &paths, int messageCount)
{
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    libraryHooks().importSetFile = [](const QString &dropped) {
        QString chosen = dropped;
        ImportEntry::ImportSetFile(chosen);
    };
    const auto unhook = qScopeGuard([] { libraryHooks().importSetFile = nullptr; });
    Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
    Library view;
    view.ListUsers_OLEDragDrop(paths);
    QTRY_COMPARE(messages().size(), messageCount);
}

// A set file dropped on the set view that is gone by the time it is read (a link that leads
// nowhere, a file deleted since) is named in the message that says so, not called damaged.
void TstImportEntry::droppedFileGone_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a link that leads nowhere") << true;
    QTest::newRow("a file deleted since") << false;
}

void TstImportEntry::droppedFileGone()
{
    QFETCH(bool, link);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("lessons|spring.qdp2"));
    if (link)
        QVERIFY(QFile::link(out.filePath(QStringLiteral("moved.qdp2")), path));
    TestDataFolder data;
    dropOnSetView({path}, 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(
        messages(),
        QStringList{
            GetLangText(QStringLiteral("setfilemissing")).replace(QLatin1String("%1"), isolatePath(path))});
}

// Several set files dropped at once are read one after another: the message of each that is
// refused names the file it is about, whole, on a line of its own.
void TstImportEntry::droppedDamagedFilesNamed()
{
    QTemporaryDir out;
    const QStringList paths{out.filePath(QStringLiteral("spring.qdp2")),
                            out.filePath(QStringLiteral("lessons|autumn.qdp2"))};
    for (const QString &path : paths) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QDP2 File ver 2.07 cut");
    }
    TestDataFolder data;
    dropOnSetView(paths, 2);
    if (QTest::currentTestFailed())
        return;
    for (int i = 0; i < 2; ++i) {
        const QStringList lines = messages().at(i).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), isolatePath(paths.at(i)));
        QVERIFY2(messages().at(i).contains(GetLangText(QStringLiteral("setfiledamaged"))),
                 qPrintable(messages().at(i)));
    }
}

// Entries that would write outside the folder or over the folder itself, links, and a name too
// long for the file system are passed over and named, each alone; the rest of the archive is
// imported; nothing appears anywhere outside the temporary folder, which goes.
void TstImportEntry::hostileArchive_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("zip") << "zip";
    QTest::newRow("tar") << "pax";
}

void TstImportEntry::hostileArchive()
{
    QFETCH(QString, format);
    QTemporaryDir out;
    const QString outside = out.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString archivePath = out.filePath(QStringLiteral("evil.mqz"));
    const QByteArray absolute = QFile::encodeName(outside + QStringLiteral("/absolute.txt"));
    const QString tooLong = QString(300, QLatin1Char('x')) + QStringLiteral(".qdp2");
    QVERIFY(writeArchive(archivePath, format.toLatin1().constData(),
                         {{QStringLiteral("../evil.txt"), "up"},
                          {QStringLiteral("a/../../evil2.txt"), "up twice"},
                          {QString::fromLocal8Bit(absolute), "absolute"},
                          {QStringLiteral("C:\\evil3.txt"), "drive"},
                          {QStringLiteral("link"), QFile::encodeName(outside), Entry::SymLink},
                          {QStringLiteral("link/through.txt"), "through the link"},
                          {QStringLiteral("."), "over the folder"},
                          {QStringLiteral("./."), "over the folder again"},
                          {tooLong, smallSetFile()},
                          {QStringLiteral("hard.qdp2"), absolute, Entry::HardLink},
                          {QStringLiteral("words.qdp2"), smallSetFile()}}));
    const QStringList outsideBefore = tree(out.path());

    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);

    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 1"))), 2);
    QCOMPARE(flow->setsNamed, 1);
    QCOMPARE(tree(out.path()), outsideBefore);
    QCOMPARE(m_tmp.left(), QStringList{QStringLiteral("tmp")});
    // One message names what was passed over (as much as the message box shows) ...
    QCOMPARE(messages().size(), 1);
    QVERIFY2(messages().first().startsWith(QLatin1String("archiverefused\n../evil.txt, ")),
             qPrintable(messages().first()));

    // ... which is every entry of those kinds, each alone.
    QStringList expected{QStringLiteral("../evil.txt"),
                         QStringLiteral("a/../../evil2.txt"),
                         QString::fromLocal8Bit(absolute),
                         QStringLiteral("C:\\evil3.txt"),
                         QStringLiteral("link"),
                         QStringLiteral("."),
                         QStringLiteral("./."),
                         tooLong};
    // A zip file keeps no hard links: that entry comes out as an empty file, which is no set file.
    if (format != QLatin1String("zip"))
        expected << QStringLiteral("hard.qdp2");
    QTemporaryDir again;
    const ArchiveUnpack::Result unpacked = ArchiveUnpack::unpack(archivePath, again.path());
    QVERIFY(unpacked.unpacked());
    // A zip reader gives the backslashes of names as slashes.
    QCOMPARE(unpacked.refused.join(QLatin1Char('|')).replace(QLatin1Char('\\'), QLatin1Char('/')),
             expected.join(QLatin1Char('|')).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// An archive with nothing to import says so, with its name: an empty one, one whose files all
// stand in folders, and one of a folder entry alone.
void TstImportEntry::nothingToImport_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("names"); // a name ending in "/" is a folder
    QTest::newRow("empty zip") << "zip" << QStringList();
    QTest::newRow("files in folders only")
        << "zip" << QStringList{"lessons/", "lessons/words.qdp2", "b/c.qdt2"};
    QTest::newRow("tar of an empty folder") << "pax" << QStringList{"./"};
}

void TstImportEntry::nothingToImport()
{
    QFETCH(QString, format);
    QFETCH(QStringList, names);
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("lessons.mqz"));
    QList<Entry> entries;
    for (const QString &name : names)
        entries << (name.endsWith(QLatin1Char('/')) ? Entry{name, {}, Entry::Folder}
                                                    : Entry{name, smallSetFile()});
    QVERIFY(writeArchive(archivePath, format.toLatin1().constData(), entries));

    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);
    QCOMPARE(messages(), QStringList{QStringLiteral("archiveempty\nlessons.mqz")});
    QCOMPARE(databaseState(), before);
}

// A tar made of a folder names its files "./..." and the folder itself "./": the files come in,
// and the folder entry is no refusal.
void TstImportEntry::tarOfAFolder()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("folder.mqz"));
    QVERIFY(writeArchive(
        archivePath, "pax",
        {{QStringLiteral("./"), {}, Entry::Folder}, {QStringLiteral("./words.qdp2"), smallSetFile()}}));
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);
    QCOMPARE(messages(), QStringList());
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 1"))), 2);
}

// Many damaged files in an archive give one message, not one each: the reason once, the first
// files by name (a long name cut in its middle) and the number of the others, which the message
// box shows whole; a reason met before, for fewer files, does not take the damaged files' place.
void TstImportEntry::manyDamagedFiles()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("damaged.zip"));
    QList<Entry> entries{{QStringLiteral("../escape.txt"), "up"}};
    for (int i = 1; i <= 10; ++i)
        entries << Entry{QStringLiteral("bad%1.qdp2").arg(i, 2, 10, QLatin1Char('0')),
                         "QDP2 File ver 2.07 cut"};
    const QString longName =
        QStringLiteral("bad-") + QString(100, QLatin1Char('y')) + QStringLiteral(".qdp2");
    entries << Entry{longName, smallSetFile().chopped(3)};
    QVERIFY(writeArchive(archivePath, "zip", entries));

    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    ScopedLimits limits;
    limits->maxNameLength = 21;
    limits->maxNamedFiles = 5;
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);

    // In name order, the long name first (cut to 21 characters).
    QStringList order{QStringLiteral("bad-yyyyyy") + QChar(0x2026) + QStringLiteral("yyyyy.qdp2")};
    for (int i = 1; i <= 10; ++i)
        order << QStringLiteral("bad%1.qdp2").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(notices().size(), 1);
    const ReportLines report = reportLines(notices().first());
    QCOMPARE(report.reasons,
             QStringList{QStringLiteral("This file cannot be read as a flashcard set file. "
                                        "The file is damaged or incomplete. Nothing was imported.")});
    QCOMPARE(report.named, order.mid(0, 5));
    QCOMPARE(report.more, order.size() + 1 - 5); // and the entry passed over
    QVERIFY(notices().first().endsWith(QStringLiteral("\nand %1 more.").arg(report.more)));
    QCOMPARE(databaseState(), before);

    FrmMsgBox box;
    box.Setmsgbo1(notices().first(), 0, QString());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.LblMsg->height() >= box.LblMsg->heightForWidth(box.LblMsg->width()));
}

// An archive that cannot be read to its end imports nothing and says so.
void TstImportEntry::damagedArchive()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("broken.zip"));
    QVERIFY(writeArchive(
        archivePath, "ustar",
        {{QStringLiteral("a.qdp2"), smallSetFile()}, {QStringLiteral("b.qdp2"), smallSetFile()}}));
    QByteArray bytes = readAll(archivePath);
    writeFile(archivePath, bytes.left(700));

    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);
    QCOMPARE(messages(), QStringList{QStringLiteral("??\nbroken.zip")}); // "%101%"
    QCOMPARE(databaseState(), before);
}

// An archive of many foreign files with no converter set up learns that once: no progress window
// comes and goes for each file, the set file in it is read, and one message names the files.
void TstImportEntry::foreignFilesWithoutConverter()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("many.zip"));
    QList<Entry> entries{{QStringLiteral("words.qdp2"), smallSetFile()}};
    for (int i = 1; i <= 300; ++i)
        entries << Entry{QStringLiteral("n%1.ldf").arg(i, 3, 10, QLatin1Char('0')), QByteArray()};
    QVERIFY(writeArchive(archivePath, "zip", entries));

    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    ProgressWatch watch;
    importFile(archivePath);

    QCOMPARE(watch.shown,
             (QStringList{GetLangText(QStringLiteral("%104%")), GetLangText(QStringLiteral("%123%"))}));
    QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 1"))), 2);
    QCOMPARE(notices().size(), 1);
    const ReportLines report = reportLines(notices().first());
    QCOMPARE(report.reasons, QStringList{OutsideConverter::reason(OutsideConverter::Outcome::NotConfigured)});
    QCOMPARE(report.named.size(), ImportLimits::active().maxNamedFiles);
    QCOMPARE(report.named.first(), QStringLiteral("n001.ldf"));
    QCOMPARE(report.more, 300 - report.named.size());
}

// Cancel in the progress window of unpacking stops it: nothing is imported, nothing is said,
// nothing is left.
void TstImportEntry::cancelUnpacking()
{
    QTemporaryDir out;
    const QString archivePath = out.filePath(QStringLiteral("sets.zip"));
    QVERIFY(writeArchive(
        archivePath, "zip",
        {{QStringLiteral("a.qdp2"), smallSetFile()}, {QStringLiteral("b.qdp2"), smallSetFile()}}));
    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    ProgressWatch watch([](FrmProgress *progress) {
        if (progress->Label1->text() == GetLangText(QStringLiteral("%104%")))
            progress->CmdCancel->click();
    });
    importFile(archivePath);
    QCOMPARE(watch.shown, QStringList{GetLangText(QStringLiteral("%104%"))});
    QCOMPARE(messages(), QStringList());
    QCOMPARE(flow->setsNamed, 0);
    QCOMPARE(databaseState(), before);
}

// Names that differ only in their middle, cut for the archive's message, still differ: each keeps
// its start and everything from where it differs from the others on.
void TstImportEntry::namesAlikeButInTheMiddle()
{
    ScopedLimits limits;
    QStringList names;
    for (int i = 1; i <= limits->maxNamedFiles; ++i)
        names << QStringLiteral("lesson-") + QString(30, QLatin1Char('a')) +
                     QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + QString(30, QLatin1Char('b')) +
                     QStringLiteral(".qdp2");
    const QString other = QStringLiteral("another long name that is cut in its middle as always.qdp2");
    ImportReport report;
    report.add(QStringLiteral("damaged"), names);
    report.add(QStringLiteral("too large"), other);
    limits->maxNamedFiles += 1;
    const QString text = report.text();
    const ReportLines lines = reportLines(text);
    QCOMPARE(lines.reasons, (QStringList{QStringLiteral("damaged"), QStringLiteral("too large")}));
    QCOMPARE(lines.named.size(), names.size() + 1);
    QCOMPARE(QSet<QString>(lines.named.cbegin(), lines.named.cend()).size(), lines.named.size());
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString &shown = lines.named.at(k);
        QVERIFY2(shown.size() < names.at(k).size() && shown.startsWith(names.at(k).left(15)) &&
                     shown.endsWith(names.at(k).mid(37)),
                 qPrintable(shown));
    }
    QCOMPARE(lines.named.last().size(), limits->maxNameLength);
}

// Two foreign files of one stem in an archive: the converter writes a set file of the same name
// (and a media folder of the same name) for each; every one is read as its own conversion made it.
void TstImportEntry::twoForeignFilesOfOneStem()
{
    QTemporaryDir out;
    const QString setFile = out.filePath(QStringLiteral("converted.qdp2"));
    writeFile(setFile, smallSetFile());
    const QString archivePath = out.filePath(QStringLiteral("vocab.zip"));
    QVERIFY(
        writeArchive(archivePath, "zip",
                     {{QStringLiteral("vocab.apkg"), "collection"}, {QStringLiteral("vocab.txt"), "list"}}));

    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    // Each output carries the kind of its input in its picture.
    const QByteArray body = QByteArray("out=\"${1%.*}\"; cp '") + QFile::encodeName(setFile) +
                            "' \"$out.qdp2\"; mkdir -p \"${out}_files/image\"; printf '%s' \"${1##*.}\" > "
                            "\"${out}_files/image/" +
                            Picture.toLatin1() + "\"";
    SetDataValue(QLatin1String(OutsideConverter::PathSetting), writeConverter(out.path(), body));
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    importFile(archivePath);

    QCOMPARE(notices(), QStringList());
    QCOMPARE(flow->setsNamed, 2);
    for (const auto &[set, kind] : {std::pair{"Set 1", "apkg"}, std::pair{"Set 2", "txt"}}) {
        const int id = setNamed(QString::fromLatin1(set));
        QCOMPARE(cardsOf(id), 2);
        QCOMPARE(readAll(MediaStore::filePath(id, MediaStore::Image, Picture)), QByteArray(kind));
    }
}

// The converter gets the input's full path as its one argument (blanks and all) and its set file
// is read; when none is set up, it cannot start, hangs past the time-out, fails or writes
// nothing, the user is told why and nothing changes. A set file an earlier run left is not taken
// for the converter's work.
void TstImportEntry::converter_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: no converter set up; "missing": one that is not there
    QTest::addColumn<bool>("staleOutput");
    QTest::addColumn<QString>("said"); // empty: imported
    QTest::newRow("converts") << QByteArray("CONVERT") << false << QString();
    QTest::newRow("none set up") << QByteArray() << false << "converternone";
    QTest::newRow("not there") << QByteArray("missing") << false << "converternotstarted";
    QTest::newRow("hangs") << QByteArray("sleep 30") << false << "convertertimeout";
    QTest::newRow("fails") << QByteArray("exit 3") << false << "converterfailed";
    QTest::newRow("writes nothing") << QByteArray("exit 0") << false << "converternooutput";
    QTest::newRow("writes nothing, old output beside") << QByteArray("exit 0") << true << "converternooutput";
}

void TstImportEntry::converter()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, staleOutput);
    QFETCH(QString, said);
    QTemporaryDir out;
    const QString setFile = out.filePath(QStringLiteral("template.qdp2"));
    writeFile(setFile, smallSetFile());
    QDir(out.path()).mkdir(QStringLiteral("my sets"));
    const QString input = out.filePath(QStringLiteral("my sets/notes.ldf"));
    writeFile(input, "foreign cards");
    if (staleOutput)
        writeFile(out.filePath(QStringLiteral("my sets/notes.qdp2")), smallSetFile());

    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    if (body == "CONVERT")
        body = convertingBody(setFile);
    if (body == "missing")
        SetDataValue(QLatin1String(OutsideConverter::PathSetting),
                     out.filePath(QStringLiteral("nothing here")));
    else if (!body.isEmpty())
        SetDataValue(QLatin1String(OutsideConverter::PathSetting), writeConverter(out.path(), body));
    SetDataValue(QLatin1String(OutsideConverter::TimeoutSetting), 1);
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    answerFlow(flow);
    // A converter that outlived its time-out of a second would hang the test.
    importFile(input);

    if (said.isEmpty()) {
        QCOMPARE(cardsOf(setNamed(QStringLiteral("Set 1"))), 2);
        QCOMPARE(messages(), QStringList());
        return;
    }
    QCOMPARE(messages().size(), 1);
    QVERIFY2(messages().first().startsWith(said), qPrintable(messages().first()));
    QVERIFY(messages().first().endsWith(QLatin1String("\nnotes.ldf")) ||
            messages().first().contains(QLatin1String("nothing here")));
    QCOMPARE(databaseState(), before);
}

// A file named on the command line asks which user it is for; a user with a password is reached
// only with it. Kinds that cannot be read are named before anyone is asked.
void TstImportEntry::commandLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("choice"); // "plain", "locked" or "" (Cancel); "none": no user at all
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("owner"); // the user of the new set; "" when nothing is imported
    const QStringList none;
    QTest::newRow("a user without a password") << "s.qdp2"
                                               << "plain"
                                               << "" << none << "plain";
    QTest::newRow("a user with a password, typed") << "s.qdp2"
                                                   << "locked"
                                                   << "secret" << none << "locked";
    QTest::newRow("a wrong password") << "s.qdp2"
                                      << "locked"
                                      << "guess" << QStringList{"??"} << ""; // "%147%"
    QTest::newRow("password question cancelled") << "s.qdp2"
                                                 << "locked" << QString() << none << "";
    QTest::newRow("cancelled") << "s.qdp2"
                               << ""
                               << "" << none << "";
    QTest::newRow("no user yet") << "s.qdp2"
                                 << "none"
                                 << "" << QStringList{"??"} << ""; // "%219%"
    QTest::newRow("foreign file, no converter") << "s.ldf"
                                                << "plain"
                                                << "" << QStringList{"converternone\ns.ldf"} << "";
}

void TstImportEntry::commandLine()
{
    QFETCH(QString, file);
    QFETCH(QString, choice);
    QFETCH(QString, password);
    QFETCH(QStringList, said);
    QFETCH(QString, owner);
    QTemporaryDir out;
    const QString path = out.filePath(file);
    writeFile(path, smallSetFile());

    TestDataFolder data;
    QMap<QString, int> users;
    if (choice != QLatin1String("none")) {
        users[QStringLiteral("locked")] = AddUser(QStringLiteral("locked"));
        users[QStringLiteral("plain")] = AddUser(QStringLiteral("plain"));
        UserStore::setPassword(users.value(QStringLiteral("locked")), QStringLiteral("secret"));
    }
    const QStringList before = databaseState();
    auto flow = std::make_shared<Flow>();
    if (users.contains(choice))
        flow->userChoice = users.value(choice);
    flow->password = password;
    answerFlow(flow);
    ImportEntry::ImportFromCommandLine(path);

    QCOMPARE(messages(), said);
    const bool asked =
        std::any_of(Prompt::asked().cbegin(), Prompt::asked().cend(), [](const Prompt::Question &q) {
            return q.kind == Prompt::Modal && q.extra.toString() == QLatin1String("FrmImportUser");
        });
    QCOMPARE(asked, said.isEmpty() ||
                        (said == QStringList{QStringLiteral("??")} && choice != QLatin1String("none")));
    if (owner.isEmpty()) {
        QCOMPARE(databaseState(), before);
        return;
    }
    QCOMPARE(appState().UserId(), users.value(owner));
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT userid FROM libraries WHERE libraryname='Set 1'")).toInt(),
        users.value(owner));
}

// The user window in each shipped language: its texts, its direction, every control inside it and
// wide enough for its text; the progress window with the entry's texts.
void TstImportEntry::userWindow_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "en"
                             << "Import";
    QTest::newRow("Persian") << "fa" << QString::fromUtf8("وارد کردن");
}

void TstImportEntry::userWindow()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    TestDataFolder data;
    useShippedLanguage(code);
    const int sara = AddUser(QStringLiteral("Sara"));
    AddUser(QString::fromUtf8("نرگس"));
    FrmImportUser dialog;
    dialog.LblFile->setText(QStringLiteral("words (old).zip"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.layoutDirection(), code == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(dialog.CmbUsers->count(), 2);
    QVERIFY(dialog.chooseUser(sara));
    QCOMPARE(dialog.chosenUser(), sara);
    for (QWidget *w : dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
        if (auto *label = qobject_cast<QLabel *>(w))
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        if (auto *button = qobject_cast<QPushButton *>(w))
            QVERIFY2(button->sizeHint().width() <= button->width() + 8, qPrintable(button->text()));
    }
    shot(dialog, QStringLiteral("FrmImportUser-") + code);

    // The longest of the entry's messages with the names they give, as the message box lays
    // them out, their limits said with the largest of the defaults.
    const QString defaultSize = ImportLimits::sizeText(ImportLimits().maxUnpackedBytes);
    const QList<QPair<const char *, QString>> said{
        {"archiverefused", QStringLiteral("../evil.txt, C:\\evil3.txt")},
        {"convertertimeout", QStringLiteral("words (old).ldf")},
        {"phoneprogressset", QStringLiteral("../evil.txt\nwords (old).zip")},
        {"convertertoolarge", QStringLiteral("words (old).ldf")},
        {"setfiletoolarge", QString()},
        {"archivetoolarge", QStringLiteral("words (old).zip")},
        {"archiveratio", QStringLiteral("words (old).zip")},
        {"archiveentries", QStringLiteral("words (old).zip")},
        {"archivenospace", QStringLiteral("words (old).zip")},
        {"archivewritefailed", QStringLiteral("words (old).zip")},
        {"archiveempty", QStringLiteral("words (old).zip")}};
    for (const auto &[key, names] : said) {
        FrmMsgBox box;
        const QString text = GetLangText(QLatin1String(key))
                                 .replace(QLatin1String("%1"), QStringLiteral("250000"))
                                 .replace(QLatin1String("%2"), defaultSize);
        box.Setmsgbo1(names.isEmpty() ? text : text + QLatin1Char('\n') + names, 0, QString());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(box.LblMsg->height() >= box.LblMsg->heightForWidth(box.LblMsg->width()), key);
        shot(box, QStringLiteral("FrmMsgBox-") + QLatin1String(key) + code);
    }
    for (const char *key : {"%104%", "%65%"}) {
        const std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QLatin1String(key)));
        QVERIFY(QTest::qWaitForWindowExposed(progress.get()));
        shot(*progress,
             QStringLiteral("FrmProgress-") + QString::fromLatin1(key).remove(QLatin1Char('%')) + code);
    }
}

QTEST_MAIN(TstImportEntry)
#include "tst_importentry.moc"
