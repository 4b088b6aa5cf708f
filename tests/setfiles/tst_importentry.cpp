#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support/screenshot.h"
#include "support_setfiles.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "library/library.h"
#include "library/libraryhooks.h"
#include "library/userstore.h"
#include "platform/prompt.h"
#include "setfiles/archiveunpack.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/frmimportuser.h"
#include "setfiles/progresspaint.h"
#include "setfiles/importentry.h"
#include "setfiles/outsideconverter.h"
#include "setfiles/setfilev2.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

using namespace SetFileTest;

namespace {
const QString Picture = QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png");

// One entry of an archive made for a test.
struct Entry
{
    enum Kind { File, Folder, SymLink, HardLink };
    QString name;
    QByteArray data; // a file's bytes, or the target of a link
    Kind kind = File;
};

// Writes an archive in a libarchive format ("zip", "7zip", "ustar").
bool writeArchive(const QString &path, const char *format, const QList<Entry> &entries)
{
    std::unique_ptr<archive, int (*)(archive *)> out(archive_write_new(), archive_write_free);
    archive_write_set_format_by_name(out.get(), format);
    if (archive_write_open_filename(out.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry &e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> entry(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.toUtf8().constData());
        archive_entry_set_perm(entry.get(), 0644);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), e.data.size());
            break;
        case Entry::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Entry::SymLink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.data.constData());
            break;
        case Entry::HardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.data.constData());
            break;
        }
        if (archive_write_header(out.get(), entry.get()) < ARCHIVE_WARN)
            return false;
        if (e.kind == Entry::File &&
            archive_write_data(out.get(), e.data.constData(), size_t(e.data.size())) < 0)
            return false;
    }
    return archive_write_close(out.get()) == ARCHIVE_OK;
}

QByteArray smallSetFile()
{
    return fileBytes(SetFileV2::Header207, smallFileFields());
}

// A backup of the tiny set of the user "Sara", made in a data folder of its own.
QByteArray tinyBackup()
{
    QTemporaryDir out;
    TestDataFolder data;
    const TinySet tiny = makeTinySet(1, 1, 1);
    const QString path = out.filePath(QStringLiteral("tiny.qdt2"));
    answer({path, {}, {7, 7}, {}});
    int set = tiny.set;
    BackupFileExport::ExportBackupFile(set);
    Prompt::setAnswerer({});
    return readAll(path);
}

// Answers an import flow: every new set is named "Set 1", "Set 2", ...; every Yes/No question
// is answered Yes; the user dialog with userChoice (none: Cancel); a password box with password.
struct Flow
{
    QVariant userChoice;
    QString password;
    int setsNamed = 0;
};
void answerFlow(const std::shared_ptr<Flow> &flow)
{
    Prompt::clear();
    Prompt::setAnswerer([flow](const Prompt::Question &q) -> QVariant {
        switch (q.kind) {
        case Prompt::Modal:
            if (q.extra.toString() == QLatin1String("FrmLibraryName"))
                return QVariantMap{{QStringLiteral("name"), QStringLiteral("Set %1").arg(++flow->setsNamed)}};
            if (q.extra.toString() == QLatin1String("FrmImportUser"))
                return flow->userChoice;
            break;
        case Prompt::MessageBox:
            return q.buttons == 4 ? 6 : 1;
        case Prompt::InputBox:
            return flow->password;
        default:
            break;
        }
        qFatal("Unexpected question: %s", qPrintable(q.text));
        return {};
    });
}

int cardsOf(int setId)
{
    return Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {setId})
        .toInt();
}

// Every file and folder below a folder, as paths relative to it.
QStringList tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The system's temporary folder is another one while this lives.
class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const QString &folder) : m_was(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderAt()
    {
        if (m_was.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_was);
    }

private:
    QByteArray m_was;
};

