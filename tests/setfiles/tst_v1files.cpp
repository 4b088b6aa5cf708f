#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_setfiles.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/delaywords.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "library/frmlibraryname.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"
#include "setfiles/backupfilev1import.h"
#include "setfiles/frmoldver.h"
#include "setfiles/mediafolder.h"
#include "setfiles/setfilev1import.h"
#include "setfiles/v1cards.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace SetFileTest;

namespace {

// The fields of a version-1 set file: the count, then title, side A and side B of each card.
QByteArray qdpBytes(const QList<QStringList> &cards)
{
    QStringList fields{QString::number(cards.size())};
    for (const QStringList &c : cards)
        fields += c;
    return fileBytes(SetFileV1Import::Header, fields);
}

// log.bin: the count, then card, marker, file and type of each entry.
QByteArray mapBytes(const QList<QStringList> &entries)
{
    QStringList fields{QString::number(entries.size())};
    for (const QStringList &e : entries)
        fields += e;
    return fileBytes(QByteArray(), fields);
}

// A version-1 backup: tag, day, time, set, user, count, then side A, side B, title, next ask
// date and box of each card.
QByteArray qdtBytes(const QString &set, const QString &user, const QList<QStringList> &cards)
{
    QStringList fields{
        QLatin1String(BackupFileV1Import::Tag), QStringLiteral("40000"), QStringLiteral("0.5"), set, user,
        QString::number(cards.size())};
    for (const QStringList &c : cards)
        fields += c;
    return fileBytes(QByteArray(), fields);
}

QString rtf(const QString &body)
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 ") + body + QStringLiteral("\\par}");
}

// An RTF text of exactly n characters.
QString rtfOfLength(int n)
{
    return QStringLiteral("{\\rtf1 ") + QString(n - 8, QLatin1Char('x')) + QLatin1Char('}');
}

QVariantMap card(int setId, int number)
{
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT * FROM flashcard WHERE libraryid=? AND flashcardnumber=?"), {setId, number});
    QVariantMap out;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    }
    return out;
}

QByteArray storeFile(int setId, MediaStore::Folder folder, const QString &name)
{
    return readAll(MediaStore::filePath(setId, folder, name));
}

// Every file below a folder with its size and time of change.
QStringList tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size()) + QLatin1Char(' ') +
                   QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

// Whether the marker in the box's text is bold.
bool markerBold(const QString &storedRtf, const QString &marker)
{
    RichTextBox box;
    box.setTextRTF(storedRtf);
    box.setSelStart(int(box.Text().indexOf(marker)));
    box.setSelLength(int(marker.size()));
    return box.SelBold().value_or(false);
}

// A version-1 installation: two users and three sets, the second set with the progress of both
// users and the media of its card 7 and a long side B in card 3.
struct OldFolder
{
    QString root;
    QString pics;
};

OldFolder writeOldFolder(const QTemporaryDir &dir)
{
    OldFolder f;
    f.root = dir.filePath(QStringLiteral("qdp"));
    writeFile(f.root + QStringLiteral("/users.txt"), "2\r\n\"Sara, the first\"\r\n  Ali\r\n");
    writeFile(f.root + QStringLiteral("/libs.txt"), "3\r\nVerbs\r\n\"Nouns, irregular\",Colours\r\n");
    const auto data = [](int count) {
        QStringList fields{QString::number(count)};
        for (int i = 1; i <= count; ++i)
            fields += QStringList{QStringLiteral("  {\\rtf1 front %1}  ").arg(i),
                                  i == 3 ? rtfOfLength(3001) : QStringLiteral("{\\rtf1 back %1}").arg(i),
                                  QStringLiteral(" title %1 ").arg(i)};
        return fileBytes(QByteArray(), fields);
    };
    writeFile(f.root + QStringLiteral("/libs/Verbs/data1.txt"), data(2));
    writeFile(f.root + QStringLiteral("/libs/Nouns, irregular/data1.txt"), data(7));
    writeFile(f.root + QStringLiteral("/libs/Colours/data1.txt"), data(1));
    const auto progress = [](int dayBase, int boxBase) {
        QStringList fields{QStringLiteral("lead")};
        for (int i = 1; i <= 7; ++i)
            fields += QStringList{QString::number(dayBase + i), QString::number((boxBase + i) % 6)};
        return fileBytes(QByteArray(), fields);
    };
    writeFile(f.root + QStringLiteral("/usersdata/Ali_Nouns, irregular.txt"), progress(45000, 0));
    writeFile(f.root + QStringLiteral("/usersdata/Sara, the first_Nouns, irregular.txt"), progress(44000, 3));
    f.pics = f.root + QStringLiteral("/libs/Nouns, irregular/pics/");
    writeFile(f.pics + QStringLiteral("pic7.JPG"), "picture 7");
    writeFile(f.pics + QStringLiteral("ansrec7.mp3"), "answer 7");
    writeFile(f.pics + QStringLiteral("qnrec7.wav"), "question 7");
    writeFile(f.pics + QStringLiteral("pic2.avi"), "video 2");
    writeFile(f.pics + QStringLiteral("pic5.mov"), "video 5");
    return f;
}

int addCurrentUser()
{
    const int user = AddUser(QStringLiteral("Reza"));
    appState().SetUserId(user);
    return user;
}

} // namespace

class TstV1Files : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        coreHooks().showTestDelays = {};
        appState().OldVersionFolder.clear();
    }

    void setFileContent();
    void setFileIntoOpenSet();
    void backupContent();
    void backupDeclined();
    void longSides_data();
    void longSides();
    void refusedFiles_data();
    void refusedFiles();
    void failedStoreLeavesNothing_data();
    void failedStoreLeavesNothing();
    void markerNumbers_data();
    void markerNumbers();
    void markersInOnePass();
    void mediaNames_data();
    void mediaNames();
    void listFile_data();
    void listFile();
    void oldFolder();
    void oldFolderProgress_data();
    void oldFolderProgress();
    void oldFolderRefusals();
    void oldFolderMissingCards_data();
    void oldFolderMissingCards();
    void windowTexts_data();
    void windowTexts();
};

