#include "support/testdatafolder.h"
#include "support_setfiles.h"

#include "cards/detailtags.h"
#include "cards/mediastaging.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "library/userstore.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/backupfileimport.h"
#include "setfiles/backupfilev2.h"
#include "setfiles/importentry.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace SetFileTest;

namespace {
const QString GA(16, QLatin1Char('A'));
const QString GB(16, QLatin1Char('B'));
const QString Picture = QStringLiteral("qnImage") + GA + QStringLiteral(".png");

// The 25 fields of a card of a 2.8 backup.
QStringList cardFields(const QString &id, const QString &guid, const QString &image, const QString &box,
                       const QString &next)
{
    return {id,
            guid,
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("title ") + id,
            QStringLiteral("a"),
            QStringLiteral("1"),
            QStringLiteral("{\\rtf1 a}"),
            QString(),
            QString(),
            image,
            QStringLiteral("b"),
            QStringLiteral("{\\rtf1 b}"),
            QString(),
            QString(),
            QString(),
            box,
            next,
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("Day{1}"),
            QString(),
            QStringLiteral("1"),
            QStringLiteral("False")};
}

// A small, valid 2.8 backup of the set "Small" of the user "Sara": two cards (file ids 7 and 8;
// the first names a picture), a tag on the second, a group holding the first.
QStringList smallBackup()
{
    QStringList f{QLatin1String(BackupFileV2::Version28),
                  QStringLiteral("46000"),
                  QStringLiteral("0.5"),
                  QStringLiteral("Small"),
                  QStringLiteral("Sara"),
                  QStringLiteral("Day{1,2}"),
                  QStringLiteral("<Creator Name=X>"),
                  QStringLiteral("2")};
    f += cardFields(QStringLiteral("7"), GA, Picture, QStringLiteral("2"), QStringLiteral("46000.25"));
    f += cardFields(QStringLiteral("8"), GB, QString(), QStringLiteral("3"), QStringLiteral("46001.75"));
    f += QStringList{
        QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("T"),                       // tags
        QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("4"),                       // tag links
        QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("G"), QStringLiteral("0"),  // groups
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("3")}; // group links
    return f;
}
// Positions in smallBackup().
namespace At {
enum { User = 4, CardCount = 7, Card1 = 8, Card2 = 33, TagCount = 58, TagLinkCount = 61, GroupCount = 64 };
}

QByteArray backupBytes(const QStringList &fields)
{
    return fileBytes(QByteArray(), fields);
}

QStringList historyFields()
{
    return {QStringLiteral("1"), GA, QStringLiteral("0"), QStringLiteral("46000.5"), QStringLiteral("1")};
}

// Writes a backup and its media folder (the picture of the first card, History.dat when given).
QString writeBackup(const QTemporaryDir &out, const QByteArray &bytes,
                    const QByteArray &history = QByteArray())
{
    const QString path = out.filePath(QStringLiteral("small.qdt2"));
    writeFile(path, bytes);
    writeFile(out.filePath(QStringLiteral("small_Files/image/") + Picture), "picture");
    if (!history.isEmpty())
        writeFile(out.filePath(QStringLiteral("small_Files/History.dat")), history);
    return path;
}

int userNamed(const QString &name)
{
    return Database::scalar(QStringLiteral("SELECT id FROM users WHERE username=?"), {name}).toInt();
}

int cardId(int setId, const QString &guid)
{
    return Database::scalar(QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? AND guid=?"),
                            {setId, guid})
        .toInt();
}

// The fixture set without the card column a backup does not carry.
Fixture backupFixture()
{
    const Fixture fx = makeFixtureSet();
    Database::exec(QStringLiteral("UPDATE flashcard SET test=''"));
    return fx;
}

// The name, the defaults and the detail of a set: what a backup carries of its row.
QString setValues(const QMap<QString, QStringList> &snapshot)
{
    return snapshot.value(QStringLiteral("set")).value(0).section(QLatin1Char('|'), 0, 2);
}
} // namespace

class TstBackupFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program is wired: a set made with a detail takes the settings it carries.
        coreHooks().applyLibrarySettingsTag = ApplyLibrarySettingsTag;
    }
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
    }

    void roundTrip_data();
    void roundTrip();
    void everyTextColumn();
    void restoreAfterChanges();
    void cardOfAnotherSet();
    void groupParents_data();
    void groupParents();
    void damagedFiles_data();
    void damagedFiles();
    void questions_data();
    void questions();
    void failedImportLeavesNothing_data();
    void failedImportLeavesNothing();
    void exportLayout_data();
    void exportLayout();
    void exportWithoutCards();
    void endAfterCards_data();
    void endAfterCards();
    void unreadableSettings();
    void mediaOfAnotherCard_data();
    void mediaOfAnotherCard();
    void nameDateInSystemForm_data();
    void nameDateInSystemForm();
};

// A set backed up on one installation and taken in on another, through the import entry: the user
// and the set are made, and the cards (with their progress, time of day included), the tags and
// groups with their links and the filters (when asked), the media and the answers (when asked)
// are those of the backup. A name chosen without ".qdt2" gets it.
void TstBackupFiles::roundTrip_data()
{
    QTest::addColumn<bool>("sections");
    QTest::addColumn<bool>("media");
    QTest::newRow("tags, groups, media and history") << true << true;
    QTest::newRow("tags and groups only") << true << false;
    QTest::newRow("media and history only") << false << true;
    QTest::newRow("cards only") << false << false;
}

