#include "support/nonplainfile.h"
#include "support/shippedlanguage.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support_setfiles.h"

#include "cards/cardselection.h"
#include "cards/mediastaging.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "core/writefailuretext.h"
#include "library/setstore.h"
#include "library/userstore.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/hexbytes.h"
#include "setfiles/importtarget.h"
#include "setfiles/mediacopy.h"
#include "setfiles/mediafolder.h"
#include "setfiles/recordreader.h"
#include "setfiles/setfileerror.h"
#include "setfiles/setfileexport.h"
#include "setfiles/setfileimport.h"
#include "setfiles/setfilev2.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/file.h>

using namespace SetFileTest;

class TstSetFiles : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private slots:
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
    }

    void roundTrip_data();
    void roundTrip();
    void everyTextColumn();
    void importIntoOpenSet_data();
    void importIntoOpenSet();
    void doubleImport();
    void damagedFiles_data();
    void damagedFiles();
    void readThroughWindow_data();
    void readThroughWindow();
    void failedStoreLeavesNothing_data();
    void failedStoreLeavesNothing();
    void killedImportIsSettled();
    void startLeavesWhatLinksLeadTo_data();
    void startLeavesWhatLinksLeadTo();
    void stagingLookAlikesStay_data();
    void stagingLookAlikesStay();
    void newSetStartsEmpty();
    void mediaFolderTakesPlainFilesOnly_data();
    void importOnFullDisk_data();
    void importOnFullDisk();
    void unreadableFileIsNotDamaged();
    void mediaFolderTakesPlainFilesOnly();
    void exportOverOldFile();
    void cancelDuringMediaCopy();
    void mediaBesideLinkedFile();
    void fullDisk_data();
    void fullDisk();
    void exportLayout_data();
    void exportLayout();
    void version200();
    void storedTexts_data();
    void storedTexts();
    void hexBytes_data();
    void hexBytes();
};

// A set exported on one data folder and imported on a fresh one holds the same cards, media,
// groups, tags, links, filters and (with progress) boxes, dates and answers, and studies alike.
void TstSetFiles::roundTrip_data()
{
    QTest::addColumn<bool>("progress");
    QTest::newRow("with progress and history") << true;
    QTest::newRow("as new cards") << false;
}

void TstSetFiles::roundTrip()
{
    QFETCH(bool, progress);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs 1.qdp2"));
    QMap<QString, QStringList> before;
    int dueBefore = 0;
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const Fixture fx = makeFixtureSet();
        QVERIFY(SetStore::openSet(fx.setId));
        dueBefore = CountDueCards(fx.setId);
        before = snapshot(fx.setId);

        answer({path, {}, {1}, {}});
        int id = fx.setId;
        SetFileExport::ExportSetFile(id, progress, progress);
        QCOMPARE(kinds(), (QList<Prompt::Kind>{Prompt::SaveFile, Prompt::MessageBox}));
        QCOMPARE(Prompt::asked().first().text, QStringLiteral("verbs 1"));
        QCOMPARE(messages(), QStringList{QStringLiteral("??")}); // "%130%", no language loaded
        QVERIFY(readAll(path).startsWith("QDP2 File ver 2.07"));
        QCOMPARE(md5(out.filePath(QStringLiteral("verbs 1_Files/usericon.bmp"))),
                 md5(data.path() + QStringLiteral("settings/pic/") + QString::number(fx.userId) +
                     QStringLiteral(".bmp")));
    }
    QVERIFY(dueBefore > 0);

    TestDataFolder data;
    QVERIFY(data.isValid());
    const int user = AddUser(QStringLiteral("Reza"));
    appState().SetUserId(user);
    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("Verbs 1")}}, {}, {}});
    SetFileImport::ReadSetFileV2(path);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::Modal});
    // The file's name is proposed ("verbs 1"), not the set name it holds ("Verbs 1").
    QCOMPARE(Prompt::asked().first().text, QStringLiteral("verbs 1"));
    const int set = setNamed(QStringLiteral("Verbs 1"));
    QVERIFY(set > 0);

    // Only the cards' own files come into the store: the exporter's picture stays behind.
    QCOMPARE(
        QDir(MediaStore::setFolder(set)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList{QStringLiteral("audio"), QStringLiteral("image"), QStringLiteral("text"),
                     QStringLiteral("video")}));
    const QMap<QString, QStringList> after = snapshot(set);
    for (const char *section :
         {"set", "settings", "cards", "files", "groups", "groupLinks", "tags", "tagLinks"})
        QCOMPARE(after.value(QLatin1String(section)), before.value(QLatin1String(section)));
    QCOMPARE(before.value(QStringLiteral("cards")).size(), 5);
    QCOMPARE(before.value(QStringLiteral("history")).size(), 3); // the gone card's answer never shows
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=? AND userid=? "
                                             "AND lastaskdate=?"),
                              {set, user, SerialDate::today() - 1})
                 .toInt(),
             5);
    if (progress) {
        QCOMPARE(after.value(QStringLiteral("progress")), before.value(QStringLiteral("progress")));
        QCOMPARE(after.value(QStringLiteral("history")), before.value(QStringLiteral("history")));
        QCOMPARE(Database::scalar(
                     QStringLiteral("SELECT count(*) FROM flashcardhistory WHERE libraryid=? AND userid=?"),
                     {set, user})
                     .toInt(),
                 3);
        QVERIFY(SetStore::openSet(set));
        QCOMPARE(CountDueCards(set), dueBefore);
    } else {
        for (const QString &row : after.value(QStringLiteral("progress")))
            QVERIFY2(row.endsWith(QLatin1String("|0|36892.0000000000")), qPrintable(row));
        QVERIFY(after.value(QStringLiteral("history")).isEmpty());
    }
}

// Short texts, long ones and the two by turns in every text column of a card come back as they
// were, column by column.
void TstSetFiles::everyTextColumn()
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("texts.qdp2"));
    QStringList before;
    {
        TestDataFolder data;
        const int set = makeTextColumnSet();
        before = snapshot(set).value(QStringLiteral("cards"));
        answer({path, {}, {1}, {}});
        int id = set;
        SetFileExport::ExportSetFile(id, true, true);
        QVERIFY(QFile::exists(path));
    }
    QCOMPARE(before.size(), 3);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Reza")));
    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("Texts")}}, {}, {}});
    SetFileImport::ReadSetFileV2(path);
    const QStringList after = snapshot(setNamed(QStringLiteral("Texts"))).value(QStringLiteral("cards"));
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const QStringList a = after.at(i).split(u'|'), b = before.at(i).split(u'|');
        QCOMPARE(a.size(), b.size());
        for (int c = 0; c < a.size(); ++c)
            QVERIFY2(a.at(c) == b.at(c),
                     qPrintable(QStringLiteral("card %1, column %2: %3").arg(i).arg(c).arg(a.at(c))));
    }
}

// Into the open set: numbered after its last card, kept together by a new group or tag when
// asked, the file's own groups and tags added beside the set's.
void TstSetFiles::importIntoOpenSet_data()
{
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("tag");
    QTest::newRow("new group") << QList<int>{6} << QStringList{QStringLiteral("Imported")} << "Imported"
                               << "";
    QTest::newRow("new tag") << QList<int>{7, 6} << QStringList{QStringLiteral("Imported")} << ""
                             << "Imported";
    QTest::newRow("no link") << QList<int>{7, 7} << QStringList{} << ""
                             << "";
    QTest::newRow("empty group name") << QList<int>{6} << QStringList{QString()} << ""
                                      << "";
}