// A set file with its map and media comes in as a new set: the markers of side B become in-text
// markers with their clips (formatting kept, numbers beyond two digits renumbered, other marker
// texts followed by a new one), the media files named by card position land on their cards.
void TstV1Files::setFileContent()
{
    TestDataFolder data;
    QVERIFY(data.isValid());
    addCurrentUser();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("old words.qdp"));
    writeFile(path,
              qdpBytes({
                  {QStringLiteral("one\r\nsecond line"), rtf(QStringLiteral("apple")),
                   rtf(QStringLiteral("Listen {\\b <s005>} and <S012>"))},
                  {QStringLiteral("two"), QString(), rtf(QStringLiteral("big <s123> here"))},
                  {QStringLiteral("three"), rtf(QStringLiteral("a")), rtf(QStringLiteral("x [sound] yz"))},
              }));
    const QString media = out.filePath(QStringLiteral("old words_files/"));
    writeFile(media + QStringLiteral("log.bin"), mapBytes({{"1", "<s005>", "a.mp3", "4"},
                                                           {"1", "<S012>", "b.mp3", "4"},
                                                           {"1", "<s005>", "e.mp3", "3"},
                                                           {"2", "<s123>", "c.mp3", "4"},
                                                           {"2", "<s099>", "f.mp3", "4"},
                                                           {"3", "[sound]", "d.mp3", "4"}}));
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "qnrec1.mp3", "PIC1.JPG",
                             "ansrec2.wav", "pic2.jpeg", "apic3.wmv"})
        writeFile(media + QLatin1String(name), QByteArray(name));
    const QStringList files = tree(out.path());

    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("Old words")}}, {}, {}});
    SetFileV1Import::ReadSetFileV1(path);
    QCOMPARE(messages(), QStringList());
    const int set = setNamed(QStringLiteral("Old words"));
    QVERIFY(set > 0);
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT defaulttestmod || detail FROM libraries WHERE id=?"), {set})
            .toString(),
        QStringLiteral("Day{0.083,2,4,8,16}<Creator Name=Morvik>"));
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM librarysettings WHERE libraryid=?"), {set})
                 .toInt(),
             3);

    const QVariantMap c1 = card(set, 1), c2 = card(set, 2), c3 = card(set, 3);
    const QString g1 = c1.value("guid").toString(), g2 = c2.value("guid").toString(),
                  g3 = c3.value("guid").toString();
    QCOMPARE(c1.value("title").toString(), QStringLiteral("one"));
    QCOMPARE(c1.value("qntext").toString(), QStringLiteral("apple"));
    QCOMPARE(c1.value("anstext").toString(), QStringLiteral("Listen <05) and <12)"));
    QVERIFY(markerBold(c1.value("ansrtext").toString(), QStringLiteral("<05)")));
    QVERIFY(!markerBold(c1.value("ansrtext").toString(), QStringLiteral("<12)")));
    QCOMPARE(storeFile(set, MediaStore::Audio, MediaStore::markerClipName(1, g1, 5)), QByteArray("a.mp3"));
    QCOMPARE(storeFile(set, MediaStore::Audio, MediaStore::markerClipName(1, g1, 12)), QByteArray("b.mp3"));
    QCOMPARE(c1.value("qnaudio").toString(), QStringLiteral("QnAudio") + g1 + QStringLiteral(".mp3"));
    QCOMPARE(c1.value("ansimage").toString(), QStringLiteral("ansImage") + g1 + QStringLiteral(".JPG"));
    QCOMPARE(storeFile(set, MediaStore::Image, c1.value("ansimage").toString()), QByteArray("PIC1.JPG"));
    QCOMPARE(c1.value("qntype").toInt(), 1);
    QCOMPARE(c1.value("anstype").toInt(), 5);

    // <s123> would become <00): it takes the next free number instead, and its clip that number.
    QCOMPARE(c2.value("anstext").toString(), QStringLiteral("big <01) here"));
    QCOMPARE(storeFile(set, MediaStore::Audio, MediaStore::markerClipName(1, g2, 1)), QByteArray("c.mp3"));
    QCOMPARE(c2.value("qntype").toInt(), 0);
    QCOMPARE(c2.value("ansaudio").toString(), QStringLiteral("AnsAudio") + g2 + QStringLiteral(".wav"));
    QCOMPARE(c2.value("ansimage").toString(), QString()); // pic2.jpeg: no picture ending

    QCOMPARE(c3.value("anstext").toString(), QStringLiteral("x [sound] <01)yz"));
    QCOMPARE(storeFile(set, MediaStore::Audio, MediaStore::markerClipName(1, g3, 1)), QByteArray("d.mp3"));
    QCOMPARE(c3.value("qnvideo").toString(), QStringLiteral("QnVideo") + g3 + QStringLiteral(".wmv"));
    QCOMPARE(c3.value("qntype").toInt(), 3);

    const double yesterday = SerialDate::today() - 1;
    for (const QVariantMap &c : {c1, c2, c3}) {
        QCOMPARE(c.value("lastaskdate").toDouble(), yesterday);
        QCOMPARE(c.value("nextaskdate").toDouble(), yesterday);
        QCOMPARE(c.value("boxnumber").toInt(), 0);
        QCOMPARE(c.value("testmod").toString(), QStringLiteral("Day{0.083,2,4,8,16}"));
        QCOMPARE(c.value("detail").toString(), QStringLiteral("<Creator Name=Morvik>"));
    }
    QCOMPARE(missingMedia(set), QStringList());
    // The files beside the set file are only read.
    QCOMPARE(tree(out.path()), files);
}

