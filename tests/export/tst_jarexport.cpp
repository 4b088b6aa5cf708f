#include "support_export.h"

#include "export/frmjar.h"
#include "export/jarexport.h"
#include "export/jarfile.h"
#include "export/phonecardindex.h"

#include "cards/mediastore.h"
#include "cards/phoneheader.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "platform/files/writewatch.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "support/screenreaderlabels.h"
#include "support/shippedlanguage.h"
#include "support/smalldisk.h"
#include "support/temporaryfolder.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// A card of the open set; next in serial days, Null for none.
int addCard(const QString &a, const QString &b, int box, const QVariant &next, const QString &qnaudio = {},
            const QString &ansaudio = {}, bool disabled = false, int id = 0)
{
    static int guids = 0;
    const QString guid = QStringLiteral("GUID%1").arg(++guids, 12, 10, QLatin1Char('0')).replace('0', 'A');
    return int(Database::insert(
        QStringLiteral(
            "INSERT INTO flashcard(id,userid,libraryid,guid,qnrtext,ansrtext,qntext,anstext,boxnumber,"
            "nextaskdate,qnaudio,ansaudio,disabled) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {id > 0 ? QVariant(id) : QVariant(), appState().UserId(), appState().LibraryId(), guid, a, b, a, b,
         box, next, qnaudio, ansaudio, disabled ? 1 : 0}));
}

QString guidOf(int card)
{
    return Database::scalar(QStringLiteral("SELECT guid FROM flashcard WHERE id=?"), {card}).toString();
}

int today()
{
    return PhoneHeader::dayNumber(kNow.date());
}

// The window takes the real date.
int realToday()
{
    return PhoneHeader::dayNumber(QDate::currentDate());
}

// A picture of the window when QUENDAL_SHOTS names a folder for it.
void shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A text just hidden or shown gives back or takes its room, from the inner layouts out.
    const QList<QLayout *> layouts = w.findChildren<QLayout *>();
    for (auto it = layouts.rbegin(); it != layouts.rend(); ++it)
        (*it)->activate();
    w.adjustSize();
    w.grab().save(folder + '/' + name + ".png");
}

// Each draw takes the next value; 0 once they are used up.
std::function<double()> scripted(const QList<double> &values)
{
    auto left = std::make_shared<QList<double>>(values);
    return [left] { return left->isEmpty() ? 0.0 : left->takeFirst(); };
}