void TstSetFiles::importIntoOpenSet()
{
    QFETCH(QList<int>, boxes);
    QFETCH(QStringList, inputs);
    QFETCH(QString, group);
    QFETCH(QString, tag);
    TestDataFolder data;
    const Fixture fx = makeFixtureSet();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs.qdp2"));
    QVERIFY(SetFileExport::write(fx.setId, path, true, true));

    const int target = AddLibrary(QStringLiteral("Target"), fx.userId, QStringLiteral("Day{1}"), QString());
    Database::insert(
        QStringLiteral(
            "INSERT INTO flashcard(libraryid,userid,flashcardnumber,guid,title) VALUES(?,?,57,?,'old')"),
        {target, fx.userId, NewGuid()});
    const int oldGroup = int(Database::insert(
        QStringLiteral("INSERT INTO [group](libraryid,groupname) VALUES(?,'Top')"), {target}));
    appState().SetLibraryId(target);

    answer({{}, {}, boxes, inputs});
    SetFileImport::ReadSetFileV2(path);
    if (!inputs.isEmpty())
        QCOMPARE(Prompt::asked().last().extra.toString(), fx.setName); // the file's set name is proposed

    QCOMPARE(Database::scalar(
                 QStringLiteral("SELECT flashcardnumber FROM flashcard WHERE libraryid=? AND title='long'"),
                 {target})
                 .toInt(),
             60); // number 3 after the set's 57
    // Another set's cards keep their guids.
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard f JOIN flashcard s ON s.guid=f.guid "
                                        "WHERE f.libraryid=? AND s.libraryid=?"),
                         {target, fx.setId})
            .toInt(),
        5);
    const QMap<QString, QStringList> s = snapshot(target);
    QStringList groups{QStringLiteral("Child|Top|2"), QStringLiteral("Grandchild|Child|3"),
                       QStringLiteral("Second top||4"), QStringLiteral("Top||1"),
                       QStringLiteral("Top||20000")};
    QStringList tags{QStringLiteral("easy"), QStringLiteral("hard")};
    if (!group.isEmpty())
        groups << group + QStringLiteral("||20000");
    if (!tag.isEmpty())
        tags << tag;
    groups.sort();
    tags.sort();
    QCOMPARE(s.value(QStringLiteral("groups")), groups);
    QCOMPARE(s.value(QStringLiteral("tags")), tags);
    const auto linked = [&](const QString &table, const QString &column, const QString &name) {
        return Database::scalar(
                   QStringLiteral("SELECT count(*) FROM %1 WHERE %2=(SELECT id FROM %3 WHERE libraryid=? "
                                  "AND %4=?)")
                       .arg(table, column,
                            table == QLatin1String("groupflashcard") ? QStringLiteral("[group]")
                                                                     : QStringLiteral("label"),
                            table == QLatin1String("groupflashcard") ? QStringLiteral("groupname")
                                                                     : QStringLiteral("labelname")),
                   {target, name})
            .toInt();
    };
    if (!group.isEmpty())
        QCOMPARE(linked(QStringLiteral("groupflashcard"), QStringLiteral("groupid"), group), 5);
    if (!tag.isEmpty())
        QCOMPARE(linked(QStringLiteral("labelflashcard"), QStringLiteral("labelid"), tag), 5);
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM groupflashcard WHERE groupid=?"), {oldGroup})
            .toInt(),
        0);
    QVERIFY(missingMedia(target).isEmpty());
}

// The same file taken into a set twice: never two cards with one guid, and the renamed cards
// bring their pictures, sounds, text files and clips under their new guids.
void TstSetFiles::doubleImport()
{
    TestDataFolder data;
    const Fixture fx = makeFixtureSet();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("verbs.qdp2"));
    QVERIFY(SetFileExport::write(fx.setId, path, true, true));
    const QString picture =
        md5(MediaStore::filePath(fx.setId, MediaStore::Image, QStringLiteral("qnImageBRAVOBRAVOBRAVOB.png")));

    appState().SetLibraryId(fx.setId); // into the very set the cards came from
    for (int round = 0; round < 2; ++round) {
        answer({{}, {}, {7, 7}, {}});
        SetFileImport::ReadSetFileV2(path);
        QVERIFY(messages().size() == 2);
    }
    QCOMPARE(SetStore::countCards(fx.setId), 15);
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(DISTINCT guid) FROM flashcard WHERE libraryid=?"),
                              {fx.setId})
                 .toInt(),
             15);
    QVERIFY(missingMedia(fx.setId).isEmpty());

    QSqlQuery q = Database::query(
        QStringLiteral(
            "SELECT guid, qnImage, qnvideo, ansaudio FROM flashcard WHERE libraryid=? AND title='picture'"),
        {fx.setId});
    int pictures = 0;
    while (q.next()) {
        const QString guid = q.value(0).toString();
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(q.value(c).toString().contains(guid), qPrintable(q.value(c).toString()));
        QCOMPARE(md5(MediaStore::filePath(fx.setId, MediaStore::Image, q.value(1).toString())), picture);
        ++pictures;
    }
    QCOMPARE(pictures, 3);
    const QString longText =
        MediaStore::readTextFile(MediaStore::textFilePath(fx.setId, 0, QStringLiteral("CHARLIECHARLIECH")));
    q = Database::query(QStringLiteral("SELECT guid FROM flashcard WHERE libraryid=? AND title='long'"),
                        {fx.setId});
    while (q.next()) {
        const QString guid = q.value(0).toString();
        QCOMPARE(MediaStore::readTextFile(MediaStore::textFilePath(fx.setId, 0, guid)), longText);
        QCOMPARE(MediaStore::markerClips(fx.setId, guid).size(), 1);
    }
    // Answers follow their cards' new ids and guids.
    QCOMPARE(
        Database::scalar(
            QStringLiteral("SELECT count(*) FROM flashcardhistory h JOIN flashcard c ON c.id=h.flashcardid "
                           "AND c.guid=h.guid WHERE h.libraryid=?"),
            {fx.setId})
            .toInt(),
        9);
}