// With a set open the cards follow its highest number, take its delay list and gather in a new
// group when asked.
void TstV1Files::setFileIntoOpenSet()
{
    TestDataFolder data;
    const int user = addCurrentUser();
    const int open = AddLibrary(QStringLiteral("Open"), user, QStringLiteral("Day{1,3}"), QString());
    Database::exec(
        QStringLiteral("INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid) VALUES(?,?,57,?)"),
        {user, open, QString(16, QLatin1Char('Q'))});
    appState().SetLibraryId(open);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("w.qdp"));
    writeFile(path, qdpBytes({{"a", rtf("1"), rtf("2")}, {"b", rtf("3"), rtf("4")}}));
    answer({{}, {}, {6}, {QStringLiteral("Old cards")}});
    SetFileV1Import::ReadSetFileV1(path);
    QCOMPARE(messages(), QStringList{GetLangText(QStringLiteral("%81%"))});
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM libraries")).toInt(), 1);
    for (int n : {58, 59})
        QCOMPARE(card(open, n).value("testmod").toString(), QStringLiteral("Day{1,3}"));
    QCOMPARE(Database::scalar(
                 QStringLiteral("SELECT count(*) FROM groupflashcard gf JOIN [group] g ON g.id=gf.groupid "
                                "WHERE g.groupname='Old cards' AND g.libraryid=?"),
                 {open})
                 .toInt(),
             2);
}

// A backup comes in after its confirmation with each card's box and next ask date, and its media.
void TstV1Files::backupContent()
{
    TestDataFolder data;
    addCurrentUser();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("old.qdt"));
    writeFile(path, qdtBytes(QStringLiteral("Verbs"), QStringLiteral("Ali"),
                             {{rtf("go"), rtf("went"), "go", "46000.5", "3"},
                              {rtf("see"), rtf("saw"), "see", "2026-03-01", "1"}}));
    const QString media = out.filePath(QStringLiteral("old_files/"));
    for (const char *name : {"qnrec1.mp3", "pic1.avi", "pic2.JPG", "apic2.png", "log.bin"})
        writeFile(media + QLatin1String(name), QByteArray(name));
    const QStringList before = tree(out.path());

    answer({{}, QVariantMap{}, {6}, {}});
    BackupFileV1Import::ReadBackupFileV1(path);
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().at(0).startsWith(GetLangText(QStringLiteral("%28%"))));
    QVERIFY(messages().at(0).contains(
        QStringLiteral("\nUser name: Ali\nFlashcard set name: Verbs\nCreate date: ")));
    const int set = setNamed(QStringLiteral("Verbs"));
    QVERIFY(set > 0);
    const QVariantMap c1 = card(set, 1), c2 = card(set, 2);
    QCOMPARE(c1.value("nextaskdate").toDouble(), 46000.5);
    QCOMPARE(c1.value("boxnumber").toInt(), 3);
    QCOMPARE(c2.value("nextaskdate").toDouble(), SerialDate::fromDate(QDate(2026, 3, 1)));
    QCOMPARE(c2.value("boxnumber").toInt(), 1);
    QCOMPARE(c1.value("lastaskdate").toDouble(), SerialDate::fromDate(QDate(2000, 1, 1)));
    QCOMPARE(c1.value("anstext").toString(), QStringLiteral("went"));
    QCOMPARE(c1.value("qnaudio").toString(),
             QStringLiteral("QnAudio") + c1.value("guid").toString() + ".mp3");
    QCOMPARE(c1.value("ansvideo").toString(),
             QStringLiteral("AnsVideo") + c1.value("guid").toString() + ".avi");
    QCOMPARE(c1.value("anstype").toInt(), 3);
    QCOMPARE(c2.value("ansimage").toString(),
             QStringLiteral("ansImage") + c2.value("guid").toString() + ".JPG");
    QCOMPARE(c2.value("anstype").toInt(), 5);
    QCOMPARE(c2.value("qnimage").toString(), QString()); // a backup carries no side-A picture
    QCOMPARE(missingMedia(set), QStringList());
    QCOMPARE(tree(out.path()), before);
}

// No to the confirmation: nothing is asked further and nothing changes.
void TstV1Files::backupDeclined()
{
    TestDataFolder data;
    addCurrentUser();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("old.qdt"));
    writeFile(path, qdtBytes("Verbs", "Ali", {{rtf("go"), rtf("went"), "go", "46000", "3"}}));
    const QStringList before = databaseState();
    answer({{}, {}, {7}, {}});
    BackupFileV1Import::ReadBackupFileV1(path);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::MessageBox});
    QCOMPARE(databaseState(), before);
}

// A side longer than 3000 characters goes into its text file and the column holds "File"; its
// plain text is that of the whole text. 3000 characters stay in the column.
void TstV1Files::longSides_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("length");
    for (const char *format : {"qdp", "qdt"}) {
        QTest::addRow("%s 3000", format) << QString::fromLatin1(format) << 3000;
        QTest::addRow("%s 3001", format) << QString::fromLatin1(format) << 3001;
    }
}