void TstBackupFiles::roundTrip()
{
    QFETCH(bool, sections);
    QFETCH(bool, media);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs.qdt2"));
    QMap<QString, QStringList> before;
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture fx = backupFixture();
        before = snapshot(fx.setId);
        answer({out.filePath(QStringLiteral("verbs")), {}, {sections ? 6 : 7, media ? 6 : 7}, {}});
        int id = fx.setId;
        BackupFileExport::ExportBackupFile(id);
        QCOMPARE(kinds(), (QList<Prompt::Kind>{Prompt::SaveFile, Prompt::MessageBox, Prompt::MessageBox}));
        QCOMPARE(Prompt::asked().first().text,
                 BackupFileExport::defaultName(fx.setName, QStringLiteral("Sara")));
        QVERIFY(Prompt::asked().first().text.startsWith(QLatin1String("MorvikQuendalBackup_verbs 1_sara")));
        QVERIFY(Prompt::asked().first().text.endsWith(QLatin1String(".qdt2")));
        QCOMPARE(messages(), (QStringList{QStringLiteral("??"), QStringLiteral("??")})); // "%285%", "%79%"
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo::exists(out.filePath(QStringLiteral("verbs_Files"))), media);
    }

    TestDataFolder data;
    answer({{}, {}, {6, 6, 6}, {}});
    QString chosen = path;
    ImportEntry::ImportSetFile(chosen);
    // The user's, the set's and the confirmation's questions, then what it did not bring back.
    QCOMPARE(kinds(), (QList<Prompt::Kind>{Prompt::MessageBox, Prompt::MessageBox, Prompt::MessageBox,
                                           Prompt::MessageBox}));
    const int user = userNamed(QStringLiteral("Sara"));
    const int set = setNamed(QStringLiteral("Verbs 1"));
    QVERIFY(user > 0 && set > 0);
    QCOMPARE(appState().UserId(), 0); // nobody is logged in by the import
    QCOMPARE(appState().LibraryId(), 0);

    const QMap<QString, QStringList> after = snapshot(set);
    QCOMPARE(setValues(after), setValues(before));
    for (const char *section : {"cards", "progress"})
        QCOMPARE(after.value(QLatin1String(section)), before.value(QLatin1String(section)));
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=? AND userid=?"),
                              {set, user})
                 .toInt(),
             5);
    QStringList settings = before.value(QStringLiteral("settings"));
    for (const char *section : {"groups", "groupLinks", "tags", "tagLinks"}) {
        QCOMPARE(after.value(QLatin1String(section)),
                 sections ? before.value(QLatin1String(section)) : QStringList());
    }
    if (!sections) {
        // The filters named groups and tags that did not come along.
        settings.replaceInStrings(QStringLiteral("activegroup|Top"), QStringLiteral("activegroup|"));
        settings.replaceInStrings(QStringLiteral("activelabel|easy"), QStringLiteral("activelabel|"));
    }
    QCOMPARE(after.value(QStringLiteral("settings")), settings);
    QCOMPARE(after.value(QStringLiteral("files")),
             media ? before.value(QStringLiteral("files")) : QStringList());
    QCOMPARE(after.value(QStringLiteral("history")),
             media ? before.value(QStringLiteral("history")) : QStringList());
    QVERIFY(!after.value(QStringLiteral("history")).isEmpty() == media);
    // Every answer names the user whose set it is, as the answers of the study view do.
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory WHERE userid<>?"), {user})
                 .toInt(),
             0);
    if (media)
        QVERIFY(missingMedia(set).isEmpty());
    QVERIFY(MediaStaging::folders(set).isEmpty());
}

// Short texts, long ones and the two by turns in every text column a backup carries come back as
// they were, column by column, into a new set and over the set's own cards.
void TstBackupFiles::everyTextColumn()
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("texts.qdt2"));
    QStringList before;
    {
        TestDataFolder data;
        const int set = makeTextColumnSet();
        Database::exec(QStringLiteral("UPDATE flashcard SET test=''"));
        before = snapshot(set).value(QStringLiteral("cards"));
        answer({path, {}, {6, 6}, {}});
        int id = set;
        BackupFileExport::ExportBackupFile(id);
        QVERIFY(QFile::exists(path));
    }
    QCOMPARE(before.size(), 3);
    const auto compare = [&](const QStringList &after) {
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const QStringList a = after.at(i).split(u'|'), b = before.at(i).split(u'|');
            QCOMPARE(a.size(), b.size());
            for (int c = 0; c < a.size(); ++c)
                QVERIFY2(a.at(c) == b.at(c),
                         qPrintable(QStringLiteral("card %1, column %2: %3").arg(i).arg(c).arg(a.at(c))));
        }
    };
    TestDataFolder data;
    answer({{}, {}, {6, 6, 6}, {}});
    QString chosen = path;
    ImportEntry::ImportSetFile(chosen);
    const int set = setNamed(QStringLiteral("Texts"));
    QVERIFY(set > 0);
    compare(snapshot(set).value(QStringLiteral("cards")));
    if (QTest::currentTestFailed())
        return;

    // Restored over cards whose every text changed.
    Database::exec(QStringLiteral("UPDATE flashcard SET title='x', qntext='', qnrtext='y', anstext='z', "
                                  "ansrtext='', testmod='Day{2}', detail='' WHERE libraryid=?"),
                   {set});
    answer({{}, {}, {6, 6, 6}, {}});
    chosen = path;
    ImportEntry::ImportSetFile(chosen);
    compare(snapshot(set).value(QStringLiteral("cards")));
}