// Files that are not whole, or not what they claim, are refused with a message before any
// question, and nothing in the database or the data folder changes.
void TstSetFiles::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    const QStringList ok = smallFileFields();
    const QByteArray v207(SetFileV2::Header207);
    const auto with = [&](int at, const QString &value) {
        QStringList f = ok;
        f[at] = value;
        return fileBytes(v207, f);
    };
    const QString damaged = QStringLiteral("setfiledamaged");
    const QString media = QStringLiteral("setfilemedianame");

    QTest::newRow("wrong version") << fileBytes("QDP2 File ver 3.00", ok)
                                   << "File header: QDP2 File ver 3.00";
    QTest::newRow("another kind of file")
        << QByteArray("PK\x03\x04 an archive") << "File header: PK\x03\x04 an archive";
    QTest::newRow("empty file") << QByteArray() << "File header: ";
    QTest::newRow("ends inside a card") << fileBytes(v207, ok.mid(0, Card1 + 10)) << damaged;
    QTest::newRow("ends inside the last record") << fileBytes(v207, ok).chopped(1) << damaged;
    QTest::newRow("more cards than it holds") << with(CardCount, QStringLiteral("3")) << damaged;
    QTest::newRow("fewer cards than it holds") << with(CardCount, QStringLiteral("1")) << damaged;
    QTest::newRow("a huge group count") << with(GroupCount, QStringLiteral("2000000000")) << damaged;
    QTest::newRow("a count that is no number") << with(TagCount, QStringLiteral("x")) << damaged;
    QTest::newRow("a negative count") << with(TagLinkCount, QStringLiteral("-1")) << damaged;
    QTest::newRow("a number that is none") << with(Card1 + 9, QStringLiteral("abc")) << damaged;
    // Numbers that their columns cannot hold are refused, never wrapped into other numbers.
    QTest::newRow("a card number beyond 32 bits")
        << with(Card1 + 22, QStringLiteral("9223372036854775807")) << damaged;
    QTest::newRow("a box beyond 32 bits") << with(Card2 + 24, QStringLiteral("4294967298")) << damaged;
    QTest::newRow("a sort number of 1e308") << with(GroupCount + 4, QStringLiteral("1e308")) << damaged;
    // A date is a finite day of the years 100 to 9999.
    QTest::newRow("a next ask date of 1e308") << with(Card1 + 23, QStringLiteral("1e308")) << damaged;
    QTest::newRow("a next ask date of -1e308") << with(Card2 + 23, QStringLiteral("-1e308")) << damaged;
    QTest::newRow("a next ask date in the year 10000")
        << with(Card1 + 23, QStringLiteral("2958466")) << damaged;
    QTest::newRow("a next ask date before the year 100")
        << with(Card1 + 23, QStringLiteral("-657435")) << damaged;
    QTest::newRow("an answer dated 1e308") << with(HistoryCount + 3, QStringLiteral("1e308")) << damaged;
    QTest::newRow("data after the history")
        << fileBytes(v207, ok + QStringList{QStringLiteral("more")}) << damaged;
    QTest::newRow("media name climbing out") << with(Card1 + 6, QStringLiteral("../../escape.png")) << media;
    QTest::newRow("media name with a backslash")
        << with(Card2 + 13, QStringLiteral("..\\escape.mp3")) << media;
    QTest::newRow("media name with a folder") << with(Card2 + 8, QStringLiteral("/tmp/escape.mp4")) << media;
}

void TstSetFiles::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const int existing =
        AddLibrary(QStringLiteral("Kept"), appState().UserId(), QStringLiteral("Day{1}"), QString());
    Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,guid,title) VALUES(?,'AAAAAAAAAAAAAAAA','kept')"),
        {existing});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("small.qdp2"));
    writeFile(path, bytes);
    writeFile(out.filePath(QStringLiteral("small_Files/image/qnImageAAAAAAAAAAAAAAAA.png")), "picture");
    const QStringList before = databaseState();

    answer({{}, {}, {}, {}});
    SetFileImport::ReadSetFileV2(path);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::MessageBox}); // no question before the refusal
    QVERIFY2(messages().first().contains(needle), qPrintable(messages().first()));
    QCOMPARE(databaseState(), before);
}

// A file read as it goes, larger than the reader's window and with records across its edges,
// gives what the same bytes give from memory; cut anywhere, it is refused as damaged.
void TstSetFiles::readThroughWindow_data()
{
    QTest::addColumn<qint64>("cutAt"); // -1: whole
    QTest::newRow("whole") << qint64(-1);
    QTest::newRow("cut past the first window") << qint64(1500000);
    QTest::newRow("cut inside the last record") << qint64(-2);
}

void TstSetFiles::readThroughWindow()
{
    QFETCH(qint64, cutAt);
    const QStringList ok = smallFileFields();
    QStringList fields = ok.mid(0, CardCount);
    constexpr int Cards = 1500;
    fields << QString::number(Cards);
    for (int i = 0; i < Cards; ++i) {
        QStringList card = ok.mid(Card1, 25);
        card[0] = QString::number(100 + i);
        card[5] = QStringLiteral("{\\rtf1 %1 ").arg(i) + QString(700 + (i * 37) % 1400, QLatin1Char('x')) +
                  QLatin1Char('}');
        fields << card;
    }
    fields << ok.mid(ParentCount);
    QByteArray bytes = fileBytes(SetFileV2::Header207, fields);
    QVERIFY(bytes.size() > 2 * 1024 * 1024);
    if (cutAt != -1)
        bytes.truncate(cutAt == -2 ? bytes.size() - 1 : cutAt);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("large.qdp2"));
    writeFile(path, bytes);

    const auto fromFile = [&] {
        return RecordReader::parseFile(path, [](RecordReader &in) { return SetFileV2::parse(in); });
    };
    if (cutAt != -1) {
        QVERIFY_THROWS_EXCEPTION(SetFileError, fromFile());
        QVERIFY_THROWS_EXCEPTION(SetFileError, SetFileV2::parse(bytes));
        return;
    }
    const SetFileV2 read = fromFile();
    const SetFileV2 held = SetFileV2::parse(bytes);
    QCOMPARE(read.cards.size(), Cards);
    for (int i = 0; i < Cards; ++i) {
        QCOMPARE(read.cards.at(i).id, held.cards.at(i).id);
        QCOMPARE(read.cards.at(i).qnrtext, held.cards.at(i).qnrtext);
        QCOMPARE(read.cards.at(i).nextaskdate, held.cards.at(i).nextaskdate);
    }
    QCOMPARE(read.history.size(), 1);
    QCOMPARE(read.history.first().guid, held.history.first().guid);
}

// A failure while storing (a media file that cannot be staged, or a row the database refuses
// after the media were copied) undoes the whole import: no set, card, link or answer stays, and
// the files copied before it are removed.
void TstSetFiles::failedStoreLeavesNothing_data()
{
    QTest::addColumn<bool>("intoOpenSet");
    QTest::addColumn<bool>("mediaFails");
    QTest::newRow("into the open set, media") << true << true;
    QTest::newRow("into the open set, rows") << true << false;
    QTest::newRow("into a new set, rows") << false << false;
}

void TstSetFiles::failedStoreLeavesNothing()
{
    QFETCH(bool, intoOpenSet);
    QFETCH(bool, mediaFails);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const int open =
        AddLibrary(QStringLiteral("Open"), appState().UserId(), QStringLiteral("Day{1}"), QString());
    MediaStore::makeSetFolders(open);
    if (intoOpenSet)
        appState().SetLibraryId(open);
    // A file where the set's folder would be: nothing can be staged.
    if (mediaFails) {
        QVERIFY(QDir(MediaStore::setFolder(open)).removeRecursively());
        writeFile(MediaStore::setFolder(open).chopped(1), "in the way");
    } else
        Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON flashcardhistory "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    QStringList fields = smallFileFields();
    fields[Card2 + 8] = QStringLiteral("QnVideoBBBBBBBBBBBBBBBB.mp4");
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("small.qdp2"));
    writeFile(path, fileBytes(SetFileV2::Header207, fields));
    writeFile(out.filePath(QStringLiteral("small_Files/image/qnImageAAAAAAAAAAAAAAAA.png")), "picture");
    writeFile(out.filePath(QStringLiteral("small_Files/video/QnVideoBBBBBBBBBBBBBBBB.mp4")), "video");
    const QStringList before = databaseState();

    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}}, {7, 7, 1}, {}});
    SetFileImport::ReadSetFileV2(path);
    QCOMPARE(messages().last(), QStringLiteral("setfileimportfailed"));
    QCOMPARE(databaseState(), before);
    if (!mediaFails)
        Database::exec(QStringLiteral("DROP TRIGGER refuse"));
}