void TstV1Files::longSides()
{
    QFETCH(QString, format);
    QFETCH(int, length);
    TestDataFolder data;
    addCurrentUser();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("long.") + format);
    const QString text = rtfOfLength(length);
    if (format == QLatin1String("qdp"))
        writeFile(path, qdpBytes({{"t", text, text}}));
    else
        writeFile(path, qdtBytes("Long", "Ali", {{text, text, "t", "46000", "0"}}));
    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("Long")}}, {6}, {}});
    if (format == QLatin1String("qdp"))
        SetFileV1Import::ReadSetFileV1(path);
    else
        BackupFileV1Import::ReadBackupFileV1(path);
    const int set = setNamed(QStringLiteral("Long"));
    const QVariantMap c = card(set, 1);
    const bool inFile = length > MediaStore::MaxColumnRtf;
    const QString plain(length - 8, QLatin1Char('x'));
    for (int side : {0, 1}) {
        const QString prefix = side == 0 ? QStringLiteral("qn") : QStringLiteral("ans");
        QCOMPARE(c.value(prefix + "rtext").toString(), inFile ? QStringLiteral("File") : text);
        QCOMPARE(c.value(prefix + "text").toString(), plain);
        const QString file = MediaStore::textFilePath(set, side, c.value("guid").toString());
        QCOMPARE(QFileInfo::exists(file), inFile);
        if (inFile)
            QCOMPARE(MediaStore::readTextFile(file), text);
    }
}

// A damaged or hostile file is refused whole with a message before anything is asked.
void TstV1Files::refusedFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("message");
    const QByteArray qdp = qdpBytes({{"a", rtf("1"), rtf("2")}, {"b", rtf("3"), rtf("4")}});
    const QByteArray map = mapBytes({{"1", "<s001>", "a.mp3", "4"}});
    const QString damaged = QStringLiteral("setfiledamaged");
    const QString mediaName = QStringLiteral("setfilemedianame");
    QTest::newRow("set file cut short") << "qdp" << qdp.chopped(1) << QByteArray() << damaged;
    QTest::newRow("set file with too few cards")
        << "qdp" << fileBytes("QDP File", {"3", "a", rtf("1"), rtf("2")}) << QByteArray() << damaged;
    QTest::newRow("set file count no number")
        << "qdp" << fileBytes("QDP File", {"x", "a", rtf("1"), rtf("2")}) << QByteArray() << damaged;
    QTest::newRow("set file header") << "qdp" << fileBytes("QDP file", {"0"}) << QByteArray() << "%193%";
    QTest::newRow("empty set file") << "qdp" << QByteArray() << QByteArray() << "%193%";
    QTest::newRow("map cut short") << "qdp" << qdp << map.chopped(1) << damaged;
    QTest::newRow("map names a path")
        << "qdp" << qdp << mapBytes({{"1", "<s001>", "../a.mp3", "4"}}) << mediaName;
    QTest::newRow("map names a subfolder")
        << "qdp" << qdp << mapBytes({{"1", "<s001>", "sub/a.mp3", "4"}}) << mediaName;
    const QList<QStringList> cards{{rtf("1"), rtf("2"), "a", "46000", "1"},
                                   {rtf("3"), rtf("4"), "b", "46000", "2"}};
    const QByteArray qdt = qdtBytes("S", "U", cards);
    QTest::newRow("backup cut short") << "qdt" << qdt.chopped(1) << QByteArray() << damaged;
    QTest::newRow("backup tag") << "qdt" << fileBytes({}, {"Quendal time", "1"}) << QByteArray() << "%193%";
    QTest::newRow("empty backup") << "qdt" << QByteArray() << QByteArray() << "%193%";
    // A date is a finite day of the years 100 to 9999.
    QStringList made = QStringList{QLatin1String(BackupFileV1Import::Tag),
                                   QStringLiteral("40000"),
                                   QStringLiteral("1e308"),
                                   QStringLiteral("S"),
                                   QStringLiteral("U"),
                                   QStringLiteral("1")} +
                       cards.first();
    QTest::newRow("backup made in 1e308") << "qdt" << fileBytes({}, made) << QByteArray() << damaged;
    for (const char *date : {"1e308", "-1e308", "inf", "2958466"})
        QTest::addRow("backup card date %s", date)
            << "qdt" << qdtBytes("S", "U", {{rtf("1"), rtf("2"), "a", QLatin1String(date), "1"}})
            << QByteArray() << damaged;
    QTest::newRow("backup box no number")
        << "qdt" << qdtBytes("S", "U", {{rtf("1"), rtf("2"), "a", "46000", "many"}}) << QByteArray()
        << damaged;
}

void TstV1Files::refusedFiles()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, map);
    QFETCH(QString, message);
    TestDataFolder data;
    addCurrentUser();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("f.") + format);
    writeFile(path, file);
    if (!map.isEmpty())
        writeFile(out.filePath(QStringLiteral("f_files/log.bin")), map);
    writeFile(out.filePath(QStringLiteral("f_files/a.mp3")), "a");
    const QStringList before = databaseState();
    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}}, {}, {}});
    if (format == QLatin1String("qdp"))
        SetFileV1Import::ReadSetFileV1(path);
    else
        BackupFileV1Import::ReadBackupFileV1(path);
    QCOMPARE(kinds(), QList<Prompt::Kind>{Prompt::MessageBox});
    QVERIFY2(messages().value(0).contains(GetLangText(message)), qPrintable(messages().value(0)));
    QCOMPARE(databaseState(), before);
}

// A store that fails at the second card leaves neither set nor cards nor files, and says so.
void TstV1Files::failedStoreLeavesNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("set file") << "qdp";
    QTest::newRow("backup") << "qdt";
    QTest::newRow("old folder") << "folder";
}