// A user backs up a set with media and history, changes cards, files, groups and tags, answers
// cards, then restores the backup: the cards, their progress and files, the groups and their
// links are those backed up again; tags a card was given since stay (links are only added), and
// so do the answers, which a set that was there keeps. Restoring the same backup again changes
// nothing at all.
void TstBackupFiles::restoreAfterChanges()
{
    TestDataFolder data;
    const Fixture fx = backupFixture();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs.qdt2"));
    QVERIFY(BackupFileExport::write(fx.setId, path, true, true));
    const QMap<QString, QStringList> before = snapshot(fx.setId);

    const QString g1 = QStringLiteral("AQUILAAQUILAAQUI"), g2 = QStringLiteral("BRAVOBRAVOBRAVOB"),
                  g3 = QStringLiteral("CHARLIECHARLIECH");
    Database::exec(QStringLiteral("UPDATE flashcard SET title='changed', qntext='changed', boxnumber=5, "
                                  "nextaskdate=47000.5, disabled=1, flashmod=0 WHERE guid=?"),
                   {g1});
    writeFile(MediaStore::filePath(fx.setId, MediaStore::Image,
                                   QStringLiteral("qnImage") + g2 + QStringLiteral(".png")),
              "another picture");
    MediaStore::writeTextFile(MediaStore::textFilePath(fx.setId, 0, g3), QStringLiteral("{\\rtf1 changed}"));
    const int picture = cardId(fx.setId, g2);
    Database::exec(QStringLiteral("DELETE FROM groupflashcard WHERE flashcardid=?"), {picture});
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) "
                                  "SELECT id, ? FROM [group] WHERE libraryid=? AND groupname='Second top'"),
                   {picture, fx.setId});
    Database::exec(
        QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) "
                       "SELECT id, ?, libraryid FROM label WHERE libraryid=? AND labelname='easy'"),
        {picture, fx.setId});
    Database::exec(
        QStringLiteral("INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid) "
                       "VALUES(?,5,47000.25,0,?,?)"),
        {cardId(fx.setId, g1), fx.setId, g1});
    QStringList history = before.value(QStringLiteral("history"))
                          << QStringLiteral("go|5|47000.2500000000|0|") + g1;
    history.sort();

    // The user logged in and the set are found: the confirmation alone is asked, and the cards'
    // dates are said to be left out; the user keeps its password.
    answer({{}, {}, {6}, {}});
    BackupFileImport::ImportBackupFile(path);
    QCOMPARE(kinds(), (QList<Prompt::Kind>{Prompt::MessageBox, Prompt::MessageBox}));
    QCOMPARE(messages().last(), QStringLiteral("backuprestored"));
    const QString confirmation = messages().first();
    QVERIFY2(confirmation.contains(QLatin1String("Verbs 1")) &&
                 confirmation.contains(QLatin1String("Sara")) &&
                 !confirmation.contains(QLatin1String("backupnew")),
             qPrintable(confirmation));

    const QMap<QString, QStringList> after = snapshot(fx.setId);
    for (const char *section :
         {"set", "settings", "cards", "progress", "files", "groups", "groupLinks", "tags"})
        QCOMPARE(after.value(QLatin1String(section)), before.value(QLatin1String(section)));
    QStringList tagLinks = before.value(QStringLiteral("tagLinks")) << QStringLiteral("easy|picture");
    tagLinks.sort();
    QCOMPARE(after.value(QStringLiteral("tagLinks")), tagLinks);
    QCOMPARE(after.value(QStringLiteral("history")), history);
    QVERIFY(MediaStaging::folders(fx.setId).isEmpty());

    const QStringList state = databaseState();
    answer({{}, {}, {6}, {}});
    BackupFileImport::ImportBackupFile(path);
    QCOMPARE(databaseState(), state);
    QCOMPARE(snapshot(fx.setId), after);
}

// Cards are matched by guid within the set only: a card whose guid another set holds is added,
// numbered after the set's own last card, and the other set's card is left alone.
void TstBackupFiles::cardOfAnotherSet()
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs.qdt2"));
    {
        TestDataFolder data;
        const Fixture fx = backupFixture();
        QVERIFY(BackupFileExport::write(fx.setId, path, false, false));
    }
    TestDataFolder data;
    const int user = AddUser(QStringLiteral("Sara"));
    const int other = AddLibrary(QStringLiteral("Other"), user, QStringLiteral("Day{1}"), QString());
    const int verbs = AddLibrary(QStringLiteral("Verbs 1"), user, QStringLiteral("Day{1}"), QString());
    const QString g1 = QStringLiteral("AQUILAAQUILAAQUI");
    Database::exec(
        QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,boxnumber) "
                       "VALUES(?,?,1,?,'other',4)"),
        {user, other, g1});
    Database::exec(QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title) "
                                  "VALUES(?,?,57,?,'own')"),
                   {user, verbs, NewGuid()});

    answer({{}, {}, {6}, {}});
    BackupFileImport::ImportBackupFile(path);
    QCOMPARE(Database::scalar(QStringLiteral("SELECT group_concat(flashcardnumber) FROM "
                                             "(SELECT flashcardnumber FROM flashcard WHERE libraryid=? "
                                             "ORDER BY flashcardnumber)"),
                              {verbs})
                 .toString(),
             QStringLiteral("57,58,59,60,61,62"));
    QCOMPARE(Database::scalar(
                 QStringLiteral("SELECT title || '|' || boxnumber FROM flashcard WHERE libraryid=?"), {other})
                 .toString(),
             QStringLiteral("other|4"));
    QCOMPARE(Database::scalar(QStringLiteral("SELECT title FROM flashcard WHERE libraryid=? AND guid=?"),
                              {verbs, g1})
                 .toString(),
             QStringLiteral("go"));
}