// An import killed at any moment: its copies wait in a staging folder that the next start moves
// into the store when the import's rows were committed and removes when they were not; a set
// folder without a set row (the set of an import killed before its commit) is removed, so the
// next set to take that id starts empty.
void TstSetFiles::killedImportIsSettled()
{
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const int set =
        AddLibrary(QStringLiteral("Open"), appState().UserId(), QStringLiteral("Day{1}"), QString());
    MediaStore::makeSetFolders(set);
    QTemporaryDir source;
    const QString picture = source.filePath(QStringLiteral("p.png"));
    writeFile(picture, "picture");
    const auto marks = [] {
        return Database::scalar(
                   QStringLiteral("SELECT count(*) FROM datavalues WHERE dataname LIKE 'mediastaging%'"))
            .toInt();
    };

    // Killed before the commit: the staged copy goes, the store stays as it was.
    {
        MediaCopy copy(set);
        QCOMPARE(copy.copy(picture, MediaStore::Image, QStringLiteral("a.png")), QStringLiteral("a.png"));
        const QStringList staged = MediaStaging::folders(set);
        QCOMPARE(staged.size(), 1);
        QVERIFY(QFile::exists(staged.first() + QStringLiteral("image/a.png")));
        QVERIFY(!QFile::exists(MediaStore::filePath(set, MediaStore::Image, QStringLiteral("a.png"))));
        // An import still going keeps its folder, whatever else settles the set meanwhile.
        MediaStaging::settle(set);
        QCOMPARE(MediaStaging::folders(set), staged);
    }
    MediaStore::tidy();
    QVERIFY(MediaStaging::folders(set).isEmpty());
    QVERIFY(!QFile::exists(MediaStore::filePath(set, MediaStore::Image, QStringLiteral("a.png"))));

    // Killed after the commit, before the copies were moved: the start moves them. A second
    // import meanwhile, killed before its commit, takes nothing of the first's.
    {
        MediaCopy copy(set);
        copy.copy(picture, MediaStore::Image, QStringLiteral("b.png"));
        Database::transact([&] { copy.commit(); });
        MediaCopy other(set);
        other.copy(picture, MediaStore::Image, QStringLiteral("d.png"));
        QCOMPARE(MediaStaging::folders(set).size(), 2);
    }
    MediaStore::tidy();
    QVERIFY(MediaStaging::folders(set).isEmpty());
    QCOMPARE(readAll(MediaStore::filePath(set, MediaStore::Image, QStringLiteral("b.png"))),
             QByteArray("picture"));
    QVERIFY(!QFile::exists(MediaStore::filePath(set, MediaStore::Image, QStringLiteral("d.png"))));
    QCOMPARE(marks(), 0);

    // A commit that was rolled back leaves no mark: its copies go.
    {
        MediaCopy copy(set);
        copy.copy(picture, MediaStore::Image, QStringLiteral("c.png"));
        try {
            Database::transact([&] {
                copy.commit();
                throw DbError("refused");
            });
        } catch (const DbError &) {
        }
    }
    MediaStore::tidy();
    QVERIFY(!QFile::exists(MediaStore::filePath(set, MediaStore::Image, QStringLiteral("c.png"))));
    QCOMPARE(marks(), 0);

    // A folder whose set has no row goes; the sets that are there keep theirs.
    const QString orphan = MediaStore::setFolder(set + 5);
    writeFile(orphan + QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png"), "left over");
    MediaStore::tidy();
    QVERIFY(!QFileInfo::exists(orphan));
    QVERIFY(QFile::exists(MediaStore::filePath(set, MediaStore::Image, QStringLiteral("b.png"))));

    // The hidden file of a copy killed where the disk has no unnamed files goes; one that a copy
    // still going holds stays, as do files of the user's spelled alike.
    const QString images = MediaStore::folderPath(set, MediaStore::Image);
    const QString killed =
        images + QLatin1String(WholeFile::HiddenPrefix) + QStringLiteral("k1lledk1lledk-qnImage.png");
    const QString held =
        images + QLatin1String(WholeFile::HiddenPrefix) + QStringLiteral("0000000h0ld01-qnImage.png");
    writeFile(killed, "half a picture");
    writeFile(held, "a picture being copied");
    const QStringList mine{".Writing-mine.png", ".writing-mine.png", ".writing-k1-qnImage.png"};
    for (const QString &name : mine)
        writeFile(images + name, "the user's");
    QFile holder(held);
    QVERIFY(holder.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    MediaStore::tidy();
    QVERIFY(!QFile::exists(killed));
    QVERIFY(QFile::exists(held));
    for (const QString &name : mine)
        QVERIFY2(QFile::exists(images + name), qPrintable(name));
}

// A set's folder may be a link to a folder of the user's, where a folder named "importing" (the
// earlier version's staging folder) or one spelled like the program's own staging folders can be
// the user's. The start and the next import settle only what the program can tell is its own: an
// earlier version's folder whose token its commit stored moves into the store as that version's
// would have; any other such folder stays as it is, with all it holds. A link is never followed.
void TstSetFiles::startLeavesWhatLinksLeadTo_data()
{
    QTest::addColumn<QString>("linked"); // where the link to the user's folder stands
    QTest::addColumn<QString>("token");  // the token file the folder holds ("" for none)
    QTest::addColumn<QString>("stored"); // the earlier version's mark in the database
    QTest::addColumn<bool>("byImport");  // settled by an import's start rather than the program's
    QTest::addColumn<bool>("moved");     // the earlier version's files go into the store
    const QString t = QStringLiteral("TTTTTTTTTTTTTTTT");
    QTest::newRow("a set folder without a row") << "(70)" << t << t << false << false;
    QTest::newRow("a link named like the earlier staging folder")
        << "(1)/importing" << t << t << false << false;
    QTest::newRow("a link of a staging folder's form") << "(1)/.importing-AbC123" << t << t << false << false;
    QTest::newRow("the user's own importing folder") << "(1)/" << QString() << QString() << false << false;
    QTest::newRow("the user's own, at an import") << "(1)/" << QString() << QString() << true << false;
    QTest::newRow("earlier version, never committed") << "(1)/" << t << QString() << false << false;
    QTest::newRow("earlier version, another import's token")
        << "(1)/" << t << "UUUUUUUUUUUUUUUU" << true << false;
    QTest::newRow("earlier version, committed") << "(1)/" << t << t << false << true;
    QTest::newRow("earlier version, committed, at an import") << "(1)/" << t << t << true << true;
}

void TstSetFiles::startLeavesWhatLinksLeadTo()
{
    QFETCH(QString, linked);
    QFETCH(QString, token);
    QFETCH(QString, stored);
    QFETCH(bool, byImport);
    QFETCH(bool, moved);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const int set =
        AddLibrary(QStringLiteral("Open"), appState().UserId(), QStringLiteral("Day{1}"), QString());
    QCOMPARE(set, 1);
    QTemporaryDir users;
    // "(1)/": the set's whole folder leads to the user's, which holds a folder "importing".
    const QString root =
        linked == QLatin1String("(1)/") ? users.filePath(QStringLiteral("importing")) : users.path();
    const QMap<QString, QByteArray> theirs = {
        {QStringLiteral("photo.jpg"), "the user's"},
        {QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png"), "the user's too"}};
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        writeFile(root + QLatin1Char('/') + it.key(), it.value());
    if (!token.isEmpty())
        writeFile(root + QStringLiteral("/token"), token.toLatin1());
    const QString link = QDir::cleanPath(appState().DataFolder + QStringLiteral("data/") + linked);
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    QVERIFY(QFile::link(users.path(), link));
    MediaStore::makeSetFolders(set);
    if (!stored.isEmpty())
        Database::exec(QStringLiteral("INSERT INTO datavalues(dataname,datavalue) VALUES(?,?)"),
                       {MediaStaging::olderMarker(set), stored});

    if (byImport)
        MediaCopy copy(set);
    else
        MediaStore::tidy();

    // What the earlier version staged goes into the store, and its token with it; nothing else
    // there is the program's.
    const QString picture = QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png");
    const QString inStore = MediaStore::setFolder(set) + picture;
    QCOMPARE(QFileInfo(link).isSymLink(), linked != QLatin1String("(70)"));
    QCOMPARE(readAll(inStore), moved ? theirs.value(picture) : QByteArray());
    QCOMPARE(QFile::exists(root + QLatin1Char('/') + picture), !moved);
    QCOMPARE(readAll(root + QStringLiteral("/photo.jpg")), theirs.value(QStringLiteral("photo.jpg")));
    QCOMPARE(readAll(root + QStringLiteral("/token")), moved ? QByteArray() : token.toLatin1());
}

// A folder goes as a staging folder only with the whole form of the program's: its name, its lock
// file and its token (or nothing but the lock file, made just before a kill).
void TstSetFiles::stagingLookAlikesStay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("goes");
    const QString token = QStringLiteral("token");
    QTest::newRow("the program's, never committed")
        << ".importing-AbC123" << QStringList{".lock", token} << true;
    QTest::newRow("killed before its token") << ".importing-AbC123" << QStringList{".lock"} << true;
    QTest::newRow("a lock but no token") << ".importing-AbC123" << QStringList{".lock", "photo.jpg"} << false;
    QTest::newRow("no lock") << ".importing-AbC123" << QStringList{token, "photo.jpg"} << false;
    QTest::newRow("a name too short") << ".importing-AbC12" << QStringList{".lock", token} << false;
    QTest::newRow("other capitals") << ".Importing-AbC123" << QStringList{".lock", token} << false;
}

void TstSetFiles::stagingLookAlikesStay()
{
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    QFETCH(bool, goes);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const int set =
        AddLibrary(QStringLiteral("Open"), appState().UserId(), QStringLiteral("Day{1}"), QString());
    const QString folder = MediaStore::setFolder(set) + name + QLatin1Char('/');
    for (const QString &entry : entries)
        writeFile(folder + entry, entry == QLatin1String("token") ? "TTTTTTTTTTTTTTTT" : QByteArray());

    MediaStore::tidy();
    QCOMPARE(QFileInfo::exists(folder), !goes);
    if (!goes) {
        for (const QString &entry : entries)
            QVERIFY2(QFileInfo::exists(folder + entry), qPrintable(entry));
    }
}

// A new set that gets the id of a set an earlier import never finished starts with an empty
// media store: the card's picture keeps its own name, no "_2" variant.
void TstSetFiles::newSetStartsEmpty()
{
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const int open =
        AddLibrary(QStringLiteral("Open"), appState().UserId(), QStringLiteral("Day{1}"), QString());
    const int next = open + 1;
    writeFile(MediaStore::setFolder(next) + QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png"), "left over");

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("small.qdp2"));
    writeFile(path, fileBytes(SetFileV2::Header207, smallFileFields()));
    writeFile(out.filePath(QStringLiteral("small_Files/image/qnImageAAAAAAAAAAAAAAAA.png")), "picture");
    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}}, {7, 7, 1}, {}});
    SetFileImport::ReadSetFileV2(path);
    QCOMPARE(setNamed(QStringLiteral("New")), next);
    QCOMPARE(Database::scalar(
                 QStringLiteral("SELECT qnImage FROM flashcard WHERE libraryid=? AND qnImage<>''"), {next})
                 .toString(),
             QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png"));
    QCOMPARE(
        readAll(MediaStore::filePath(next, MediaStore::Image, QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png"))),
        QByteArray("picture"));
    QCOMPARE(QDir(MediaStore::folderPath(next, MediaStore::Image)).entryList(QDir::Files).size(), 1);
    QVERIFY(MediaStaging::folders(next).isEmpty());
}

// A set's media folder from a download or an unpacked archive may hold links: a link to a private
// file would carry it into the store and every later export, one to a device would never end. Such
// an entry is left out, the card stored without it, and the message names it.
void TstSetFiles::mediaFolderTakesPlainFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("link to a private file")
        << QStringLiteral("private") << QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png");
    QTest::newRow("link to a device")
        << QStringLiteral("device") << QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png");
    QTest::newRow("pipe") << QStringLiteral("pipe") << QStringLiteral("image/qnImageAAAAAAAAAAAAAAAA.png");
    QTest::newRow("linked folder") << QStringLiteral("folder link") << QStringLiteral("image/");
}

void TstSetFiles::mediaFolderTakesPlainFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png"));
    writeFile(secret, "secret");
    QVERIFY(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString path = out.filePath(QStringLiteral("small.qdp2"));
    writeFile(path, fileBytes(SetFileV2::Header207, smallFileFields()));
    QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("small_Files"))));
    const QString image = out.filePath(QStringLiteral("small_Files/image"));
    if (kind == QLatin1String("folder link")) {
        QVERIFY(QFile::link(elsewhere.path(), image));
    } else {
        QVERIFY(QDir().mkpath(image));
        const QString entry = image + QStringLiteral("/qnImageAAAAAAAAAAAAAAAA.png");
        QVERIFY(kind == QLatin1String("private") ? QFile::link(secret, entry)
                                                 : makeNonPlainFile(kind, entry));
    }

    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}}, {7, 7, 1}, {}});
    SetFileImport::ReadSetFileV2(path);
    const int set = setNamed(QStringLiteral("New"));
    QVERIFY(set > 0);
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set}).toInt(),
        2);
    // The card still names its picture, which did not come along.
    QCOMPARE(Database::scalar(
                 QStringLiteral("SELECT qnImage FROM flashcard WHERE libraryid=? AND qnImage<>''"), {set})
                 .toString(),
             QStringLiteral("qnImageAAAAAAAAAAAAAAAA.png"));
    QVERIFY(QDir(MediaStore::folderPath(set, MediaStore::Image)).entryList(QDir::Files).isEmpty());
    const QString message = messages().last();
    QVERIFY2(message.startsWith(GetLangText(QStringLiteral("medialeftout"))), qPrintable(message));
    QVERIFY2(message.contains(named), qPrintable(message));
}