QByteArray utf16le(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// The template: a manifest and one entry with every byte value.
ZipEntries templateEntries()
{
    QByteArray program;
    for (int i = 0; i < 512; ++i)
        program.append(char(i % 256));
    return {{"META-INF/", {}},
            {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-1: Cards, , Cards\r\n\r\n"},
            {"Cards.class", program}};
}

QByteArray entry(const ZipEntries &entries, const QString &name)
{
    for (const auto &[n, bytes] : entries) {
        if (n == name)
            return bytes;
    }
    return "(missing)";
}

QStringList names(const ZipEntries &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.first;
    return out;
}

// The ids of the cards in a card index, in order.
QList<int> cardIds(const QByteArray &datainfo, bool checkSum = false)
{
    const QList<QByteArray> fields = datainfo.split('@');
    const int first = checkSum ? 1 : 0;
    QList<int> ids;
    for (int i = first + 3; i + 6 < fields.size(); i += 7)
        ids << fields.at(i).toInt();
    return ids;
}

// The runs' scratch folders in the temporary folder.
qsizetype scratchFolders()
{
    return QDir(QDir::tempPath())
        .entryList({QLatin1String(JarExport::ScratchPrefix) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

} // namespace

// The runs' scratch folders go to a temporary folder of the test's own while it stands, where
// no other program counted with them comes and goes.
class OwnTempFolder
{
public:
    OwnTempFolder() : m_at(m_dir.path()) {}

private:
    QTemporaryDir m_dir;
    TemporaryFolderAt m_at;
};

class TstJarExport : public QObject
{
    Q_OBJECT
    FakeWaveSpeech m_speech;

public:
    static void initMain() { SmallDisk::enter(); }

private:
    // Runs the export into a file of out and gives the jar's entries (none when nothing was
    // written).
    ZipEntries run(const JarExport::Options &o, const QTemporaryDir &out,
                   JarExport::Outcome expected = JarExport::Written)
    {
        const QString path = out.filePath(QStringLiteral("cards.jar"));
        const JarExport::Result r = JarExport::MakeJar(o, kNow, scripted({}), [&] { return path; });
        if (r.outcome != expected)
            qWarning("outcome %d", int(r.outcome));
        return r.outcome == JarExport::Written ? readZip(path) : ZipEntries();
    }

private Q_SLOTS:
    void init()
    {
        SetSpeechProgramPath(m_speech.path());
        Prompt::clear();
        Prompt::setAnswerer({});
    }

    void header_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("user");
        QTest::addColumn<double>("random");
        QTest::addColumn<QString>("header");
        QTest::newRow("short ids") << 12 << 3 << 357.5 / 890 << "12             3             457";
        QTest::newRow("five-digit user, nine blanks")
            << 7 << 12345 << 0.0 << "7              12345         100";
        QTest::newRow("ten digits each, highest draw")
            << 2147483647 << 1000000000 << 0.999999 << "2147483647     1000000000    989";
    }
    void header()
    {
        QFETCH(int, set);
        QFETCH(int, user);
        QFETCH(double, random);
        QFETCH(QString, header);
        const QString made = PhoneHeader::make(set, user, PhoneHeader::digitsOf(random));
        QCOMPARE(made, header);
        QCOMPARE(made.size(), PhoneHeader::Length);
        // The progress file gives the same head back; its ids are read from it.
        const std::optional<PhoneHeader::Ids> ids = PhoneHeader::read(made);
        QVERIFY(ids);
        QCOMPARE(ids->setId, set);
        QCOMPARE(ids->userId, user);
    }

    void headerRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("31 characters") << "12             3             45";
        QTest::newRow("33 characters") << "12             3             4567";
        QTest::newRow("set 0") << "0              3             457";
        QTest::newRow("no user") << "12                           457";
        QTest::newRow("not a number") << "12x            3             457";
    }
    void headerRefused()
    {
        QFETCH(QString, field);
        QVERIFY(!PhoneHeader::read(field));
    }

    // The example of the file layout, byte for byte: set 12, user 3, digits 457, a boxed card
    // due in two days and a new card without a date.
    void workedExample()
    {
        TestDataFolder data;
        appState().SetUserId(3);
        appState().SetLibraryId(12);
        writeZip(data.path() + "dd3.dat", templateEntries());
        const int d = today();
        addCard("house", "casa", 2, d + 2.25, {}, {}, false, 501);
        addCard("tree", "arbol", 0, QVariant(), {}, {}, false, 502);

        JarExport::Options o;
        o.boxedCards = JarExport::countBoxedCards(true, kNow.date());
        QCOMPARE(o.boxedCards, 1);
        QTemporaryDir out;
        const QString path = out.filePath("cards.jar");
        const JarExport::Result r =
            JarExport::MakeJar(o, kNow, scripted({357.5 / 890}), [&] { return path; });
        QCOMPARE(r.outcome, JarExport::Written);
        QCOMPARE(r.cards, 2);

        const ZipEntries jar = readZip(path);
        QCOMPARE(names(jar), (QStringList{"META-INF/", "META-INF/MANIFEST.MF", "Cards.class", "Data/",
                                          "Data/datainfo", "Data/data", "Data/sound/"}));
        // The template's entries as they were.
        const ZipEntries made = templateEntries();
        for (int i = 0; i < made.size(); ++i)
            QCOMPARE(jar.at(i), made.at(i));
        const QByteArray header = "12" + QByteArray(13, ' ') + "3" + QByteArray(13, ' ') + "457";
        QCOMPARE(entry(jar, "Data/datainfo"), header + "@" + QByteArray::number(d) + "@2@501@0@14@14@8@" +
                                                  QByteArray::number(d + 2) + "@2@502@22@12@34@10@" +
                                                  QByteArray::number(d - 1) + "@0@");
        QCOMPARE(entry(jar, "Data/data"), utf16le("\r\nhouse"
                                                  "casa"
                                                  "\r\ntree"
                                                  "arbol"));
        // The scratch folder went with the run; only the jar stays.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"cards.jar"});
    }

    // Without the update, the index starts with its check sum: each character's code times its
    // position, reduced by the modulus, added up.
    void checkSum_data()
    {
        QTest::addColumn<QString>("setting"); // the datavalues row; empty for none
        QTest::addColumn<int>("modulus");
        QTest::newRow("default") << "" << int(PhoneCardIndex::DefaultModulus);
        QTest::newRow("set") << "97" << 97;
        QTest::newRow("no number: default") << "x" << int(PhoneCardIndex::DefaultModulus);
    }
    void checkSum()
    {
        QFETCH(QString, setting);
        QFETCH(int, modulus);
        TestDataFolder data;
        data.addUserAndSet();
        if (!setting.isEmpty())
            Database::exec("INSERT INTO datavalues(dataname,datavalue) VALUES('phonechecksummodulus',?)",
                           {setting});
        writeZip(data.path() + "dd4.dat", templateEntries());
        addCard("house", "casa; maison", 3, today() + 40);
        addCard("tree", "arbol", 0, QVariant());
        JarExport::Options o;
        o.update = false;
        o.boxedCards = 1;
        QTemporaryDir out;
        const QByteArray info = entry(run(o, out), "Data/datainfo");
        const qsizetype at = info.indexOf('@');
        const QByteArray rest = info.mid(at + 1);
        QCOMPARE(cardIds(info, true).size(), 2);
        qint64 sum = 0;
        for (qsizetype i = 0; i < rest.size(); ++i)
            sum += (qint64(uchar(rest.at(i))) * (i + 1)) % modulus;
        QCOMPARE(info.left(at), QByteArray::number(sum));
        QCOMPARE(rest.indexOf('@'), PhoneHeader::Length);
    }

    void checkSumValues()
    {
        QCOMPARE(PhoneCardIndex::checkSum("AB", 7), 2u + 6u); // 65 mod 7, 132 mod 7
        QCOMPARE(PhoneCardIndex::checkSum("", 7), 0u);
        QVERIFY(PhoneCardIndex::checkSum("12@34@", 9973) != PhoneCardIndex::checkSum("21@34@", 9973));
    }

    void nextAskDay_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<int>("day");
        const int n = 46000; // even
        QTest::newRow("afternoon: next day") << QVariant(n + 14.0 / 24) << n + 1;
        QTest::newRow("morning: that day") << QVariant(n + 9.0 / 24) << n;
        QTest::newRow("noon of an even day") << QVariant(n + 0.5) << n;
        QTest::newRow("noon of an odd day") << QVariant(n + 1.5) << n + 2;
        QTest::newRow("no date") << QVariant() << 45999;
        QTest::newRow("0: a new card") << QVariant(0.0) << 45999;
        QTest::newRow("10 is no date") << QVariant(10.0) << 45999;
        QTest::newRow("just above 10") << QVariant(10.25) << 10;
    }
    void nextAskDay()
    {
        QFETCH(QVariant, date);
        QTEST(PhoneCardIndex::nextAskDay(date, 46000), "day");
    }

    // The texts of a card on the phone, by the sides and the question.
    void cardTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("switchSides");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QStringList>("texts"); // front, back, front speech, back speech, back word
        QTest::newRow("plain") << "house"
                               << "casa; la casa"
                               << "" << false << false
                               << QStringList{"\r\nhouse", "casa, la casa", "\r\nhouse", "casa, la casa",
                                              "casa; la casa"};
        QTest::newRow("empty side A") << ""
                                      << "b"
                                      << "" << false << false << QStringList{"\r\n", "b", "\r\n", "b", "b"};
        QTest::newRow("merged, breaks collapsed but spoken whole")
            << "a;b"
            << "x\r\n\r\n\r\ny"
            << "" << false << true
            << QStringList{"\r\na,b", "\r\na,b\r\nx\r\n\r\ny", "\r\na,b", "x\r\n\r\n\r\ny", "x\r\n\r\n\r\ny"};
        QTest::newRow("switched, a question; merge has no effect")
            << "cat"
            << "pet;animal"
            << "a pet;\r\n\r\n\r\nChoose" << true << true
            << QStringList{"a pet,\r\n\r\nChoose", "\r\ncat\r\n\r\npet,animal", "a pet;\r\n\r\nChoose",
                           "cat\r\n\r\npet;animal", "pet;animal"};
        QTest::newRow("switched, no question")
            << "cat"
            << "pet;animal"
            << "" << true << false
            << QStringList{"pet,animal", "cat\r\npet,animal", "pet;animal", "cat\r\npet,animal", "cat"};
    }
    void cardTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, question);
        QFETCH(bool, switchSides);
        QFETCH(bool, merge);
        const JarExport::CardTexts t = JarExport::cardTexts(a, b, question, switchSides, merge);
        QTEST((QStringList{t.front, t.back, t.frontSpeech, t.backSpeech, t.backWord}), "texts");
    }

    // Which cards a run takes, in which order: the boxed cards of boxes 1 to 6 (due within two
    // weeks for the update copy), then new cards, up to the two numbers together and one card
    // more, and while the texts written stay under the size mark.
    void limits_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("boxed"); // -1: as the window counts them
        QTest::addColumn<int>("newCards");
        QTest::addColumn<int>("maxFileSize");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("cards");
        QTest::newRow("boxed, then new up to the sum and one")
            << true << 3 << 4 << 200 << int(JarExport::BoxDescending) << "c2 c3 c1 n1 n2 n3 n4 n5";
        QStringList threeAndTwenty{"c2", "c3", "c1"};
        for (int i = 1; i <= 21; ++i)
            threeAndTwenty << QStringLiteral("n%1").arg(i);
        QTest::newRow("3 and 20: 24 cards") << true << 3 << 20 << 200 << int(JarExport::BoxDescending)
                                            << threeAndTwenty.join(QLatin1Char(' '));
        QTest::newRow("box 7 counted but not taken: new cards take its place")
            << false << -1 << 2 << 200 << int(JarExport::BoxDescending) << "late c2 c3 c1 n1 n2 n3 n4";
        QTest::newRow("no new cards") << true << 3 << 0 << 200 << int(JarExport::ByAdding) << "c1 c2 c3";
        QTest::newRow("no new cards, more boxed cards than counted")
            << true << 1 << 0 << 200 << int(JarExport::ByAdding) << "c1 c2";
        QTest::newRow("no boxed cards counted")
            << true << 0 << 2 << 200 << int(JarExport::ByAdding) << "c1 c2 c3";
        QTest::newRow("1 KB: the first card only")
            << true << 3 << 20 << 1 << int(JarExport::BoxDescending) << "c2";
        QTest::newRow("2 KB: until 1000 bytes are passed")
            << true << 3 << 20 << 2 << int(JarExport::ByAdding) << "c1 c2 c3 n1";
        QTest::newRow("by card number")
            << true << 3 << 1 << 200 << int(JarExport::ByNumber) << "c2 c3 c1 n30 n29";
    }
    void limits()
    {
        QFETCH(bool, update);
        QFETCH(int, boxed);
        QFETCH(int, newCards);
        QFETCH(int, maxFileSize);
        QFETCH(int, order);
        QFETCH(QString, cards);
        TestDataFolder data;
        data.addUserAndSet();
        writeZip(data.path() + (update ? "dd3.dat" : "dd4.dat"), templateEntries());
        // Texts of 300 bytes a card.
        const QString a(73, 'a');
        const QString b(75, 'b');
        QHash<int, QString> name;
        name[addCard(a, b, 1, today() + 1)] = "c1";
        name[addCard(a, b, 3, today() + 3)] = "c2";
        name[addCard(a, b, 2, today() + 2)] = "c3";
        name[addCard(a, b, 7, today() + 5)] = "box7";
        name[addCard(a, b, 4, today() + 30)] = "late";
        name[addCard(a, b, 1, today(), {}, {}, true)] = "disabled";
        for (int i = 1; i <= 30; ++i)
            name[addCard(a, b, 0, QVariant())] = QStringLiteral("n%1").arg(i);
        Database::exec("UPDATE flashcard SET flashcardnumber=100-id");
        Database::exec("UPDATE flashcard SET flashcardnumber=0 WHERE id=?", {name.key("c2")});

        JarExport::Options o;
        o.update = update;
        o.boxedCards = boxed >= 0 ? boxed : JarExport::countBoxedCards(update, kNow.date());
        o.newCards = newCards;
        o.maxFileSize = maxFileSize;
        o.order = order;
        QTemporaryDir out;
        QStringList got;
        for (int id : cardIds(entry(run(o, out), "Data/datainfo"), !update))
            got << name.value(id, "?");
        QCOMPARE(got.join(' '), cards);
    }

    // Where the sounds of a card go: own recordings with their side, pronunciations and speech
    // with the text they come from; a question is spoken whatever the audio options say.
    void sounds_data()
    {
        QTest::addColumn<QString>("options"); // A B speech switch
        QTest::addColumn<QString>("b");       // "a red fruit" gives a question when switched
        QTest::addColumn<int>("recordingA");  // bytes, 0 none, -1 one stored as .wav
        QTest::addColumn<int>("recordingB");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("files"); // name=source, source: A/B recording, word, speech
        QTest::newRow("audio off, speech on: nothing") << "speech"
                                                       << "an apple" << 20 << 20 << 1 << "";
        QTest::newRow("a question is spoken, audio off")
            << "speech switch"
            << "a red fruit" << 20 << 20 << 1 << "a1.mp3=speech q1.mp3=speech";
        QTest::newRow("own recordings") << "A B"
                                        << "an apple" << 20 << 30 << 1 << "a1.mp3=B q1.mp3=A";
        QTest::newRow("switched without a question: recordings change places")
            << "A B switch"
            << "an apple" << 20 << 30 << 1 << "a1.mp3=A q1.mp3=B";
        QTest::newRow("switched: B's recording replaces A's word")
            << "A B switch"
            << "an apple" << 0 << 30 << 1 << "q1.mp3=B";
        QTest::newRow("recording of 10 bytes: the word") << "A"
                                                         << "an apple" << 10 << 0 << 1 << "q1.mp3=word";
        QTest::newRow("recording of the size limit: speech")
            << "A speech"
            << "an apple" << 1000 << 0 << 2 << "q1.mp3=speech";
        QTest::newRow("recording under another name: the word")
            << "A"
            << "an apple" << -1 << 0 << 1 << "q1.mp3=word";
        QTest::newRow("no accent, no speech: nothing") << "A"
                                                       << "an apple" << 0 << 0 << 2 << "";
    }
    void sounds()
    {
        QFETCH(QString, options);
        QFETCH(QString, b);
        QFETCH(int, recordingA);
        QFETCH(int, recordingB);
        QFETCH(int, lang);
        QFETCH(QString, files);
        TestDataFolder data;
        const int set = data.addUserAndSet();
        appState().Lang = lang;
        writeFile(data.path() + "wmalist.txt", "2\r\napple\r\nhouse");
        LoadWordList();
        writeVoiceFile(data.path() + "wma/wordsam.mp3", {"clip-apple", "clip-house"});
        writeZip(data.path() + "dd3.dat", templateEntries());
        MediaStore::makeSetFolders(set);
        const int card =
            addCard("apple", b, 1, today(), recordingA ? "x.mp3" : "", recordingB ? "y.mp3" : "");
        const QString guid = guidOf(card);
        const QByteArray ownA = QByteArray(qAbs(recordingA), 'A');
        const QByteArray ownB = QByteArray(recordingB, 'B');
        if (recordingA)
            writeFile(MediaStore::filePath(set, MediaStore::Audio,
                                           "qnaudio" + guid + (recordingA < 0 ? ".wav" : ".mp3")),
                      ownA);
        if (recordingB)
            writeFile(MediaStore::filePath(set, MediaStore::Audio, "ansaudio" + guid + ".mp3"), ownB);

        JarExport::Options o;
        o.boxedCards = 1;
        o.maxFileSize = 1;
        const QStringList on = options.split(' ');
        o.audioA = on.contains("A");
        o.audioB = on.contains("B");
        o.speech = on.contains("speech");
        o.switchSides = on.contains("switch");
        QTemporaryDir out;
        QStringList got;
        for (const auto &[name, bytes] : run(o, out)) {
            if (!name.startsWith("Data/sound/") || name.endsWith('/'))
                continue;
            QString source = "?";
            if (bytes == ownA)
                source = "A";
            else if (bytes == ownB)
                source = "B";
            else if (bytes == QByteArray("clip-apple").leftJustified(VoiceClipSize, '\0'))
                source = "word";
            else if (bytes.size() > 400 && uchar(bytes.at(0)) == 0xFF)
                source = "speech";
            got << name.mid(11) + "=" + source;
        }
        got.sort();
        QCOMPARE(got.join(' '), files);
    }

    // Recordings and pronunciations count against the budget; a side is tried while the total is
    // below it, so the last one may pass it.
    void soundBudget()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        writeZip(data.path() + "dd3.dat", templateEntries());
        MediaStore::makeSetFolders(set);
        for (int i = 0; i < 4; ++i) {
            const int card = addCard(QStringLiteral("w%1").arg(i), "x", 1, today(), "r.mp3");
            writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudio" + guidOf(card) + ".mp3"),
                      QByteArray(400000, char('a' + i)));
        }
        JarExport::Options o;
        o.boxedCards = 4;
        o.audioA = true;
        o.maxFileSize = 500;
        o.maxSetup = 1;
        QTemporaryDir out;
        const ZipEntries jar = run(o, out);
        QCOMPARE(entry(jar, "Data/sound/q3.mp3"), QByteArray(400000, 'c'));
        QVERIFY(!names(jar).contains("Data/sound/q4.mp3"));
        o.maxSetup = 0;
        QVERIFY(!names(run(o, out)).contains("Data/sound/q1.mp3"));
    }

    // Nothing is written unless the jar is whole: no template, a template that is no zip file,
    // the save cancelled, a stop, or a template that breaks while it is copied (an earlier jar of
    // the name stays as it was).
    void nothingWritten()
    {
        TestDataFolder data;
        data.addUserAndSet();
        addCard("house", "casa", 1, today());
        QTemporaryDir out;
        const QString path = out.filePath("cards.jar");
        bool asked = false;
        const auto ask = [&] {
            asked = true;
            return path;
        };
        JarExport::Options o;
        o.boxedCards = 1;
        QCOMPARE(JarExport::MakeJar(o, kNow, scripted({}), ask).outcome, JarExport::TemplateMissing);
        writeFile(data.path() + "dd3.dat", "PK but no zip at all");
        QCOMPARE(JarExport::MakeJar(o, kNow, scripted({}), ask).outcome, JarExport::TemplateNotJar);
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(path));

        writeZip(data.path() + "dd3.dat", templateEntries());
        QCOMPARE(JarExport::MakeJar(o, kNow, scripted({}), [] { return QString(); }).outcome,
                 JarExport::Cancelled);
        QCOMPARE(JarExport::MakeJar(o, kNow, scripted({}), ask, [](int) { return false; }).outcome,
                 JarExport::Stopped);
        QVERIFY(!asked);

        const OwnTempFolder temp;
        writeFile(path, "earlier jar");
        QByteArray broken = readFile(data.path() + "dd3.dat");
        broken.replace("MIDlet", "MIDlot"); // its check sum no longer holds
        writeFile(data.path() + "dd3.dat", broken);
        QCOMPARE(JarExport::MakeJar(o, kNow, scripted({}), ask).outcome, JarExport::Failed);
        QCOMPARE(readFile(path), QByteArray("earlier jar"));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"cards.jar"});
        QCOMPARE(scratchFolders(), 0);
    }

    // A template that breaks inside an entry, or whose entries unpack past the bounds (each, all
    // together, or one that states no size), writes nothing: an earlier jar stays as it was,
    // and the jar's writer, given up inside an entry, is freed whole (the sanitizer build's leak
    // check runs over this).
    void templateBreaksOrGrows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("outcome");
        QTest::newRow("cut inside an entry") << "cut" << int(JarExport::Failed);
        QTest::newRow("an entry past its bound") << "entry" << int(JarExport::TemplateTooLarge);
        QTest::newRow("entries past the bound in all") << "total" << int(JarExport::TemplateTooLarge);
        QTest::newRow("an entry of no stated size") << "unstated" << int(JarExport::TemplateTooLarge);
    }

    void templateBreaksOrGrows()
    {
        QFETCH(QString, kind);
        QFETCH(int, outcome);
        TestDataFolder data;
        data.addUserAndSet();
        addCard("house", "casa", 1, today());
        const QString templ = data.path() + "dd3.dat";
        const QByteArray zeros(JarFile::MaxTemplateEntryBytes + (1 << 20), '\0');
        if (kind == "cut") {
            QByteArray program;
            for (int i = 0; i < 300000; ++i)
                program.append(char((quint32(i) * 2654435761u) >> 24));
            writeZip(templ, templateEntries() + ZipEntries{{"Big.class", program}});
            const QByteArray whole = readFile(templ);
            writeFile(templ, whole.left(whole.indexOf("Big.class") + 150000));
        } else if (kind == "entry") {
            writeZip(templ, templateEntries() + ZipEntries{{"Zeros.class", zeros}}, true);
        } else if (kind == "total") {
            const QByteArray part((JarFile::MaxTemplateBytes / 3) + 1, '\0');
            writeZip(templ,
                     templateEntries() + ZipEntries{{"A.class", part}, {"B.class", part}, {"C.class", part}},
                     true);
        } else {
            writeZip(templ, templateEntries() + ZipEntries{{"Zeros.class", zeros}}, true);
            // Read as a stream, as without its central directory: its local header states no
            // size (as the jar tool writes them), so only the bytes unpacked can be counted.
            QByteArray bytes = readFile(templ);
            const qsizetype local = bytes.indexOf("Zeros.class") - 30;
            const qsizetype central = bytes.indexOf(QByteArray("PK\1\2", 4));
            QVERIFY(local > 0 && bytes.mid(local, 4) == QByteArray("PK\3\4", 4) && central > local);
            bytes.truncate(central);
            bytes.replace(local + 18, 8, QByteArray(8, '\0'));
            writeFile(templ, bytes);
        }
        QCOMPARE(JarFile::checkTemplate(templ), JarFile::Usable);
        QTemporaryDir out;
        const QString path = out.filePath("cards.jar");
        writeFile(path, "earlier jar");
        JarExport::Options o;
        o.boxedCards = 1;
        QCOMPARE(int(JarExport::MakeJar(o, kNow, scripted({}), [&] { return path; }).outcome), outcome);
        QCOMPARE(readFile(path), QByteArray("earlier jar"));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"cards.jar"});
    }

    // A template entry of a name the export writes gives way to the export's own.
    void templateDataReplaced()
    {
        TestDataFolder data;
        data.addUserAndSet();
        writeZip(data.path() + "dd3.dat",
                 templateEntries() + ZipEntries{{"Data/datainfo", "old"}, {"Data/x", "kept"}});
        QTemporaryDir out;
        const ZipEntries jar = run(JarExport::Options(), out);
        QCOMPARE(names(jar), (QStringList{"META-INF/", "META-INF/MANIFEST.MF", "Cards.class", "Data/x",
                                          "Data/", "Data/datainfo", "Data/data", "Data/sound/"}));
        QVERIFY(entry(jar, "Data/datainfo").endsWith("@0@")); // no card
    }

    // The jar as Java reads it, entry by entry from its start, as a phone's installer does.
    void readByJava()
    {
        const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
        if (java.isEmpty())
            QSKIP("Java is not installed");
        TestDataFolder data;
        const int set = data.addUserAndSet();
        writeZip(data.path() + "dd3.dat", templateEntries());
        MediaStore::makeSetFolders(set);
        const int card = addCard("house", "casa", 1, today(), "r.mp3");
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudio" + guidOf(card) + ".mp3"),
                  QByteArray(5000, 'm'));
        JarExport::Options o;
        o.boxedCards = 1;
        o.audioA = true;
        QTemporaryDir out;
        const QString jar = out.filePath("cards.jar");
        QCOMPARE(JarExport::MakeJar(o, kNow, scripted({}), [&] { return jar; }).outcome, JarExport::Written);
        writeFile(out.filePath("Read.java"),
                  "import java.util.zip.*;\n"
                  "public class Read { public static void main(String[] a) throws Exception {\n"
                  "  try (ZipInputStream in = new ZipInputStream(new java.io.FileInputStream(a[0]))) {\n"
                  "    for (ZipEntry e; (e = in.getNextEntry()) != null;)\n"
                  "      System.out.println(e.getName() + \" \" + in.readAllBytes().length);\n"
                  "  }\n"
                  "  try (java.util.jar.JarFile j = new java.util.jar.JarFile(a[0])) {\n"
                  "    System.out.println(j.getManifest().getMainAttributes().getValue(\"MIDlet-1\"));\n"
                  "  }\n"
                  "}}\n");
        QProcess p;
        p.start(java, {out.filePath("Read.java"), jar});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QString seen = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(seen.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"META-INF/ 0", "META-INF/MANIFEST.MF 51", "Cards.class 512", "Data/ 0",
                              "Data/datainfo " + QString::number(entry(readZip(jar), "Data/datainfo").size()),
                              "Data/data 22", "Data/sound/ 0", "Data/sound/q1.mp3 5000", "Cards, , Cards"}));
    }

    // The jar, with the cards' recordings, over an earlier one on a disk that fills at any point
    // of it: either the whole new jar stands, or the earlier one byte for byte and nothing else,
    // and the failure names the jar and the full disk. Never a cut jar that no longer opens.
    void fullDisk_data() { SmallDisk::pointRows(); }

    void fullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        TestDataFolder data;
        const int set = data.addUserAndSet();
        useShippedLanguage("en");
        writeZip(data.path() + "dd3.dat", templateEntries());
        MediaStore::makeSetFolders(set);
        const auto addCardWithRecording = [&](const QString &a, int size) {
            const int card = addCard(a, a + " meaning", 1, today(), "r.mp3");
            writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudio" + guidOf(card) + ".mp3"),
                      SmallDisk::unevenBytes(size, card));
        };
        addCardWithRecording("one", 9000);
        addCardWithRecording("two", 14000);
        JarExport::Options o;
        o.boxedCards = 10;
        o.audioA = true;
        const auto makeJar = [&](const QString &path) {
            return JarExport::MakeJar(o, kNow, scripted({}), [&] { return path; }).outcome;
        };
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 4 << 20);
        QVERIFY(disk.isMounted());
        const QString path = dir.filePath("cards.jar");
        QCOMPARE(makeJar(path), JarExport::Written);
        addCardWithRecording("three", 20000);
        QTemporaryDir elsewhere;
        QCOMPARE(makeJar(elsewhere.filePath("cards.jar")), JarExport::Written);
        const QMap<QString, QByteArray> reference = SmallDisk::tree(elsewhere.path());
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference))));

        const WriteWatch watch;
        const JarExport::Outcome outcome = makeJar(path);
        QCOMPARE(outcome == JarExport::Written, point == SmallDisk::Enough);
        // Its entries' times are the moment of writing: as many bytes, not the same.
        const QString problem = SmallDisk::outcomeProblem(outcome == JarExport::Written, false, before,
                                                          reference, SmallDisk::tree(dir.path()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (outcome == JarExport::Written) {
            QCOMPARE(cardIds(entry(readZip(path), "Data/datainfo")).size(), 3);
            return;
        }
        QCOMPARE(outcome, JarExport::Failed);
        QCOMPARE(WriteFailureText(watch), GetLangText("writenospace").arg(isolatePath(path)));
    }

    void proposedName()
    {
        QCOMPARE(JarExport::proposedName("Verbs", "Sara", QDate(2026, 3, 5)), QString("Verbs_Sara_3_5.jar"));
        QCOMPARE(JarExport::proposedName("a/b", "c\\d", QDate(2026, 12, 25)), QString("a-b_c-d_12_25.jar"));
    }

    // The window's options as it opens: every default, the count of boxed cards by the update
    // option, and the template it misses.
    void windowDefaults()
    {
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage("en");
        addCard("a", "b", 1, realToday() + 3);
        addCard("c", "d", 2, realToday() + 20);
        addCard("e", "f", 0, QVariant());
        FrmJar w;
        QCOMPARE(w.windowTitle(), QString("Export for Java Mobile"));
        QVERIFY(!w.TxtNumSubject->isEnabled());
        QCOMPARE(w.TxtNumSubject->text(), QString("1"));
        QCOMPARE(w.TxtNumNewSubject->text(), QString("20"));
        QCOMPARE(w.TxtMaxFileSize->text(), QString("200"));
        QCOMPARE(w.TxtMaxSetup->text(), QString("5"));
        QCOMPARE(w.CmbOrder->count(), 4);
        QCOMPARE(w.CmbOrder->currentIndex(), 0);
        QVERIFY(w.ChkUpdate->isChecked());
        for (QCheckBox *c : {w.ChkMerge, w.ChkAudioA, w.ChkAudioB, w.ChkSpeech, w.ChkSwitch, w.ChkBestMatch,
                             w.ChkFill, w.ChkAdd})
            QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
        QCOMPARE(w.CmbNAdd->currentText(), QString("5"));
        QCOMPARE(w.CmbNAdd->itemText(0), QString("4"));
        QCOMPARE(w.CmbNAdd->itemText(w.CmbNAdd->count() - 1), QString("10"));
        QVERIFY(!w.LblTemplate->isHidden());
        QVERIFY(w.LblTemplate->text().contains("dd3.dat"));
        // Each box is named by its label for screen readers.
        for (QWidget *box : std::initializer_list<QWidget *>{w.TxtNumSubject, w.TxtNumNewSubject,
                                                             w.TxtMaxFileSize, w.TxtMaxSetup, w.CmbOrder})
            QVERIFY2(namingLabels(box).size() == 1, qPrintable(box->objectName()));
        shot(w, "jar-en-no-template");

        w.ChkUpdate->click();
        QCOMPARE(w.TxtNumSubject->text(), QString("2"));
        QVERIFY(w.LblTemplate->text().contains("dd4.dat"));
        writeZip(data.path() + "dd4.dat", templateEntries());
        w.ChkUpdate->click();
        w.ChkUpdate->click();
        QVERIFY(w.LblTemplate->isHidden());
        w.ChkSwitch->click();
        w.ChkFill->click();
        shot(w, "jar-en");
    }

    // In Persian the window lies right to left, all its texts Persian.
    void windowPersian()
    {
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage("fa");
        FrmJar w;
        QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(w.windowTitle(), QStringLiteral("برون‌بری برای گوشی جاوا"));
        QVERIFY(w.LblTemplate->text().startsWith(QStringLiteral("برنامهٔ گوشی")));
        QVERIFY(w.LblTemplate->text().contains("dd3.dat"));
        QCOMPARE(w.CmbOrder->itemText(2), QStringLiteral("تصادفی"));
        shot(w, "jar-fa");

        // The data folder's path stands whole on a line of the note, with its leading "/".
        const QString folder = QDir::cleanPath(data.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList lines;
        for (const QString &paragraph : w.LblTemplate->text().split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, w.LblTemplate->font());
            QTextOption option(Qt::AlignRight);
            option.setWrapMode(QTextOption::WordWrap);
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(w.LblTemplate->contentsRect().width());
                lines << paragraph.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        QVERIFY2(lines.size() > 1, "the note fits one line: nothing to wrap");
        QVERIFY2(
            std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(folder); }),
            qPrintable(lines.join(QLatin1Char('|'))));
    }

    // The question options enable one another: each row clicks boxes in turn.
    void optionRules_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("state"); // best match, fill, add, number: "-" disabled, "o" off, "x" on
        QTest::newRow("as it opens") << QStringList{} << "- - - -";
        QTest::newRow("switched") << QStringList{"switch"} << "o o - -";
        QTest::newRow("best match") << QStringList{"switch", "best"} << "x o o -";
        QTest::newRow("best match with suggestions") << QStringList{"switch", "best", "add"} << "x o x x";
        QTest::newRow("fill in brings suggestions") << QStringList{"switch", "fill"} << "o x x x";
        QTest::newRow("fill in keeps its suggestions") << QStringList{"switch", "fill", "add"} << "o x x x";
        QTest::newRow("best match ends fill in") << QStringList{"switch", "fill", "best"} << "x o x x";
        QTest::newRow("no kind, no suggestions") << QStringList{"switch", "best", "add", "best"} << "o o - -";
        QTest::newRow("unswitched: all off") << QStringList{"switch", "fill", "switch"} << "- - - -";
    }
    void optionRules()
    {
        QFETCH(QStringList, clicks);
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage("en");
        FrmJar w;
        const QHash<QString, QCheckBox *> boxes{
            {"switch", w.ChkSwitch}, {"best", w.ChkBestMatch}, {"fill", w.ChkFill}, {"add", w.ChkAdd}};
        for (const QString &c : clicks) {
            QVERIFY2(boxes[c]->isEnabled(), qPrintable(c));
            boxes[c]->click();
        }
        const auto state = [](QWidget *w, bool on) { return !w->isEnabled() ? "-" : on ? "x" : "o"; };
        const QString got = QStringList{state(w.ChkBestMatch, w.ChkBestMatch->isChecked()),
                                        state(w.ChkFill, w.ChkFill->isChecked()),
                                        state(w.ChkAdd, w.ChkAdd->isChecked()), state(w.CmbNAdd, true)}
                                .join(' ');
        QTEST(got, "state");
        // The number goes to the run only while it can be chosen, and from 3 to 14.
        if (w.CmbNAdd->isEnabled()) {
            QCOMPARE(w.suggestionCount(), 5);
            w.CmbNAdd->setEditText("15");
            QCOMPARE(w.suggestionCount(), 0);
            w.CmbNAdd->setEditText("2");
            QCOMPARE(w.suggestionCount(), 0);
        } else {
            QCOMPARE(w.suggestionCount(), 0);
        }
    }

    // Export through the window: the jar's name proposed, the jar written, the window closed; a
    // missing template says so and asks nothing more.
    void windowExport()
    {
        TestDataFolder data;
        data.addUserAndSet("Sara", "Verbs");
        appState().UserName = "Sara";
        useShippedLanguage("en");
        addCard("house", "casa", 1, today());
        QTemporaryDir out;
        {
            FrmJar w;
            Prompt::queueAnswers({1});
            w.CmdExport_Click();
            QCOMPARE(Prompt::asked().size(), 1);
            QCOMPARE(Prompt::asked().first().kind, Prompt::MessageBox);
            QVERIFY(Prompt::asked().first().text.contains("dd3.dat"));
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
        Prompt::clear();
        writeZip(data.path() + "dd3.dat", templateEntries());
        FrmJar w;
        Prompt::queueAnswers({out.filePath("phone.jar")});
        w.CmdExport_Click();
        QCOMPARE(Prompt::asked().first().kind, Prompt::SaveFile);
        const QDate today = QDate::currentDate();
        QCOMPARE(Prompt::asked().first().text,
                 QStringLiteral("Verbs_Sara_%1_%2.jar").arg(today.month()).arg(today.day()));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(cardIds(entry(readZip(out.filePath("phone.jar")), "Data/datainfo")).size(), 1);

        // A template that unpacks past the bounds is named in a message.
        Prompt::clear();
        writeZip(data.path() + "dd3.dat",
                 templateEntries() +
                     ZipEntries{{"Zeros.class", QByteArray(JarFile::MaxTemplateEntryBytes + 1, '\0')}},
                 true);
        FrmJar again;
        Prompt::queueAnswers({out.filePath("other.jar"), 1});
        again.CmdExport_Click();
        QCOMPARE(Prompt::asked().size(), 2);
        QCOMPARE(Prompt::asked().at(1).kind, Prompt::MessageBox);
        QVERIFY(Prompt::asked().at(1).text.contains("dd3.dat"));
        QVERIFY(Prompt::asked().at(1).text.contains("16 MB"));
        QVERIFY(!QFile::exists(out.filePath("other.jar")));
    }

    // Esc while a side's speech is made stops the run as at any other moment: no save question,
    // no jar, no scratch folder, the window closed.
    void stopDuringSpeech()
    {
        InstallScreenReaderText();
        TestDataFolder data;
        data.addUserAndSet();
        writeZip(data.path() + "dd3.dat", templateEntries());
        for (int k = 1; k <= 4; ++k)
            addCard(QStringLiteral("w%1").arg(k), QStringLiteral("m%1").arg(k), 1, realToday());
        m_speech.setRenderTime(3);
        const auto quick = qScopeGuard([this] { m_speech.setRenderTime(0); });
        const int starts = m_speech.starts();
        const OwnTempFolder temp;
        QTemporaryDir out;
        Prompt::queueAnswers({out.filePath("phone.jar")});
        FrmJar w;
        w.ChkAudioA->setChecked(true);
        w.ChkSpeech->setChecked(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(askStopDuringSpeech(&w, nullptr, StopBy::Escape, [&w] { w.CmdExport_Click(); }));
        QCOMPARE(Prompt::asked().size(), 0);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(m_speech.starts() - starts < 4);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QCOMPARE(scratchFolders(), 0);
    }
};

QTEST_MAIN(TstJarExport)
#include "tst_jarexport.moc"