// A group is placed under its parent wherever the parent comes in the file; a parent the file
// lacks, or parents waiting on each other, leave a group at the top.
void TstBackupFiles::groupParents_data()
{
    QTest::addColumn<QStringList>("groups"); // id, name, parent, sort number, ...
    QTest::addColumn<QStringList>("tree");   // name|parent name
    const auto g = [](const char *id, const char *name, const char *parent) {
        return QStringList{QLatin1String(id), QLatin1String(name), QLatin1String(parent),
                           QStringLiteral("1")};
    };
    QTest::newRow("parent later") << g("5", "Child", "6") + g("6", "Parent", "0")
                                  << QStringList{QStringLiteral("Child|Parent"), QStringLiteral("Parent|")};
    QTest::newRow("two levels in reverse")
        << g("1", "C", "2") + g("2", "B", "3") + g("3", "A", "0")
        << QStringList{QStringLiteral("A|"), QStringLiteral("B|A"), QStringLiteral("C|B")};
    QTest::newRow("parent not in the file") << g("1", "Lost", "99") << QStringList{QStringLiteral("Lost|")};
    QTest::newRow("parents in a cycle")
        << g("1", "X", "2") + g("2", "Y", "1") << QStringList{QStringLiteral("X|"), QStringLiteral("Y|X")};
    QTest::newRow("its own parent") << g("1", "Self", "1") << QStringList{QStringLiteral("Self|")};
}

void TstBackupFiles::groupParents()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, tree);
    TestDataFolder data;
    QStringList fields = smallBackup().mid(0, At::GroupCount);
    fields << QString::number(groups.size() / 4) << groups << QStringLiteral("0");
    QTemporaryDir out;
    answer({{}, {}, {6, 6, 6}, {}});
    BackupFileImport::ImportBackupFile(writeBackup(out, backupBytes(fields)));
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT g.groupname || '|' || coalesce(p.groupname,'') FROM [group] g "
                                       "LEFT JOIN [group] p ON p.id=g.parentgroup WHERE g.libraryid=? "
                                       "ORDER BY g.groupname"),
                        {setNamed(QStringLiteral("Small"))});
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, tree);
}