void TstV1Files::failedStoreLeavesNothing()
{
    QFETCH(QString, format);
    TestDataFolder data;
    addCurrentUser();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("f.") + format);
    writeFile(out.filePath(QStringLiteral("f_files/qnrec1.mp3")), "a");
    writeFile(out.filePath(QStringLiteral("f_files/log.bin")), mapBytes({}));
    const QString longText = rtfOfLength(3001);
    if (format == QLatin1String("qdp"))
        writeFile(path, qdpBytes({{"a", longText, rtf("2")}, {"b", rtf("3"), rtf("4")}}));
    else
        writeFile(path, qdtBytes("New", "U",
                                 {{longText, rtf("2"), "a", "1", "1"}, {rtf("3"), rtf("4"), "b", "1", "1"}}));
    const OldFolder old = writeOldFolder(out);
    Database::exec(
        QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON flashcard WHEN NEW.flashcardnumber=2 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = databaseState();
    answer({{}, QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}}, {6}, {}});
    if (format == QLatin1String("qdp")) {
        SetFileV1Import::ReadSetFileV1(path);
    } else if (format == QLatin1String("qdt")) {
        BackupFileV1Import::ReadBackupFileV1(path);
    } else {
        FrmOldVer window;
        QVERIFY(!window.InsertLibrary(old.root, QStringLiteral("Ali"), QStringLiteral("Nouns, irregular")));
    }
    QCOMPARE(messages().last(), GetLangText(QStringLiteral("setfileimportfailed")));
    QVERIFY(!messages().contains(GetLangText(QStringLiteral("%112%"))));
    QCOMPARE(databaseState(), before);
}

void TstV1Files::markerNumbers_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("number");
    QTest::newRow("<s007>") << "<s007>" << 7;
    QTest::newRow("<S100>") << "<S100>" << 100;
    QTest::newRow("blanks") << "<s 7 >" << 7;
    QTest::newRow("<s000>") << "<s000>" << 0;
    QTest::newRow("five characters") << "<s07>" << 0;
    QTest::newRow("letters") << "<sabc>" << 0;
    QTest::newRow("negative") << "<s-10>" << 0;
    QTest::newRow("other form") << "[sound]" << 0;
}

void TstV1Files::markerNumbers()
{
    QFETCH(QString, marker);
    QFETCH(int, number);
    QCOMPARE(int(ParseAudioMarker(marker)), number);
    if (number > 0)
        QCOMPARE(TwoDigitNumber(number),
                 number <= 99 ? QString::number(number).rightJustified(2, '0') : QStringLiteral("00"));
    QCOMPARE(TwoDigitNumber(-3), QStringLiteral("00"));
    QCOMPARE(V1Files::GetFileTitle(QStringLiteral("C:\\Sets\\My words.qdp")), QStringLiteral("My words"));
    QCOMPARE(V1Files::GetFileTitle(QStringLiteral("C:\\old.sets\\readme")), QString());
}

// Side B is read once and written once however many entries the map has (2,000 entries against
// a long side once took half a minute): the markers go in as one edit.
void TstV1Files::markersInOnePass()
{
    RichTextBox box;
    QString body;
    QList<SetFileV1Import::MapEntry> entries;
    for (int i = 1; i <= 120; ++i) {
        const QString marker = QStringLiteral("<s%1>").arg(i, 3, 10, QLatin1Char('0'));
        body += QStringLiteral("word {\\b bold} ") + marker + QLatin1Char(' ');
        entries << SetFileV1Import::MapEntry{1, marker, QStringLiteral("c%1.mp3").arg(i),
                                             SetFileV1Import::ClipType};
    }
    int changes = 0;
    connect(&box, &RichTextBox::Change, this, [&] { ++changes; });
    QList<SetFileV1Import::Clip> clips;
    const QString out = SetFileV1Import::convertMarkers(box, rtf(body), entries, clips);
    QCOMPARE(changes, 2);       // the side read, the markers put in
    QCOMPARE(clips.size(), 99); // beyond 99 no number is free
    QCOMPARE(clips.last().number, 99);
    box.setTextRTF(out);
    const QString text = box.Text();
    QVERIFY2(text.startsWith(QLatin1String("word bold <01) word bold <02) ")), qPrintable(text.left(80)));
    QVERIFY(text.contains(QLatin1String("word bold <99) word bold <s100> ")));
}

// Media files are taken by their prefix, the card's number and a safe ending; picture and video
// endings in any case; anything else is passed over.
void TstV1Files::mediaNames_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken"); // card, side, kind; empty when passed over
    const int set = V1Files::SetFile, backup = V1Files::Backup, folder = V1Files::Installation;
    QTest::newRow("side A sound") << set << "qnrec12.mp3"
                                  << "12 0 1";
    QTest::newRow("picture in capitals") << set << "PIC12.JPG"
                                         << "12 1 0";
    QTest::newRow("side A video") << set << "apic3.wmv"
                                  << "3 0 2";
    QTest::newRow("side A picture") << set << "apic3.Png"
                                    << "3 0 0";
    QTest::newRow("four-letter ending") << set << "pic5.jpeg"
                                        << "";
    QTest::newRow("no medium ending") << set << "pic5.txt"
                                      << "";
    QTest::newRow("map") << set << "log.bin"
                         << "";
    QTest::newRow("card 0") << set << "qnrec0.mp3"
                            << "";
    QTest::newRow("beyond the cards") << set << "qnrec21.mp3"
                                      << "";
    QTest::newRow("sign") << set << "qnrec-1.mp3"
                          << "";
    QTest::newRow("blank") << set << "qnrec 1.mp3"
                           << "";
    QTest::newRow("unsafe ending") << set << "qnrec1.m;3"
                                   << "";
    QTest::newRow("no number") << set << "qnrec.mp3"
                               << "";
    QTest::newRow("backup side A video") << backup << "apic3.wmv"
                                         << "";
    QTest::newRow("backup picture in capitals") << backup << "pic12.JPG"
                                                << "12 1 0";
    QTest::newRow("folder picture") << folder << "pic7.JPG"
                                    << "7 1 0";
    QTest::newRow("folder video") << folder << "pic7.avi"
                                  << "7 1 2";
    // Whatever is no picture in an installation's folder is the card's film.
    QTest::newRow("folder other ending") << folder << "pic7.txt"
                                         << "7 1 2";
    QTest::newRow("folder QuickTime film") << folder << "pic7.mov"
                                           << "7 1 2";
    QTest::newRow("folder phone film") << folder << "PIC7.3GP"
                                       << "7 1 2";
    QTest::newRow("folder four-letter ending") << folder << "pic7.mpeg"
                                               << "";
    QTest::newRow("set file QuickTime film") << set << "pic7.mov"
                                             << "";
    QTest::newRow("folder side B sound") << folder << "ansrec7.mp3"
                                         << "7 1 1";
    QTest::newRow("folder side A sound") << folder << "qnrec7.wav"
                                         << "7 0 1";
    QTest::newRow("folder short prefix") << folder << "ansxx7.mp3"
                                         << "";
}