// An import onto a full disk stores nothing and says why, in the interface language: the disk
// has no room for the database, or for a media file; never SQLite's own words.
void TstSetFiles::importOnFullDisk_data()
{
    QTest::addColumn<bool>("media");
    QTest::newRow("database") << false;
    QTest::newRow("media file") << true;
}

void TstSetFiles::importOnFullDisk()
{
    QFETCH(bool, media);
    SKIP_WITHOUT_SMALL_DISK();
    TestDataFolder data;
    Database::CloseDB(true);
    SmallDisk::Mount disk(data.path(), 4 << 20);
    QVERIFY(disk.isMounted());
    QCOMPARE(Database::OpenDB(), 0);
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("small.qdp2"));
    writeFile(path, fileBytes(SetFileV2::Header207, smallFileFields()));
    if (media)
        writeFile(out.filePath(QStringLiteral("small_Files/image/qnImageAAAAAAAAAAAAAAAA.png")),
                  SmallDisk::unevenBytes(64 * 1024));
    // Room for the database's own pages, not for the import.
    QVERIFY(disk.leaveRoom(media ? 32 * 1024 : 0));
    const QStringList before = databaseState();

    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}}, {7, 7, 1}, {}});
    SetFileImport::ReadSetFileV2(path);
    const QString message = messages().last();
    QVERIFY2(message.startsWith(GetLangText(QStringLiteral("setfileimportfailed")) + QLatin1Char('\n')),
             qPrintable(message));
    const QString noRoom = GetLangText(QStringLiteral("writenospace"));
    QVERIFY2(message.contains(noRoom.left(noRoom.indexOf(QLatin1String("%1")))), qPrintable(message));
    if (!media)
        QCOMPARE(message, GetLangText(QStringLiteral("setfileimportfailed")) + QLatin1Char('\n') +
                              WriteFailureText(Database::path(), ENOSPC));
    QVERIFY2(!message.contains(QLatin1String("[")), qPrintable(message));
    QCOMPARE(setNamed(QStringLiteral("New")), 0);
    QCOMPARE(databaseState(), before);
}