// Files that are not whole, not of this version, or that name what they may not are refused with
// a message before any question, and nothing in the database or the data folder changes.
void TstBackupFiles::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QString>("needle");
    const QStringList ok = smallBackup();
    const QByteArray goodHistory = backupBytes(historyFields());
    const auto with = [&](int at, const QString &value) {
        QStringList f = ok;
        f[at] = value;
        return backupBytes(f);
    };
    const QString damaged = QStringLiteral("setfiledamaged");
    const QString media = QStringLiteral("setfilemedianame");

    QTest::newRow("another version") << with(0, QStringLiteral("QuendalBackup ver 3")) << goodHistory
                                     << "??\nQuendalBackup ver 3";
    QTest::newRow("the version in other letters")
        << with(0, QStringLiteral("quendalbackup ver 2.8")) << goodHistory << "quendalbackup ver 2.8";
    QTest::newRow("a set file") << fileBytes("QDP2 File ver 2.07", smallFileFields()) << goodHistory
                                << damaged;
    QTest::newRow("empty file") << QByteArray() << goodHistory << damaged;
    QTest::newRow("ends inside a card") << backupBytes(ok.mid(0, At::Card1 + 10)) << goodHistory << damaged;
    QTest::newRow("ends inside the last record") << backupBytes(ok).chopped(1) << goodHistory << damaged;
    QTest::newRow("ends inside the sections")
        << backupBytes(ok.mid(0, At::GroupCount)) << goodHistory << damaged;
    QTest::newRow("more cards than it holds")
        << with(At::CardCount, QStringLiteral("3")) << goodHistory << damaged;
    QTest::newRow("fewer cards than it holds")
        << with(At::CardCount, QStringLiteral("1")) << goodHistory << damaged;
    QTest::newRow("a card count beyond 32 bits")
        << with(At::CardCount, QStringLiteral("4294967298")) << goodHistory << damaged;
    QTest::newRow("a huge tag count")
        << with(At::TagCount, QStringLiteral("2000000000")) << goodHistory << damaged;
    QTest::newRow("a count that is no number")
        << with(At::GroupCount, QStringLiteral("x")) << goodHistory << damaged;
    QTest::newRow("a negative count")
        << with(At::TagLinkCount, QStringLiteral("-1")) << goodHistory << damaged;
    QTest::newRow("a box that is no number")
        << with(At::Card1 + 16, QStringLiteral("abc")) << goodHistory << damaged;
    QTest::newRow("a box beyond 32 bits")
        << with(At::Card2 + 16, QStringLiteral("4294967298")) << goodHistory << damaged;
    QTest::newRow("a card id beyond 32 bits")
        << with(At::Card1, QStringLiteral("9223372036854775807")) << goodHistory << damaged;
    QTest::newRow("a disabled flag that is none")
        << with(At::Card2 + 24, QStringLiteral("maybe")) << goodHistory << damaged;
    QTest::newRow("data after the group links")
        << backupBytes(ok + QStringList{QStringLiteral("more")}) << goodHistory << damaged;
    QTest::newRow("a guid with an apostrophe")
        << with(At::Card1 + 1, QStringLiteral("AAAA' OR '1'='1'")) << goodHistory << damaged;
    QTest::newRow("a guid in small letters") << with(At::Card2 + 1, GB.toLower()) << goodHistory << damaged;
    QTest::newRow("a guid of 15 letters") << with(At::Card2 + 1, GB.left(15)) << goodHistory << damaged;
    QTest::newRow("an empty guid") << with(At::Card1 + 1, QString()) << goodHistory << damaged;
    QTest::newRow("no user name") << with(At::User, QStringLiteral("  ")) << goodHistory << damaged;
    QTest::newRow("media name climbing out")
        << with(At::Card1 + 10, QStringLiteral("../../escape.png")) << goodHistory << media;
    QTest::newRow("media name with a folder")
        << with(At::Card2 + 14, QStringLiteral("/tmp/escape.mp4")) << goodHistory << media;
    // A date is a finite day of the years 100 to 9999, in any of its forms.
    QTest::newRow("an export date of 1e308") << with(1, QStringLiteral("1e308")) << goodHistory << damaged;
    QTest::newRow("an export date of -1e308") << with(1, QStringLiteral("-1e308")) << goodHistory << damaged;
    QTest::newRow("an export date of inf") << with(1, QStringLiteral("inf")) << goodHistory << damaged;
    QTest::newRow("a next ask date of nan")
        << with(At::Card1 + 17, QStringLiteral("nan")) << goodHistory << damaged;
    QTest::newRow("a next ask date in the year 10000")
        << with(At::Card2 + 17, QStringLiteral("2958466")) << goodHistory << damaged;
    QStringList farAnswer = historyFields();
    farAnswer[3] = QStringLiteral("-1e308");
    QTest::newRow("an answer dated -1e308") << backupBytes(ok) << backupBytes(farAnswer) << damaged;
    QStringList badAnswer = historyFields();
    badAnswer[1] = QStringLiteral("AAAAAAAA'AAAAAAA");
    QTest::newRow("history with a bad guid") << backupBytes(ok) << backupBytes(badAnswer) << damaged;
    QTest::newRow("history that ends early") << backupBytes(ok) << goodHistory.chopped(3) << damaged;
    QTest::newRow("history with more answers than it holds")
        << backupBytes(ok) << backupBytes(QStringList{QStringLiteral("2")} + historyFields().mid(1))
        << damaged;
}

void TstBackupFiles::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, history);
    QFETCH(QString, needle);
    TestDataFolder data;
    const int user = AddUser(QStringLiteral("Sara"));
    appState().SetUserId(user);
    const int existing = AddLibrary(QStringLiteral("Small"), user, QStringLiteral("Day{1}"), QString());
    Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,userid,guid,title) VALUES(?,?,?,'kept')"),
        {existing, user, GA});
    QTemporaryDir out;
    const QString path = writeBackup(out, bytes, history);
    const QStringList before = databaseState();

    answer({{}, {}, {}, {}});
    BackupFileImport::ImportBackupFile(path);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::MessageBox}); // no question before the refusal
    QVERIFY2(messages().first().contains(needle), qPrintable(messages().first()));
    QCOMPARE(databaseState(), before);
}

// The user and set questions: No at any of them, or a wrong password, leaves everything as it
// was (not even a user or set made for the backup stays); a user's sets take nothing before that
// user's password is typed, unless that user is logged in; Cancel at the password question ends
// the import without a word; the confirmation names the set and user written into and marks
// those that will be made.
void TstBackupFiles::questions_data()
{
    QTest::addColumn<bool>("userHere");
    QTest::addColumn<bool>("setHere");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<Prompt::Kind>>("asked");
    QTest::addColumn<bool>("imported");
    const auto mb = Prompt::MessageBox;
    const auto in = Prompt::InputBox;
    using K = QList<Prompt::Kind>;
    const QStringList none;
    const QStringList right{QStringLiteral("secret")};
    QTest::newRow("no user: No") << false << false << false << false << QList<int>{7} << none << K{mb}
                                 << false;
    QTest::newRow("no user: Yes, no set: No")
        << false << false << false << false << QList<int>{6, 7} << none << K{mb, mb} << false;
    QTest::newRow("no user: Yes, no set: Yes, confirmation: No")
        << false << false << false << false << QList<int>{6, 6, 7} << none << K{mb, mb, mb} << false;
    QTest::newRow("no user: Yes, Yes, Yes")
        << false << false << false << false << QList<int>{6, 6, 6} << none << K{mb, mb, mb, mb} << true;
    QTest::newRow("no set: No") << true << false << false << false << QList<int>{7} << none << K{mb} << false;
    QTest::newRow("no set: Yes, Yes")
        << true << false << false << false << QList<int>{6, 6} << none << K{mb, mb, mb} << true;
    QTest::newRow("confirmation: No")
        << true << true << false << false << QList<int>{7} << none << K{mb} << false;
    QTest::newRow("wrong password") << true << true << true << false << QList<int>{1}
                                    << QStringList{QStringLiteral("wrong")} << K{in, mb} << false;
    QTest::newRow("no password typed") << true << true << true << false << QList<int>{1}
                                       << QStringList{QStringLiteral("")} << K{in, mb} << false;
    QTest::newRow("password question cancelled")
        << true << true << true << false << QList<int>{} << QStringList{QString()} << K{in} << false;
    QTest::newRow("right password, confirmation: No")
        << true << true << true << false << QList<int>{7} << right << K{in, mb} << false;
    QTest::newRow("right password") << true << true << true << false << QList<int>{6} << right
                                    << K{in, mb, mb} << true;
    QTest::newRow("the user logged in")
        << true << true << true << true << QList<int>{6} << none << K{mb, mb} << true;
}