void TstV1Files::mediaNames()
{
    QFETCH(int, layout);
    QFETCH(QString, name);
    QFETCH(QString, taken);
    QTemporaryDir dir;
    writeFile(dir.filePath(name), "x");
    const QList<V1MediaFile> files = V1Files::listMedia(MediaFolder(dir.path()), V1Files::Layout(layout), 20);
    QString got;
    if (!files.isEmpty())
        got =
            QStringLiteral("%1 %2 %3").arg(files.at(0).card).arg(files.at(0).side).arg(int(files.at(0).kind));
    QCOMPARE(got, taken);
}

void TstV1Files::listFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("quoted and blanks")
        << QByteArray("2\r\n\"Sara, the first\"\r\n  Ali \r\n") << QStringList{"Sara, the first", "Ali"};
    QTest::newRow("commas and line ends") << QByteArray("3,a,\"b\"\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("fewer than counted") << QByteArray("3,\"a\",\"b\"") << QStringList{"a", "b"};
    QTest::newRow("more than counted") << QByteArray("1\r\na\r\nb\r\n") << QStringList{"a"};
    QTest::newRow("none") << QByteArray("0\r\nx\r\n") << QStringList{};
    QTest::newRow("no count") << QByteArray("x\r\ny\r\n") << QStringList{};
    QTest::newRow("names with paths")
        << QByteArray("4\r\n\"../evil\"\r\nsub/x\r\n..\r\nok\r\n") << QStringList{"ok"};
    QTest::newRow("Persian") << QByteArray("1\r\n\"واژه‌ها\"\r\n")
                             << QStringList{QStringLiteral("واژه‌ها")};
}

void TstV1Files::listFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QCOMPARE(FrmOldVer::readListFile(bytes), names);
}

// The window lists the old users and sets of its preset folder; the chosen set comes in as a new
// set of the user logged in, with the chosen user's progress, its media and its delay list, and
// the old folder stays as it was.
void TstV1Files::oldFolder()
{
    TestDataFolder data;
    const int user = addCurrentUser();
    QTemporaryDir out;
    const OldFolder old = writeOldFolder(out);
    const QStringList before = tree(old.root);
    appState().OldVersionFolder = old.root;
    coreHooks().showTestDelays = [](const QString &, QWidget *) { return QStringLiteral("1,2"); };

    FrmOldVer window;
    QCOMPARE(window.CmbUsers->count(), 2);
    QCOMPARE(window.CmbUsers->itemText(0), QStringLiteral("Sara, the first"));
    QCOMPARE(window.CmbLibraries->count(), 3);
    QCOMPARE(window.CmbLibraries->itemText(1), QStringLiteral("Nouns, irregular"));
    window.CmbUsers->setCurrentIndex(1);
    window.CmbLibraries->setCurrentIndex(1);
    window.CmdDelay->click();
    QCOMPARE(FrmLibraryName::delaysOf(window.LblDays), QStringLiteral("Day{1,2}"));
    QCOMPARE(window.LblDays->text(), DelaysInWords(QStringLiteral("Day{1,2}")));
    QVERIFY2(!window.LblDays->text().contains(QLatin1String("Day{")), qPrintable(window.LblDays->text()));
    answer({});
    window.CmdOK->click();
    QCOMPARE(messages(), QStringList{GetLangText(QStringLiteral("%112%"))});
    QCOMPARE(window.LblPrompt->text(), QString());

    int set = setNamed(QStringLiteral("Nouns, irregular"));
    QVERIFY(set > 0);
    QCOMPARE(Database::scalar(QStringLiteral("SELECT userid FROM libraries WHERE id=?"), {set}).toInt(),
             user);
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT defaulttestmod || detail FROM libraries WHERE id=?"), {set})
            .toString(),
        QStringLiteral("Day{1,2}<Creator Name=Morvik>"));
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set}).toInt(),
        7);
    for (int i = 1; i <= 7; ++i) {
        const QVariantMap c = card(set, i);
        QCOMPARE(c.value("title").toString(), QStringLiteral("title %1").arg(i));
        QCOMPARE(c.value("qnrtext").toString(), QStringLiteral("{\\rtf1 front %1}").arg(i));
        QCOMPARE(c.value("qntext").toString(), QStringLiteral("front %1").arg(i));
        // Ali's progress: day 45000 + i, box i % 6.
        QCOMPARE(c.value("nextaskdate").toDouble(), 45000.0 + i);
        QCOMPARE(c.value("boxnumber").toInt(), i % 6);
        QCOMPARE(c.value("userid").toInt(), user);
    }
    const QVariantMap c3 = card(set, 3), c7 = card(set, 7), c2 = card(set, 2), c5 = card(set, 5);
    QCOMPARE(c3.value("ansrtext").toString(), QStringLiteral("File"));
    QCOMPARE(c3.value("anstext").toString(), QString(2993, QLatin1Char('x')));
    const QString g7 = c7.value("guid").toString();
    QCOMPARE(c7.value("ansimage").toString(), QStringLiteral("ansImage") + g7 + ".JPG");
    QCOMPARE(c7.value("anstype").toInt(), 5);
    QCOMPARE(c7.value("ansaudio").toString(), QStringLiteral("AnsAudio") + g7 + ".mp3");
    QCOMPARE(c7.value("qnaudio").toString(), QStringLiteral("QnAudio") + g7 + ".wav");
    QCOMPARE(storeFile(set, MediaStore::Image, c7.value("ansimage").toString()), QByteArray("picture 7"));
    QCOMPARE(c2.value("ansvideo").toString(),
             QStringLiteral("AnsVideo") + c2.value("guid").toString() + ".avi");
    QCOMPARE(c2.value("anstype").toInt(), 3);
    QCOMPARE(c5.value("ansvideo").toString(),
             QStringLiteral("AnsVideo") + c5.value("guid").toString() + ".mov");
    QCOMPARE(c5.value("anstype").toInt(), 3);
    QCOMPARE(storeFile(set, MediaStore::Video, c5.value("ansvideo").toString()), QByteArray("video 5"));
    QCOMPARE(missingMedia(set), QStringList());
    QCOMPARE(tree(old.root), before);

    // A second press makes a second set of that name. The files of the media folder it cannot
    // take are named; the others come in as before.
    writeFile(old.pics + QStringLiteral("pic9.jpg"), "no card 9");
    writeFile(old.pics + QStringLiteral("pic6.mpeg"), "four-letter ending");
    writeFile(old.pics + QStringLiteral("qnrec.wav"), "no number");
    writeFile(old.pics + QStringLiteral("Thumbs.db"), "no medium");
    answer({});
    window.CmdOK->click();
    QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM libraries WHERE libraryname=?"),
                              {QStringLiteral("Nouns, irregular")})
                 .toInt(),
             2);
    QCOMPARE(messages(), QStringList{GetLangText(QStringLiteral("%112%")) + QLatin1Char('\n') +
                                     GetLangText(QStringLiteral("oldverpassedover")) + QLatin1Char('\n') +
                                     QStringLiteral("pic6.mpeg, pic9.jpg, qnrec.wav")});
    set = Database::scalar(QStringLiteral("SELECT max(id) FROM libraries")).toInt();
    QCOMPARE(card(set, 5).value("anstype").toInt(), 3);
    QCOMPARE(card(set, 7).value("anstype").toInt(), 5);
}