// A set file this user may not read is said to be so, not to be damaged.
void TstSetFiles::unreadableFileIsNotDamaged()
{
    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("small.qdp2"));
    writeFile(path, fileBytes(SetFileV2::Header207, smallFileFields()));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission");
    answer({});
    SetFileImport::ReadSetFileV2(path);
    QCOMPARE(
        messages(),
        QStringList{
            GetLangText(QStringLiteral("setfilenoread")).replace(QLatin1String("%1"), isolatePath(path))});
}

// Exporting again over an earlier file replaces the file and, in its media folder, the files of
// the same names; a file the user put into the folder stays, and nothing of the work is left. A
// failed export leaves the earlier file and folder as they were. A name chosen without the
// extension gets it.
void TstSetFiles::exportOverOldFile()
{
    TestDataFolder data;
    const Fixture fx = makeFixtureSet();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("verbs.qdp2"));
    const QString media = out.filePath(QStringLiteral("verbs_Files"));
    int id = fx.setId;

    answer({out.filePath(QStringLiteral("verbs")), {}, {}, {}});
    SetFileExport::ExportSetFile(id, true, true);
    QCOMPARE(messages(), QStringList{QStringLiteral("??")});
    const QByteArray first = readAll(file);
    QCOMPARE(SetFileV2::parse(first).cards.size(), 5);
    const QStringList firstMedia =
        QDir(media).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList besides{QStringLiteral("verbs.qdp2"), QStringLiteral("verbs_Files")};

    // A file the user put into the folder survives the new export.
    writeFile(media + QStringLiteral("/image/stray.png"), "the user's");
    Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,flashcardnumber,guid,title) VALUES(?,6,?,'six')"),
        {fx.setId, NewGuid()});
    answer({file, {}, {}, {}});
    SetFileExport::ExportSetFile(id, true, true);
    QCOMPARE(messages(), QStringList{QStringLiteral("??")});
    const QByteArray second = readAll(file);
    QCOMPARE(SetFileV2::parse(second).cards.size(), 6);
    QCOMPARE(QDir(media).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), firstMedia);
    QCOMPARE(readAll(media + QStringLiteral("/image/stray.png")), QByteArray("the user's"));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), besides);

    // A copy that fails (here the user's picture is a folder) fails the export, saying which file
    // failed; the earlier file and folder stay whole and nothing of the work is left beside them.
    const QString picture = UserStore::picturePath(appState().UserId());
    QFile::remove(picture);
    QVERIFY(QDir().mkpath(picture + QStringLiteral("/in the way")));
    answer({file, {}, {}, {}});
    SetFileExport::ExportSetFile(id, true, true);
    QCOMPARE(messages(), QStringList{QStringLiteral("Error!\n") + WriteFailureText(picture, EISDIR)});
    QCOMPARE(readAll(file), second);
    QCOMPARE(QDir(media).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), firstMedia);
    QCOMPARE(readAll(media + QStringLiteral("/image/stray.png")), QByteArray("the user's"));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), besides);
    QDir(picture).removeRecursively();

    // A set that is gone: "Error!" before any dialog.
    int gone = 999;
    answer({});
    SetFileExport::ExportSetFile(gone, true, true);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::MessageBox});
    QCOMPARE(messages(), QStringList{QStringLiteral("Error!")});
}

// Cancel pressed while the media are copied stops the export there, set file or backup, also
// inside one large file: the earlier export stays whole and nothing of the work is left.
void TstSetFiles::cancelDuringMediaCopy()
{
    TestDataFolder data;
    const Fixture fx = makeFixtureSet();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("verbs.qdp2"));
    const QString backup = out.filePath(QStringLiteral("verbs.qdt2"));
    QVERIFY(SetFileExport::write(fx.setId, file, true, true));
    QVERIFY(BackupFileExport::write(fx.setId, backup, true, true));
    const QMap<QString, QByteArray> before = SmallDisk::tree(out.path());
    QVERIFY(before.size() > 4); // the media of both

    Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,flashcardnumber,guid,title) VALUES(?,6,?,'six')"),
        {fx.setId, NewGuid()});
    {
        FrmProgress progress;
        progress.show();
        FrmProgress::ProgressCancelled = true;
        QVERIFY(!SetFileExport::write(fx.setId, file, true, true, &progress));
        QVERIFY(!BackupFileExport::write(fx.setId, backup, true, true, &progress));
        FrmProgress::ProgressCancelled = false;
        QCOMPARE(SmallDisk::tree(out.path()), before);
    }

    // Pressed while one large picture is copied, it stops the export inside that file, not at its
    // end, the bar having moved within it: as soon as the bar moves while the media are copied
    // (a folder of theirs stands in their private folder, which stands from before the set file is
    // written).
    const QString images = MediaStore::folderPath(fx.setId, MediaStore::Image);
    QVERIFY(QDir().mkpath(images));
    writeFile(images + QStringLiteral("/large.png"), QByteArray(24 << 20, 'p'));
    struct PressCancel : QObject
    {
        FrmProgress *progress = nullptr;
        QString out;
        int at = -1;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::Resize || at >= 0 || progress->PValue() <= 0)
                return false;
            QDirIterator it(out, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                if (QFileInfo(it.next()).dir().dirName().startsWith(QLatin1String(".exporting-"))) {
                    at = progress->PValue();
                    FrmProgress::ProgressCancelled = true;
                    break;
                }
            }
            return false;
        }
    };
    for (const bool isBackup : {false, true}) {
        FrmProgress progress;
        progress.show();
        PressCancel press;
        press.progress = &progress;
        press.out = out.path();
        progress.Shape2->installEventFilter(&press);
        FrmProgress::ProgressCancelled = false;
        QVERIFY(isBackup ? !BackupFileExport::write(fx.setId, backup, true, true, &progress)
                         : !SetFileExport::write(fx.setId, file, true, true, &progress));
        FrmProgress::ProgressCancelled = false;
        progress.Shape2->removeEventFilter(&press);
        QVERIFY2(press.at > 0 && press.at < 50, qPrintable(QString::number(press.at)));
        QCOMPARE(progress.PValue(), press.at);
    }
    QCOMPARE(SmallDisk::tree(out.path()), before);
}