void TstBackupFiles::questions()
{
    QFETCH(bool, userHere);
    QFETCH(bool, setHere);
    QFETCH(bool, password);
    QFETCH(bool, loggedIn);
    QFETCH(QList<int>, boxes);
    QFETCH(QStringList, typed);
    QFETCH(QList<Prompt::Kind>, asked);
    QFETCH(bool, imported);
    TestDataFolder data;
    // Another user is there in every case, logged in unless the backup's user is.
    const int other = AddUser(QStringLiteral("Reza"));
    appState().SetUserId(other);
    int sara = 0;
    if (userHere) {
        sara = AddUser(QStringLiteral("Sara"));
        if (password)
            UserStore::setPassword(sara, QStringLiteral("secret"));
        if (loggedIn)
            appState().SetUserId(sara);
        if (setHere)
            AddLibrary(QStringLiteral("Small"), sara, QStringLiteral("Day{1}"), QString());
    }
    // A set of that name of another user is not the one written into.
    AddLibrary(QStringLiteral("Small"), other, QStringLiteral("Day{1}"), QString());
    QTemporaryDir out;
    const QString path = writeBackup(out, backupBytes(smallBackup()));
    const QStringList before = databaseState();

    answer({{}, {}, boxes, typed});
    BackupFileImport::ImportBackupFile(path);
    QCOMPARE(kinds(), asked);
    if (!imported) {
        QCOMPARE(databaseState(), before);
        return;
    }
    // The confirmation, then what the file could not bring back: the dates the cards were last
    // asked, and for a user made anew the password, which must be set again.
    const QString told = messages().last();
    QVERIFY2(told.contains(QLatin1String("backuprestored")), qPrintable(told));
    QCOMPARE(told.contains(QLatin1String("backupnopassword")), !userHere);
    const QString confirmation = messages().at(messages().size() - 2);
    QCOMPARE(confirmation.contains(QLatin1String("Small backupnew")), !setHere);
    QCOMPARE(confirmation.contains(QLatin1String("Sara backupnew")), !userHere);
    const QLocale locale = interfaceLocale();
    QVERIFY2(confirmation.contains(QLatin1String("backuptime") +
                                   locale.toString(SerialDate::toDate(46000), QLocale::ShortFormat) +
                                   QStringLiteral("  ") +
                                   locale.toString(QTime(12, 0), QLocale::ShortFormat)),
             qPrintable(confirmation));
    sara = userNamed(QStringLiteral("Sara"));
    const int set =
        Database::scalar(QStringLiteral("SELECT id FROM libraries WHERE libraryname='Small' AND userid=?"),
                         {sara})
            .toInt();
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=? AND userid=?"),
                              {set, sara})
                 .toInt(),
             2);
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE userid=?"), {other}).toInt(),
        0);
    QCOMPARE(readAll(MediaStore::filePath(set, MediaStore::Image, Picture)), QByteArray("picture"));
    QCOMPARE(appState().UserId(), loggedIn ? sara : other);
}

// A failure while storing (here a row the database refuses after the media were staged) undoes
// the whole import: the database, the store's files and the data folder are as they were.
void TstBackupFiles::failedImportLeavesNothing_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("table");
    QTest::newRow("restore into the set") << true << "groupflashcard";
    QTest::newRow("into a new user and set") << false << "flashcardhistory";
}

void TstBackupFiles::failedImportLeavesNothing()
{
    QFETCH(bool, restore);
    QFETCH(QString, table);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs.qdt2"));
    std::unique_ptr<TestDataFolder> data = std::make_unique<TestDataFolder>();
    const Fixture fx = backupFixture();
    QVERIFY(BackupFileExport::write(fx.setId, path, true, true));
    const QString picture =
        MediaStore::filePath(fx.setId, MediaStore::Image, QStringLiteral("qnImageBRAVOBRAVOBRAVOB.png"));
    QList<int> boxes{6};
    if (restore) {
        writeFile(picture, "another picture");
        // A card in another group: the restore rewrites its group links.
        Database::exec(QStringLiteral("DELETE FROM groupflashcard WHERE flashcardid=?"),
                       {cardId(fx.setId, QStringLiteral("BRAVOBRAVOBRAVOB"))});
    } else {
        data.reset(); // another installation
        data = std::make_unique<TestDataFolder>();
        boxes = {6, 6, 6};
    }
    boxes << 1;
    Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(table));
    const QStringList before = databaseState();
    const QString pictureBefore = md5(picture);

    answer({{}, {}, boxes, {}});
    BackupFileImport::ImportBackupFile(path);
    QCOMPARE(messages().last(), QStringLiteral("setfileimportfailed"));
    QCOMPARE(databaseState(), before);
    if (restore)
        QCOMPARE(md5(picture), pictureBefore);
    Database::exec(QStringLiteral("DROP TRIGGER refuse"));
}