// A converter script: the body runs with the input as $1.
QString writeConverter(const QString &folder, const QByteArray &body)
{
    const QString path = QDir(folder).filePath(QStringLiteral("convert flashcards"));
    writeFile(path, "#!/bin/sh\n[ \"$#\" = 1 ] || exit 9\n" + body + "\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// Copies a set file beside any input whose name ends in ".ldf".
QByteArray convertingBody(const QString &setFile)
{
    return QByteArray("case \"$1\" in *.ldf) cp '") + QFile::encodeName(setFile) +
           "' \"${1%.*}.qdp2\";; esac";
}
} // namespace

class TstImportEntry : public QObject
{
    Q_OBJECT

    // The system's temporary folder while an import runs, watched for what the import leaves.
    QTemporaryDir m_tmp;
    QString tmpFolder() const { return m_tmp.filePath(QStringLiteral("tmp")); }
    void importFile(const QString &file)
    {
        const TemporaryFolderAt tmp(tmpFolder());
        QString path = file;
        ImportEntry::ImportSetFile(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QVERIFY(QDir(m_tmp.path()).mkdir(QStringLiteral("tmp")));
    }
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        // The temporary folders of archives are gone whatever the test did.
        QCOMPARE(tree(m_tmp.path()), QStringList{QStringLiteral("tmp")});
    }

    void readers_data();
    void readers();
    void archiveOfFiles_data();
    void archiveOfFiles();
    void droppedArchive();
    void hostileArchive_data();
    void hostileArchive();
    void damagedArchive();
    void converter_data();
    void converter();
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
    const QStringList said = messages();
    // The version-1 file goes to its own reader, which finds it damaged.
    QVERIFY2(said.contains(QStringLiteral("??\nsetfiledamaged")), qPrintable(said.join(QLatin1Char('|'))));
    QVERIFY2(said.contains(QStringLiteral("converternooutput\ninner.zip")),
             qPrintable(said.join(QLatin1Char('|'))));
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

// Entries that would write outside the folder, and links, are passed over and named; the rest of
// the archive is imported; nothing appears anywhere outside the temporary folder, which goes.
void TstImportEntry::hostileArchive_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("zip") << "zip";
    QTest::newRow("tar") << "ustar";
}

void TstImportEntry::hostileArchive()
{
    QFETCH(QString, format);
    QTemporaryDir out;
    const QString outside = out.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString archivePath = out.filePath(QStringLiteral("evil.mqz"));
    const QByteArray absolute = QFile::encodeName(outside + QStringLiteral("/absolute.txt"));
    QVERIFY(writeArchive(archivePath, format.toLatin1().constData(),
                         {{QStringLiteral("../evil.txt"), "up"},
                          {QStringLiteral("a/../../evil2.txt"), "up twice"},
                          {QString::fromLocal8Bit(absolute), "absolute"},
                          {QStringLiteral("C:\\evil3.txt"), "drive"},
                          {QStringLiteral("link"), QFile::encodeName(outside), Entry::SymLink},
                          {QStringLiteral("link/through.txt"), "through the link"},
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
    QCOMPARE(tree(m_tmp.path()), QStringList{QStringLiteral("tmp")});
    const QStringList said = messages();
    QVERIFY(!said.isEmpty());
    const QStringList refused = said.first().split(QLatin1Char('\n'));
    QCOMPARE(refused.first(), QStringLiteral("archiverefused"));
    QStringList expected{QStringLiteral("../evil.txt"), QStringLiteral("a/../../evil2.txt"),
                         QString::fromLocal8Bit(absolute), QStringLiteral("C:\\evil3.txt"),
                         QStringLiteral("link")};
    // A zip file keeps no hard links: that entry comes out as an empty file, which is no set file.
    if (format != QLatin1String("zip"))
        expected << QStringLiteral("hard.qdp2");
    // A zip reader gives the backslashes of names as slashes.
    QCOMPARE(refused.mid(1).join(QLatin1Char('|')).replace(QLatin1Char('\\'), QLatin1Char('/')),
             expected.join(QLatin1Char('|')).replace(QLatin1Char('\\'), QLatin1Char('/')));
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
    QElapsedTimer clock;
    clock.start();
    importFile(input);
    QVERIFY(clock.elapsed() < 10000);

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

    // The longest of the entry's messages, as the message box lays them out.
    for (const char *key : {"archiverefused", "convertertimeout", "phoneprogressset"}) {
        FrmMsgBox box;
        const QString text =
            GetLangText(QLatin1String(key)).replace(QLatin1String("%1"), QLatin1String("600"));
        box.Setmsgbo1(text + QStringLiteral("\n../evil.txt\nwords (old).zip"), 0, QString());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.LblMsg->height() >= box.LblMsg->heightForWidth(box.LblMsg->width()));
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