// With a link at the file's name, the media folder goes beside the file written, where an import
// of that file looks for it; nothing is made beside the link.
void TstSetFiles::mediaBesideLinkedFile()
{
    TestDataFolder data;
    const Fixture fx = makeFixtureSet();
    QTemporaryDir out;
    QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("real"))));
    const QString real = out.filePath(QStringLiteral("real/verbs.qdp2"));
    writeFile(real, "earlier");
    const QString link = out.filePath(QStringLiteral("lesson.qdp2"));
    QVERIFY(QFile::link(real, link));
    QVERIFY(SetFileExport::write(fx.setId, link, true, true));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("lesson.qdp2"), QStringLiteral("real")}));
    QCOMPARE(QDir(out.filePath(QStringLiteral("real")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("verbs.qdp2"), QStringLiteral("verbs_Files")}));
    QVERIFY(!QDir(out.filePath(QStringLiteral("real/verbs_Files"))).isEmpty());
}

// The set file and the backup (with its media folder and History.dat) on a disk that fills at any
// point of their files, over an earlier export: either every new file stands whole and the export
// says it is done, or the earlier file and folder stand byte for byte, nothing of the work is
// left, and the message says that the disk is full and names the file. Never a success with a
// cut or empty file.
void TstSetFiles::fullDisk_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<int>("point");
    for (const bool backup : {false, true}) {
        for (const auto &[name, point] : SmallDisk::points())
            QTest::addRow("%s, %s", backup ? "backup" : "set file", name) << backup << int(point);
    }
}

void TstSetFiles::fullDisk()
{
    QFETCH(bool, backup);
    QFETCH(int, point);
    SKIP_WITHOUT_SMALL_DISK();
    TestDataFolder data;
    useShippedLanguage(QStringLiteral("en"));
    const Fixture fx = makeFixtureSet();
    int id = fx.setId;
    const QString name = backup ? QStringLiteral("verbs.qdt2") : QStringLiteral("verbs.qdp2");
    // The export as the user runs it, with its media; what it says after its questions.
    const auto exportInto = [&](const QString &folder) {
        Prompt::clear();
        answer({QDir(folder).filePath(name), {}, backup ? QList<int>{6, 6} : QList<int>{}, {}});
        if (backup)
            BackupFileExport::ExportBackupFile(id);
        else
            SetFileExport::ExportSetFile(id, true, true);
        return messages().mid(backup ? 2 : 0);
    };
    const QStringList done = backup ? QStringList() : QStringList{GetLangText(QStringLiteral("%130%"))};

    QTemporaryDir dir;
    SmallDisk::Mount disk(dir.path(), 8 << 20);
    QVERIFY(disk.isMounted());
    QCOMPARE(exportInto(dir.path()), done);
    Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,flashcardnumber,guid,title) VALUES(?,6,?,'six')"),
        {fx.setId, NewGuid()});
    QTemporaryDir elsewhere;
    QCOMPARE(exportInto(elsewhere.path()), done);
    const QMap<QString, QByteArray> reference = SmallDisk::tree(elsewhere.path());
    const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
    QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point),
                                             SmallDisk::treeBytes(reference) + SmallDisk::InstallListBytes)));

    const QStringList said = exportInto(dir.path());
    const bool succeeded = said == done;
    if (point == SmallDisk::Enough)
        QVERIFY(succeeded);
    else if (point != SmallDisk::InsideLastChunk || !backup) // a backup's time varies its length
        QVERIFY2(!succeeded, qPrintable(said.join(QLatin1Char('|'))));
    const QString problem =
        SmallDisk::outcomeProblem(succeeded, !backup, before, reference, SmallDisk::tree(dir.path()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (succeeded)
        return;
    QCOMPARE(said.size(), 1);
    const QString full = GetLangText(QStringLiteral("writenospace"));
    const QString head =
        backup ? GetLangText(QStringLiteral("backupexportfailed")) : QStringLiteral("Error!");
    QVERIFY2(said.first().startsWith(head + QLatin1Char('\n') + full.section(QStringLiteral("%1"), 0, 0)),
             qPrintable(said.first()));
    // The file is named in full, kept left to right.
    QString named = said.first().mid(head.size() + 1 + full.indexOf(QStringLiteral("%1")));
    named.remove(QChar(0x2060)).remove(QChar(0x2066)).remove(QChar(0x2069));
    QVERIFY2(named.startsWith(dir.path() + QStringLiteral("/verbs")), qPrintable(named));
}

// The file as written, field by field: the header, the eight set values, the cards in number
// order, no parent links, the groups by descending sort number (a top-level group with an empty
// parent), the links, the tags and the history; without the user's progress every card leaves
// as a new card and the history is its count alone.
void TstSetFiles::exportLayout_data()
{
    QTest::addColumn<bool>("progress");
    QTest::newRow("with progress") << true;
    QTest::newRow("without progress") << false;
}

void TstSetFiles::exportLayout()
{
    QFETCH(bool, progress);
    TestDataFolder data;
    const auto [set, c1, c2, top, child, tag] = makeTinySet(1, 2, 1);
    Database::exec(QStringLiteral("UPDATE libraries SET icon=?, FlashCardPositionPercentH=40, "
                                  "FlashCardPositionPercentv=60, FlashCardPosition=2, method='m' WHERE id=?"),
                   {QByteArray("\x00\x0a\xff", 3), set});
    const QString ga(16, QLatin1Char('A')), gb(16, QLatin1Char('B'));

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("tiny.qdp2"));
    QVERIFY(SetFileExport::write(set, path, progress, progress));
    QVERIFY(readAll(path).startsWith("QDP2 File ver 2.07"));
    const QStringList fields = recordsOf(path, 18);

    const auto n = [](qint64 v) { return QString::number(v); };
    QStringList expected{QStringLiteral("Tiny"), QStringLiteral("Day{1,2}"), QStringLiteral("000AFF"),
                         QStringLiteral("d"),    QStringLiteral("40"),       QStringLiteral("60"),
                         QStringLiteral("2"),    QStringLiteral("m"),        QStringLiteral("2")};
    for (const auto &[id, guid, number, next, box] :
         {std::tuple{c1, ga, 1, QStringLiteral("46366.4297453704"), 1},
          std::tuple{c2, gb, 2, QStringLiteral("46000.5"), 3}}) {
        expected << n(id) << QStringLiteral("-30") << QStringLiteral("70") << QStringLiteral("t")
                 << QStringLiteral("a") << QStringLiteral("{\\rtf1 a}") << QStringLiteral("i.png")
                 << QStringLiteral("s.mp3") << QStringLiteral("v.mp4") << QStringLiteral("5")
                 << QStringLiteral("b") << QStringLiteral("File") << QString() << QString() << QString()
                 << QStringLiteral("1") << QStringLiteral("x") << QStringLiteral("4") << QStringLiteral("3")
                 << QStringLiteral("Day{1}") << QStringLiteral("d") << guid << n(number)
                 << (progress ? next : QStringLiteral("36892")) << (progress ? n(box) : QStringLiteral("0"));
    }
    expected << QStringLiteral("0"); // parent links
    expected << QStringLiteral("2") << n(child) << QStringLiteral("child") << n(top) << QStringLiteral("2")
             << n(top) << QStringLiteral("top") << QString() << QStringLiteral("1"); // groups
    expected << QStringLiteral("1") << n(child) << n(c1);                            // group links
    expected << QStringLiteral("1") << n(tag) << QStringLiteral("easy");             // tags
    expected << QStringLiteral("1") << n(tag) << n(c2);                              // tag links
    if (progress)
        expected << QStringLiteral("1") << n(c1) << QStringLiteral("2") << QStringLiteral("46366.4297453704")
                 << QStringLiteral("1") << ga;
    else
        expected << QStringLiteral("0");
    QCOMPARE(fields, expected);
}