// The file as written, field by field: the header, the cards by id with their next ask dates in
// full (a card without one carries 1 January 2000), the mode bits twice and the disabled flag,
// then the tag and group sections or a single "0"; History.dat beside it with the answers, or,
// without the media, the folder left as it stood.
void TstBackupFiles::exportLayout_data()
{
    QTest::addColumn<bool>("sections");
    QTest::addColumn<bool>("media");
    QTest::newRow("everything") << true << true;
    QTest::newRow("the cards alone") << false << false;
}

void TstBackupFiles::exportLayout()
{
    QFETCH(bool, sections);
    QFETCH(bool, media);
    TestDataFolder data;
    const auto [set, c1, c2, top, child, tag] = makeTinySet(2, 1, 129);
    // The second card has no next ask date and is disabled; side B of the first has a picture.
    Database::exec(QStringLiteral("UPDATE flashcard SET nextaskdate=NULL, disabled=1 WHERE id=?"), {c2});
    Database::exec(QStringLiteral("UPDATE flashcard SET ansImage='j.png' WHERE id=?"), {c1});

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("tiny.qdt2"));
    const QString folder = out.filePath(QStringLiteral("tiny_Files"));
    writeFile(folder + QStringLiteral("/History.dat"), "an earlier backup's");
    QVERIFY(BackupFileExport::write(set, path, sections, media));
    QStringList fields = recordsOf(path);
    QVERIFY(fields.size() > 3);
    bool ok = false;
    const double time = fields.at(2).toDouble(&ok);
    QVERIFY(ok && time >= 0 && time < 1 && fields.at(2).size() <= 9);
    fields[2] = QStringLiteral("time");

    const auto n = [](qint64 v) { return QString::number(v); };
    QStringList expected{QStringLiteral("QuendalBackup ver 2.8"),
                         n(qint64(SerialDate::today())),
                         QStringLiteral("time"),
                         QStringLiteral("Tiny"),
                         QStringLiteral("Sara"),
                         QStringLiteral("Day{1,2}"),
                         QStringLiteral("d"),
                         QStringLiteral("2")};
    for (const auto &[id, guid, box, next, image, disabled] :
         {std::tuple{c2, GB, 3, QStringLiteral("36526"), QString(), QStringLiteral("True")},
          std::tuple{c1, GA, 1, QStringLiteral("46366.4297453704"), QStringLiteral("j.png"),
                     QStringLiteral("False")}}) {
        expected << n(id) << guid << QStringLiteral("-30") << QStringLiteral("70") << QStringLiteral("t")
                 << QStringLiteral("a") << QStringLiteral("5") << QStringLiteral("{\\rtf1 a}")
                 << QStringLiteral("s.mp3") << QStringLiteral("v.mp4") << QStringLiteral("i.png")
                 << QStringLiteral("b") << QStringLiteral("File") << QString() << QString() << image << n(box)
                 << next << QStringLiteral("1") << QStringLiteral("4") << QStringLiteral("3")
                 << QStringLiteral("Day{1}") << QStringLiteral("d") << QStringLiteral("3") << disabled;
    }
    if (sections) {
        expected << QStringLiteral("1") << n(tag) << QStringLiteral("easy"); // tags
        expected << QStringLiteral("1") << n(c2) << n(tag);                  // tag links
        expected << QStringLiteral("2") << n(child) << QStringLiteral("child") << n(top)
                 << QStringLiteral("1") << n(top) << QStringLiteral("top") << QStringLiteral("0")
                 << QStringLiteral("2");                      // groups
        expected << QStringLiteral("1") << n(c1) << n(child); // group links
    } else {
        expected << QStringLiteral("0");
    }
    QCOMPARE(fields, expected);

    if (media) {
        QCOMPARE(recordsOf(folder + QStringLiteral("/History.dat")),
                 (QStringList{QStringLiteral("1"), GA, QStringLiteral("129"),
                              QStringLiteral("46366.4297453704"), QStringLiteral("2")}));
    } else {
        QCOMPARE(readAll(folder + QStringLiteral("/History.dat")), QByteArray("an earlier backup's"));
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("tiny.qdt2"), QStringLiteral("tiny_Files")}));
    // Nothing of the work is left in the folder.
    QCOMPARE(QDir(folder).entryList({QStringLiteral(".*")},
                                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// A set without cards says so; nothing is asked or written.
void TstBackupFiles::exportWithoutCards()
{
    TestDataFolder data;
    int set = data.addUserAndSet(QStringLiteral("Sara"), QStringLiteral("Empty"));
    QTemporaryDir out;
    answer({out.filePath(QStringLiteral("empty.qdt2")), {}, {}, {}});
    BackupFileExport::ExportBackupFile(set);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::MessageBox});
    QCOMPARE(messages(), QStringList{QStringLiteral("backupnocards")});
    QVERIFY(QDir(out.path()).isEmpty());
}