// The chosen user's progress file may end before the set does: the cards it does not reach come in
// new, whatever the rest of the file. Only a record cut short refuses the take-over, with a
// message that names the progress file, and nothing changes.
void TstV1Files::oldFolderProgress_data()
{
    QTest::addColumn<QByteArray>("progress");
    QTest::addColumn<QString>("boxes"); // of cards 1 to 7; empty: refused
    const auto pairs = [](int cards, const QStringList &more = {}) {
        QStringList fields{QStringLiteral("lead")};
        for (int i = 1; i <= cards; ++i)
            fields += QStringList{QString::number(45000 + i), QString::number(i % 6)};
        return fileBytes(QByteArray(), fields + more);
    };
    QTest::newRow("every card") << pairs(7) << "1 2 3 4 5 0 1";
    QTest::newRow("more cards than the set") << pairs(9) << "1 2 3 4 5 0 1";
    QTest::newRow("three of seven cards") << pairs(3) << "1 2 3 0 0 0 0";
    QTest::newRow("a day without its box") << pairs(3, {QStringLiteral("45004")}) << "1 2 3 0 0 0 0";
    QTest::newRow("its leading record alone") << pairs(0) << "0 0 0 0 0 0 0";
    QTest::newRow("an empty file") << QByteArray() << "0 0 0 0 0 0 0";
    QTest::newRow("a record cut short") << pairs(7).chopped(1) << "";
    // A day that does not read as a number leaves its card unread; one that reads as a number is
    // a date of the years 100 to 9999.
    const auto day = [](const QString &text) {
        return fileBytes(QByteArray(), {QStringLiteral("lead"), text, QStringLiteral("2")});
    };
    QTest::newRow("a day that is a word") << day(QStringLiteral("soon")) << "2 0 0 0 0 0 0";
    QTest::newRow("a day of nan") << day(QStringLiteral("nan")) << "";
    QTest::newRow("a day of inf") << day(QStringLiteral("inf")) << "";
    QTest::newRow("a day of -inf") << day(QStringLiteral("-inf")) << "";
    QTest::newRow("a day of 1e308") << day(QStringLiteral("1e308")) << "";
    QTest::newRow("a day in the year 10000") << day(QStringLiteral("2958466")) << "";
    QTest::newRow("a length without its record") << pairs(3) + QByteArray("\x05", 1) << "";
}

void TstV1Files::oldFolderProgress()
{
    QFETCH(QByteArray, progress);
    QFETCH(QString, boxes);
    TestDataFolder data;
    addCurrentUser();
    useShippedLanguage(QStringLiteral("en"));
    QTemporaryDir out;
    const OldFolder old = writeOldFolder(out);
    const QString progressFile = QStringLiteral("Ali_Nouns, irregular.txt");
    writeFile(old.root + QStringLiteral("/usersdata/") + progressFile, progress);
    const QStringList before = databaseState();
    answer({});
    FrmOldVer window;
    const bool done =
        window.InsertLibrary(old.root, QStringLiteral("Ali"), QStringLiteral("Nouns, irregular"));
    if (boxes.isEmpty()) {
        QVERIFY(!done);
        QCOMPARE(messages().size(), 1);
        const QString said = messages().first();
        QVERIFY2(said.contains(old.root + QStringLiteral("/usersdata/") + progressFile) &&
                     said.contains(QLatin1String("damaged")) && !said.contains(QLatin1String("set file")),
                 qPrintable(said));
        QCOMPARE(databaseState(), before);
        return;
    }
    QVERIFY(done);
    QCOMPARE(messages(), QStringList{GetLangText(QStringLiteral("%112%"))});
    const int set = setNamed(QStringLiteral("Nouns, irregular"));
    QStringList got;
    for (int i = 1; i <= 7; ++i)
        got << card(set, i).value(QStringLiteral("boxnumber")).toString();
    QCOMPARE(got.join(QLatin1Char(' ')), boxes);
}