// A 2.00 file: 23 fields a card, every card new, parent links kept, and nothing read after them.
void TstSetFiles::version200()
{
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    const QStringList ok = smallFileFields();
    QStringList fields = ok.mid(0, Card1);
    fields += ok.mid(Card1, 23);
    fields += ok.mid(Card2, 23);
    fields += QStringList{QStringLiteral("1"), QStringLiteral("BBBBBBBBBBBBBBBB"),
                          QStringLiteral("AAAAAAAAAAAAAAAA"), QStringLiteral("whatever"),
                          QStringLiteral("follows")};
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("old.qdp2"));
    writeFile(path, fileBytes(SetFileV2::Header200, fields));

    answer({{}, QVariantMap{}, {}, {}});
    SetFileImport::ReadSetFileV2(path);
    QVERIFY(messages().isEmpty());
    const int set = setNamed(QStringLiteral("old")); // the file's name, not the set name it holds
    QVERIFY(set > 0);
    const QMap<QString, QStringList> s = snapshot(set);
    QCOMPARE(s.value(QStringLiteral("progress")),
             (QStringList{QStringLiteral("1|0|0.0000000000"), QStringLiteral("2|0|0.0000000000")}));
    QVERIFY(s.value(QStringLiteral("groups")).isEmpty());
    QVERIFY(s.value(QStringLiteral("tags")).isEmpty());
    QVERIFY(s.value(QStringLiteral("history")).isEmpty());
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT flashcardguid||'>'||parentflashcardguid FROM parentflashcard "
                                        "WHERE libraryid=?"),
                         {set})
            .toString(),
        QStringLiteral("BBBBBBBBBBBBBBBB>AAAAAAAAAAAAAAAA"));
}

// The import writes its texts itself: they are stored byte for byte as a bound write of the
// same text stores them, in any script, outside the basic plane, and for a title cut inside
// such a character. Both cards share the detail, which the reader holds once.
void TstSetFiles::storedTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("word") << QStringLiteral("a b");
    QTest::newRow("Persian") << QStringLiteral("\u0633\u0644\u0627\u0645")
                             << QStringLiteral("\u06A9\u062A\u0627\u0628 \u062E\u0648\u0628");
    QTest::newRow("outside the basic plane")
        << QStringLiteral("smile \U0001F600") << QStringLiteral("\U0001D11E clef \U0001F600");
    QTest::newRow("title cut in a pair")
        << QString(99, QLatin1Char('a')) + QStringLiteral("\U0001F600") << QStringLiteral("x");
    QTest::newRow("empty") << QString() << QString();
}

void TstSetFiles::storedTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    TestDataFolder data;
    appState().SetUserId(AddUser(QStringLiteral("Sara")));
    QStringList fields = smallFileFields();
    fields[Card1 + 3] = title;
    fields[Card1 + 4] = text;
    fields[Card1 + 10] = text;
    fields[Card1 + 20] = text;
    fields[Card2 + 20] = text;
    const SetFileV2 content = SetFileV2::parse(fileBytes(SetFileV2::Header207, fields));
    ImportTarget target;
    target.stop = false;
    target.newSet = true;
    target.NewSetName = QStringLiteral("Texts");
    QCOMPARE(SetFileImport::store(content, target, MediaFolder(QString())), 2);

    Database::exec(
        QStringLiteral("CREATE TEMP TABLE expected(title TEXT, qntext TEXT, anstext TEXT, detail TEXT)"));
    Database::exec(QStringLiteral("INSERT INTO expected VALUES(?,?,?,?)"),
                   {title.left(FlashCardRecord::MaxTitle), text, text, text});
    const auto hexes = [](const QString &sql, const QVariantList &params) {
        QSqlQuery q = Database::query(sql, params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                       q.value(2).toString() + QLatin1Char('|') + q.value(3).toString();
        return out;
    };
    const QStringList expected =
        hexes(QStringLiteral("SELECT hex(title), hex(qntext), hex(anstext), hex(detail) FROM expected"), {});
    QCOMPARE(hexes(QStringLiteral("SELECT hex(title), hex(qntext), hex(anstext), hex(detail) FROM flashcard "
                                  "WHERE libraryid=? AND guid='AAAAAAAAAAAAAAAA'"),
                   {target.TargetSetId}),
             expected);
    QCOMPARE(Database::scalar(QStringLiteral("SELECT hex(detail) FROM flashcard "
                                             "WHERE libraryid=? AND guid='BBBBBBBBBBBBBBBB'"),
                              {target.TargetSetId})
                 .toString(),
             expected.first().section(QLatin1Char('|'), 3));
    QCOMPARE(Database::scalar(QStringLiteral("SELECT typeof(qntext) FROM flashcard WHERE libraryid=? AND "
                                             "guid='AAAAAAAAAAAAAAAA'"),
                              {target.TargetSetId})
                 .toString(),
             QStringLiteral("text"));
}

void TstSetFiles::hexBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("three bytes") << QByteArray("\x00\x0a\xff", 3) << "000AFF";
    QTest::newRow("none") << QByteArray() << "";
}

void TstSetFiles::hexBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(BytesToHex(bytes), hex);
    QByteArray back("junk");
    HexToBytes(hex.toLower(), back);
    QCOMPARE(back, bytes);
}

QTEST_MAIN(TstSetFiles)
#include "tst_setfiles.moc"