// Files of version 2 and 2.7: cards of 24 fields (no id), nothing read after them; and a 2.8
// file that ends right after its cards, whose missing tag count reads as 0. The user, the set,
// the answers and the media come as from a whole 2.8 file.
void TstBackupFiles::endAfterCards_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("2") << QString::fromLatin1(BackupFileV2::Version20);
    QTest::newRow("2.7") << QString::fromLatin1(BackupFileV2::Version27);
    QTest::newRow("2.8 ending after its cards") << QString::fromLatin1(BackupFileV2::Version28);
}

void TstBackupFiles::endAfterCards()
{
    QFETCH(QString, version);
    TestDataFolder data;
    const QStringList ok = smallBackup();
    QStringList fields = ok.mid(0, At::TagCount);
    if (version != QLatin1String(BackupFileV2::Version28)) {
        fields = ok.mid(0, At::Card1);
        fields[0] = version;
        fields += ok.mid(At::Card1 + 1, 24);
        fields += ok.mid(At::Card2 + 1, 24);
        fields += QStringList{QStringLiteral("whatever"), QStringLiteral("follows")};
    }
    QTemporaryDir out;
    answer({{}, {}, {6, 6, 6}, {}});
    BackupFileImport::ImportBackupFile(writeBackup(out, backupBytes(fields), backupBytes(historyFields())));
    const int set = setNamed(QStringLiteral("Small"));
    const QMap<QString, QStringList> s = snapshot(set);
    QCOMPARE(s.value(QStringLiteral("progress")),
             (QStringList{QStringLiteral("1|2|46000.2500000000"), QStringLiteral("2|3|46001.7500000000")}));
    QVERIFY(s.value(QStringLiteral("groups")).isEmpty());
    QVERIFY(s.value(QStringLiteral("tags")).isEmpty());
    QCOMPARE(s.value(QStringLiteral("history")),
             QStringList{QStringLiteral("title 7|1|46000.5000000000|0|") + GA});
    QCOMPARE(readAll(MediaStore::filePath(set, MediaStore::Image, Picture)), QByteArray("picture"));
}

// A set detail whose settings cannot be read costs those settings, not the backup.
void TstBackupFiles::unreadableSettings()
{
    TestDataFolder data;
    QStringList fields = smallBackup();
    fields[6] = QStringLiteral("<Creator Name=X><LibrarySettings:'not hex'>");
    QTemporaryDir out;
    answer({{}, {}, {6, 6, 6}, {}});
    BackupFileImport::ImportBackupFile(writeBackup(out, backupBytes(fields)));
    const int set = setNamed(QStringLiteral("Small"));
    QCOMPARE(Database::scalar(QStringLiteral("SELECT detail FROM libraries WHERE id=?"), {set}).toString(),
             fields[6]);
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set}).toInt(),
        2);
}

// A store file that another card names is never overwritten by a backup: the backup's file comes
// in under a free name, whether its card is new to the set or was there naming other files.
void TstBackupFiles::mediaOfAnotherCard_data()
{
    QTest::addColumn<bool>("cardInSet");
    QTest::newRow("a card new to the set") << false;
    QTest::newRow("a card of the set that named another file") << true;
}

void TstBackupFiles::mediaOfAnotherCard()
{
    QFETCH(bool, cardInSet);
    TestDataFolder data;
    const int user = AddUser(QStringLiteral("Sara"));
    const int set = AddLibrary(QStringLiteral("Small"), user, QStringLiteral("Day{1}"), QString());
    const QString insert =
        QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,qnImage) "
                       "VALUES(?,?,?,?,?)");
    Database::exec(insert, {user, set, 1, QStringLiteral("OTHEROTHEROTHERO"), Picture});
    if (cardInSet)
        Database::exec(insert, {user, set, 2, GA, QStringLiteral("own.png")});
    writeFile(MediaStore::filePath(set, MediaStore::Image, Picture), "mine");

    QTemporaryDir out;
    answer({{}, {}, {6}, {}});
    BackupFileImport::ImportBackupFile(writeBackup(out, backupBytes(smallBackup())));
    QCOMPARE(readAll(MediaStore::filePath(set, MediaStore::Image, Picture)), QByteArray("mine"));
    const QString named =
        Database::scalar(QStringLiteral("SELECT qnImage FROM flashcard WHERE libraryid=? AND guid=?"),
                         {set, GA})
            .toString();
    QVERIFY2(!named.isEmpty() && named.compare(Picture, Qt::CaseInsensitive) != 0, qPrintable(named));
    QCOMPARE(readAll(MediaStore::filePath(set, MediaStore::Image, named)), QByteArray("picture"));
}

QTEST_MAIN(TstBackupFiles)
// The proposed name writes its date as the system writes its short date, in the system's digits,
// whatever language the program speaks: the name is the file's, on the system it lives on.
void TstBackupFiles::nameDateInSystemForm_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Persian") << "fa";
}

void TstBackupFiles::nameDateInSystemForm()
{
    QFETCH(QString, language);
    const QString before = appState().Language();
    appState().setLanguageMember(language);
    const QString name = BackupFileExport::defaultName(QStringLiteral("verbs"), QStringLiteral("Sara"));
    appState().setLanguageMember(before);
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    QCOMPARE(name, QStringLiteral("MorvikQuendalBackup_verbs_sara") +
                       QString(date).replace(QLatin1Char('/'), QLatin1Char('.')) + QStringLiteral(".qdt2"));
}

#include "tst_backupfiles.moc"