// Names that leave the folder, a folder without users and a cut-short card file change nothing;
// the message names the card file.
void TstV1Files::oldFolderRefusals()
{
    TestDataFolder data;
    addCurrentUser();
    useShippedLanguage(QStringLiteral("en"));
    QTemporaryDir out;
    const OldFolder old = writeOldFolder(out);
    writeFile(old.root + QStringLiteral("/users.txt"), "0\r\n");
    const QByteArray colours = readAll(old.root + QStringLiteral("/libs/Colours/data1.txt"));
    writeFile(old.root + QStringLiteral("/libs/Colours/data1.txt"), colours.chopped(1));
    const QStringList before = databaseState();
    appState().OldVersionFolder = old.root;
    answer({});
    FrmOldVer window;
    QCOMPARE(window.CmbUsers->count(), 0);
    QCOMPARE(window.CmbLibraries->count(), 3);
    window.CmdOK->click();
    QVERIFY(!window.InsertLibrary(old.root, QStringLiteral("Ali"), QStringLiteral("../qdp/libs/Verbs")));
    QVERIFY(!window.InsertLibrary(old.root, QStringLiteral("../Ali"), QStringLiteral("Verbs")));
    QCOMPARE(messages(), QStringList());
    QVERIFY(!window.InsertLibrary(old.root, QStringLiteral("Ali"), QStringLiteral("Colours")));
    QVERIFY2(messages().value(0).contains(old.root + QStringLiteral("/libs/Colours/data1.txt")),
             qPrintable(messages().value(0)));
    QCOMPARE(databaseState(), before);
}

// A card file that holds fewer cards than it counts, or ends inside a card, gives the cards it
// holds whole and says how many were missing.
void TstV1Files::oldFolderMissingCards_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("chop"); // bytes cut off the end of the file
    QTest::addColumn<int>("taken");
    QTest::newRow("two cards fewer") << 9 << 0 << 7;
    QTest::newRow("a card cut short") << 7 << 3 << 6;
    QTest::newRow("a count far beyond") << 2000000000 << 0 << 7;
}

void TstV1Files::oldFolderMissingCards()
{
    QFETCH(int, count);
    QFETCH(int, chop);
    QFETCH(int, taken);
    TestDataFolder data;
    addCurrentUser();
    useShippedLanguage(QStringLiteral("en"));
    QTemporaryDir out;
    const OldFolder old = writeOldFolder(out);
    const QString dataPath = old.root + QStringLiteral("/libs/Nouns, irregular/data1.txt");
    QStringList fields{QString::number(count)};
    for (int i = 1; i <= 7; ++i)
        fields += QStringList{QStringLiteral("{\\rtf1 front %1}").arg(i),
                              QStringLiteral("{\\rtf1 back %1}").arg(i), QStringLiteral("title %1").arg(i)};
    writeFile(dataPath, fileBytes(QByteArray(), fields).chopped(chop));
    answer({});
    FrmOldVer window;
    QVERIFY(window.InsertLibrary(old.root, QStringLiteral("Ali"), QStringLiteral("Nouns, irregular")));
    // The media of a card that is not there are named as not taken.
    const QString notTaken = taken < 7 ? QLatin1Char('\n') + GetLangText(QStringLiteral("oldverpassedover")) +
                                             QStringLiteral("\nansrec7.mp3, pic7.JPG, qnrec7.wav")
                                       : QString();
    QCOMPARE(messages(), QStringList{GetLangText(QStringLiteral("%112%")) + QLatin1Char('\n') +
                                     GetLangText(QStringLiteral("oldvermissing"))
                                         .arg(QString::number(count - taken), isolateLeftToRight(dataPath),
                                              QString::number(count)) +
                                     notTaken});
    const int set = setNamed(QStringLiteral("Nouns, irregular"));
    QCOMPARE(
        Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set}).toInt(),
        taken);
    QCOMPARE(card(set, taken).value(QStringLiteral("title")).toString(),
             QStringLiteral("title %1").arg(taken));
}

// The window takes its texts from the interface language, lays out right to left in Persian, and
// every caption fits its control.
void TstV1Files::windowTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "en"
                             << "Import flashcard set from version 1";
    QTest::newRow("Persian") << "fa" << QStringLiteral("وارد کردن مجموعه کارت از نسخهٔ ۱");
}

void TstV1Files::windowTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    TestDataFolder data;
    addCurrentUser();
    useShippedLanguage(language);
    QTemporaryDir out;
    appState().OldVersionFolder = writeOldFolder(out).root;
    FrmOldVer window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.layoutDirection(), language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(window.CmbLibraries->currentText(), QStringLiteral("Verbs"));
    for (QLabel *label : window.findChildren<QLabel *>()) {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName() + QLatin1Char(' ') +
                            QString::number(label->fontMetrics().horizontalAdvance(label->text())) +
                            QLatin1Char('/') + QString::number(label->width())));
    }
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) <
                     button->width(),
                 qPrintable(button->objectName()));
    }
    const QString shots = qEnvironmentVariable("QUENDAL_SHOTS");
    if (!shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/frmoldver-") + language + QStringLiteral(".png"));
}

QTEST_MAIN(TstV1Files)
#include "tst_v1files.moc"
