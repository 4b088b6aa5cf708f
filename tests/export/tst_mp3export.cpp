#include "support_export.h"

#include "export/frmmp3.h"
#include "export/mp3encoder.h"
#include "export/mp3export.h"

#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/toolkitlanguage.h"
#include "support/screenreaderlabels.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {
// A card of the open set with plain side texts (the sides load plain text as well as RTF).
int addCard(const QString &a, const QString &b, int box = 1, const QString &qnaudio = QString(),
            const QString &ansaudio = QString())
{
    FlashCardRecord c;
    c.libraryid = appState().LibraryId();
    c.userid = appState().UserId();
    c.qnrtext = a;
    c.ansrtext = b;
    c.boxnumber = box;
    c.qnaudio = qnaudio;
    c.ansaudio = ansaudio;
    c.title = a.left(20);
    return c.insert();
}

void answered(int card, int answer, const QDateTime &when)
{
    Database::exec(
        QStringLiteral("INSERT INTO flashcardhistory(flashcardid,libraryid,answer,askdate) VALUES(?,?,?,?)"),
        {card, appState().LibraryId(), answer, SerialDate::fromDateTime(when)});
}

QString utf16(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("(no byte-order mark)");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// Chromium without a window, a sandbox or anything it would fetch, in its own profile folder.
QStringList headlessChromium(const QString &profile)
{
    return {"--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--user-data-dir=" + profile};
}

// An export through the window of every card as a text list with both sides' clips, to path;
// what it says. The save dialog gets path, a message box its OK.
QStringList exportThroughWindow(const QString &path, bool merge)
{
    Prompt::clear();
    Prompt::setAnswerer([path](const Prompt::Question &q) {
        return q.kind == Prompt::SaveFile ? QVariant(path) : QVariant(1);
    });
    FrmMP3 w;
    w.CmbList->setCurrentIndex(3);
    w.OptText->setChecked(true);
    w.ChkMp3A->setChecked(true);
    w.ChkMp3B->setChecked(true);
    w.ChkMerge->setChecked(merge);
    w.CmdExport_Click();
    Prompt::setAnswerer({});
    QStringList said;
    for (const Prompt::Question &q : Prompt::asked()) {
        if (q.kind == Prompt::MessageBox)
            said << q.text;
    }
    return said;
}

// A card of the open set whose sides have recordings of different lengths.
void addCardWithClips(const QString &a, const QString &b, int milliseconds)
{
    const int set = appState().LibraryId();
    MediaStore::makeSetFolders(set);
    const QString guid = NewGuid();
    for (const QString &side : {QStringLiteral("qnaudio"), QStringLiteral("ansaudio")})
        writeFile(MediaStore::filePath(set, MediaStore::Audio, side + guid + ".mp3"),
                  Mp3Encoder::fromWave(toneWave(milliseconds += 150, 22050, 1)));
    FlashCardRecord c;
    c.libraryid = set;
    c.userid = appState().UserId();
    c.guid = guid;
    c.qnrtext = a;
    c.ansrtext = b;
    c.boxnumber = 1;
    c.qnaudio = "qnaudio" + guid + ".mp3";
    c.ansaudio = "ansaudio" + guid + ".mp3";
    c.title = a;
    c.insert();
}

// The HTML list of all cards of the set, without sounds.
bool writeWholeList(const QString &path)
{
    Mp3Export::Options o;
    o.list = Mp3Export::AllCards;
    return Mp3Export::write(o, path, QDateTime::currentDateTime()).written;
}
} // namespace

class TstMp3Export : public QObject
{
    Q_OBJECT
    FakeWaveSpeech m_speech;

public:
    static void initMain() { SmallDisk::enter(); }

private Q_SLOTS:
    void init()
    {
        SetSpeechProgramPath(m_speech.path());
        Prompt::clear();
        Prompt::setAnswerer({});
    }

    void entries_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "house"
                               << "a building"
                               << "<p style=\"unicode-bidi:plaintext\"><i><font "
                                  "color=\"#000088\">house</font></i><br />a building</p>"
                               << "\r\nhouse\r\n--\r\na building\r\n~~";
        QTest::newRow("empty line taken as one break")
            << "x"
            << "one\r\n\r\ntwo"
            << "<p style=\"unicode-bidi:plaintext\"><i><font color=\"#000088\">x</font></i><br />one<br "
               "/>two</p>"
            << "\r\nx\r\n--\r\none\r\n\r\ntwo\r\n~~";
        QTest::newRow("card text is text, never markup")
            << "a<b"
            << "x & <script>y</script>"
            << "<p style=\"unicode-bidi:plaintext\"><i><font color=\"#000088\">a&lt;b</font></i><br />x "
               "&amp; "
               "&lt;script&gt;y&lt;/script&gt;</p>"
            << "\r\na<b\r\n--\r\nx & <script>y</script>\r\n~~";
    }
    void entries()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(Mp3Export::htmlEntry(a, b), html);
        QCOMPARE(Mp3Export::textEntry(a, b), text);
    }

    void removeExample_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("kept");
        QTest::newRow("example line and after") << "apple"
                                                << "fruit\r\nAn apple a day\r\nmore"
                                                << "fruit";
        QTest::newRow("two words in A") << "take off"
                                        << "leave\r\ntake off now"
                                        << "leave\r\ntake off now";
        QTest::newRow("key on the first line") << "apple"
                                               << "my apple\r\nx"
                                               << "my apple\r\nx";
        QTest::newRow("key at the very start") << "apple"
                                               << "apples\r\nx"
                                               << "apples\r\nx";
        QTest::newRow("key not found") << "pear"
                                       << "fruit\r\nred"
                                       << "fruit\r\nred";
        QTest::newRow("short word, whole key") << "go"
                                               << "leave\r\nwe go"
                                               << "leave";
    }
    void removeExample()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTEST(Mp3Export::removeExample(a, b), "kept");
    }

    void leadingBreaks()
    {
        QCOMPARE(Mp3Export::withoutLeadingBreaks("\r\n\r\n\r\nx"), QString("\r\nx"));
        QCOMPARE(Mp3Export::withoutLeadingBreaks("x\r\n"), QString("x\r\n"));
        QCOMPARE(Mp3Export::mediaFolderOf("/out/list.htm"), QString("/out/list_Files"));
        QVERIFY(
            Mp3Export::proposedName(true, QDate(2026, 12, 13), 7).endsWith("(Morvik Quendal Export)-7.htm"));
        QVERIFY(Mp3Export::proposedName(false, QDate(2026, 12, 13), 7).endsWith(".txt"));
        QVERIFY(!Mp3Export::proposedName(false, QDate(2026, 12, 13), 7).contains('/'));
        // Its date is the system's short date in the system's digits, whatever language the
        // program speaks.
        const QString systemDate = QLocale::system()
                                       .toString(QDate(2026, 12, 13), QLocale::ShortFormat)
                                       .replace(QLatin1Char('/'), QLatin1Char('-'));
        const QString before = appState().Language();
        for (const QString language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            appState().setLanguageMember(language);
            const QString name = Mp3Export::proposedName(false, QDate(2026, 12, 13), 7);
            QCOMPARE(name,
                     QStringLiteral("Export") + systemDate + QStringLiteral("(Morvik Quendal Export)-7.txt"));
        }
        appState().setLanguageMember(before);
    }

    // The four lists and the ticked cards, against a fixed clock: the last 24 hours end now and
    // begin a day before, that moment itself left out.
    void selection_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("not known") << int(Mp3Export::NotKnownLastDay) << int(Mp3Export::ByAdding)
                                   << QStringList{"b", "c"};
        QTest::newRow("known") << int(Mp3Export::KnownLastDay) << int(Mp3Export::ByAdding)
                               << QStringList{"a"};
        QTest::newRow("asked") << int(Mp3Export::AskedLastDay) << int(Mp3Export::ByAdding)
                               << QStringList{"a", "b", "c"};
        QTest::newRow("all, highest box first")
            << int(Mp3Export::AllCards) << int(Mp3Export::HighestBoxFirst) << QStringList{"d", "c", "b", "a"};
        QTest::newRow("ticked, by title")
            << int(Mp3Export::TickedCards) << int(Mp3Export::ByTitle) << QStringList{"a", "d"};
    }
    void selection()
    {
        QFETCH(int, list);
        QFETCH(int, sort);
        QFETCH(QStringList, cards);
        TestDataFolder data;
        data.addUserAndSet();
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0, 0));
        QHash<int, QString> names;
        const int a = addCard("a", "x", 1);
        const int b = addCard("b", "x", 2);
        const int c = addCard("c", "x", 3);
        const int d = addCard("d", "x", 4);
        names[a] = "a";
        names[b] = "b";
        names[c] = "c";
        names[d] = "d";
        answered(a, 0, now.addSecs(-3600));
        answered(b, 1, now.addSecs(-24 * 3600 + 1)); // a second inside the day
        answered(c, 1, now.addSecs(-60));
        answered(d, 1, now.addSecs(-24 * 3600)); // exactly a day ago: outside
        answered(d, 0, now.addSecs(60));         // after now: outside
        Mp3Export::Options o;
        o.list = list;
        o.sort = sort;
        o.tickedCardIds = QStringLiteral("(%1,%2,99999)").arg(d).arg(a);
        QStringList got;
        for (int id : Mp3Export::selectCards(o, now))
            got << names.value(id, "?");
        QCOMPARE(got, cards);
    }

    // The text list's bytes, the media folder beside it, one clip file a side, an own recording
    // kept with its extension.
    void textListAndClips()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        appState().Lang = 2;
        MediaStore::makeSetFolders(set);
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudioAAAAAAAAAAAAAAAA.wav"), "own wave");
        addCard("house", "a building", 1, "qnaudioAAAAAAAAAAAAAAAA.wav");
        QTemporaryDir out;
        const QString path = out.filePath("list.txt");
        Mp3Export::Options o;
        o.list = Mp3Export::AllCards;
        o.html = false;
        o.soundA = true;
        o.soundB = true;
        o.speech = true;
        const Mp3Export::Result r = Mp3Export::write(o, path, QDateTime::currentDateTime());
        QVERIFY(r.written);
        QCOMPARE(r.cards, 1);
        QByteArray expected("\xFF\xFE", 2);
        for (const QChar ch : QStringLiteral("\r\nhouse\r\n--\r\na building\r\n~~"))
            expected.append(char(ch.unicode())).append('\0');
        QCOMPARE(readFile(path), expected);
        const QString media = out.filePath("list_Files/");
        QCOMPARE(readFile(media + "0001a.wav"), QByteArray("own wave"));
        QVERIFY(readFile(media + "0001b.mp3").size() > 400); // spoken
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"list.txt", "list_Files"}));
    }

    // Merged: side A's clip as often as asked, then side B's, card after card, in one file; an own
    // recording that is no MP3, or holds no sound, is left out and counted. Mono recordings of
    // one rate and stereo clips of another are made over alike, so the file plays to its end. A
    // later export keeps the user's files.
    void mergedClips()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        appState().Lang = 2;
        MediaStore::makeSetFolders(set);
        const QByteArray a1 = Mp3Encoder::fromWave(toneWave(400, 22050, 1));
        const QByteArray b1 = Mp3Encoder::fromWave(toneWave(600, 44100, 2));
        const QByteArray a2 = Mp3Encoder::fromWave(toneWave(300, 16000, 1));
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudioAAAAAAAAAAAAAAAA.mp3"), a1);
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "ansaudioAAAAAAAAAAAAAAAA.mp3"), b1);
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudioBBBBBBBBBBBBBBBB.mp3"), a2);
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "ansaudioBBBBBBBBBBBBBBBB.wav"), "B2");
        writeFile(MediaStore::filePath(set, MediaStore::Audio, "qnaudioCCCCCCCCCCCCCCCC.mp3"), "no sound");
        addCard("one", "first", 1, "qnaudioAAAAAAAAAAAAAAAA.mp3", "ansaudioAAAAAAAAAAAAAAAA.mp3");
        addCard("two", "second", 1, "qnaudioBBBBBBBBBBBBBBBB.mp3", "ansaudioBBBBBBBBBBBBBBBB.wav");
        addCard("three", "third", 1, "qnaudioCCCCCCCCCCCCCCCC.mp3");
        QTemporaryDir out;
        const QString path = out.filePath("list.htm");
        Mp3Export::Options o;
        o.list = Mp3Export::AllCards;
        o.soundA = o.soundB = o.merge = true;
        o.repeatA = 3;
        o.repeatB = 1;
        const Mp3Export::Result r = Mp3Export::write(o, path, QDateTime::currentDateTime());
        QVERIFY(r.written);
        // The wave of card two, card three's recording without sound and its side B without any.
        QCOMPARE(r.silentCards.size(), 2);
        QVERIFY(r.silentCards.at(0).endsWith(QStringLiteral("two\u2069")));
        QVERIFY(r.silentCards.at(1).endsWith(QStringLiteral("three\u2069")));
        const QByteArray all = readFile(out.filePath("list_Files/All.MP3"));
        const auto made = [](const QByteArray &clip) { return Mp3Encoder::toMergeFormat(clip); };
        QCOMPARE(all, made(a1).repeated(3) + made(b1) + made(a2).repeated(3));
        QCOMPARE(QDir(out.filePath("list_Files")).entryList(QDir::Files), QStringList{"All.MP3"});

        // Exported again after the user put a file into the folder: All.MP3 is made anew, the
        // user's file stays, and nothing of the work is left.
        writeFile(out.filePath("list_Files/notes.txt"), "the user's");
        writeFile(out.filePath("list_Files/All.MP3"), "played with");
        QVERIFY(Mp3Export::write(o, path, QDateTime::currentDateTime()).written);
        QCOMPARE(readFile(out.filePath("list_Files/All.MP3")), all);
        QCOMPARE(readFile(out.filePath("list_Files/notes.txt")), QByteArray("the user's"));
        QCOMPARE(QDir(out.filePath("list_Files"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"All.MP3", "notes.txt"}));

        if (QStandardPaths::findExecutable(QStringLiteral("mpg123")).isEmpty())
            QSKIP("mpg123 is not installed");
        const Mp3Decoding decoded = decodeMp3(out.filePath("list_Files/All.MP3"));
        QVERIFY(decoded.decoded);
        QCOMPARE(decoded.formats, QStringList{QStringLiteral("44100 mono")});
        QVERIFY(!decoded.patchedTogether);
        QCOMPARE(decoded.channels, 1);
        QCOMPARE(decoded.rate, 44100);
        // 3 x 0.4 + 0.6 + 3 x 0.3 seconds, and twice the encoders' delay and padding (up to 0.15
        // seconds) for each of the seven clips.
        QVERIFY2(decoded.seconds > 2.65 && decoded.seconds < 3.8,
                 qPrintable(QString::number(decoded.seconds)));
    }

    // The list with a clip a side, or with all clips in All.MP3, over an earlier export on a disk
    // that fills at any point of its files: either all new files stand whole and the window
    // closes, or the earlier list and folder stand byte for byte, nothing of the work is left, and
    // the message says the disk is full and names the file. Never a cut list or clip.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("point");
        for (const bool merge : {false, true}) {
            for (const auto &[name, point] : SmallDisk::points())
                QTest::addRow("%s, %s", merge ? "All.MP3" : "a clip a side", name) << merge << int(point);
        }
    }

    void fullDisk()
    {
        QFETCH(bool, merge);
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        addCardWithClips("one", "first", 300);
        addCardWithClips("two", "second", 600);
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 4 << 20);
        QVERIFY(disk.isMounted());
        const QString path = dir.filePath("list.txt");
        QCOMPARE(exportThroughWindow(path, merge), QStringList());
        addCardWithClips("three", "third", 900);
        QTemporaryDir elsewhere;
        QCOMPARE(exportThroughWindow(elsewhere.filePath("list.txt"), merge), QStringList());
        const QMap<QString, QByteArray> reference = SmallDisk::tree(elsewhere.path());
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference) +
                                                                              SmallDisk::InstallListBytes)));

        const QStringList said = exportThroughWindow(path, merge);
        const bool done = said.isEmpty();
        QCOMPARE(done, point == SmallDisk::Enough);
        const QString problem =
            SmallDisk::outcomeProblem(done, true, before, reference, SmallDisk::tree(dir.path()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (done)
            return;
        QCOMPARE(said.size(), 1);
        const QString full = GetLangText("writenospace");
        QVERIFY2(said.first().startsWith(GetLangText("mp3exportfailed") + '\n' + full.section("%1", 0, 0)),
                 qPrintable(said.first()));
    }

    // A file where the clips' folder must be: the list is written all the same, the message names
    // the clips that could not be placed and why, and the file stays as it was.
    void fileWhereFolderMustBe()
    {
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        addCardWithClips("one", "first", 300);
        QTemporaryDir dir;
        writeFile(dir.filePath("list_Files"), "the user's file");
        writeFile(dir.filePath("list.txt"), "earlier list");
        const QStringList said = exportThroughWindow(dir.filePath("list.txt"), false);
        QCOMPARE(said.size(), 1);
        const QString folder = dir.filePath("list_Files");
        QCOMPARE(said.first(), GetLangText("mp3unplaced").arg(2).arg(isolatePath(folder)) + '\n' +
                                   isolateLeftToRight("0001a.mp3, 0001b.mp3") + '\n' +
                                   GetLangText("writenotfolder").arg(isolatePath(folder)));
        QVERIFY(utf16(readFile(dir.filePath("list.txt"))).contains("first"));
        QCOMPARE(readFile(folder), QByteArray("the user's file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"list.txt", "list_Files"}));
    }

    // 250 cards: the first 200 in the order go, the rest is counted; a stop leaves the earlier
    // list and folder as they were and nothing beside them.
    void capAndStop()
    {
        TestDataFolder data;
        data.addUserAndSet();
        for (int i = 0; i < 250; ++i)
            addCard(QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0')), "m");
        QTemporaryDir out;
        const QString path = out.filePath("list.htm");
        Mp3Export::Options o;
        o.list = Mp3Export::AllCards;
        Mp3Export::Result r = Mp3Export::write(o, path, QDateTime::currentDateTime());
        QVERIFY(r.written);
        QCOMPARE(r.cards, 200);
        QCOMPARE(r.leftOut, 50);
        const QString page = utf16(readFile(path));
        QVERIFY(page.contains("w199") && !page.contains("w200"));
        QVERIFY(page.endsWith("</Table></body></Html>"));

        const QByteArray before = readFile(path);
        writeFile(out.filePath("list_Files/keep.txt"), "earlier");
        r = Mp3Export::write(o, path, QDateTime::currentDateTime(), [](int n) { return n < 10; });
        QVERIFY(!r.written);
        QCOMPARE(readFile(path), before);
        QCOMPARE(readFile(out.filePath("list_Files/keep.txt")), QByteArray("earlier"));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"list.htm", "list_Files"}));
    }

    // Cancel, pressed by a screen reader or clicked, or Esc while a side's speech is made stops
    // the run as at any other moment: no list, no folder of sounds, no message, the window closed.
    void stopDuringSpeech_data()
    {
        QTest::addColumn<int>("by");
        QTest::newRow("screen reader") << int(StopBy::ScreenReader);
        QTest::newRow("click") << int(StopBy::Click);
        QTest::newRow("Esc") << int(StopBy::Escape);
    }
    void stopDuringSpeech()
    {
        QFETCH(int, by);
        InstallScreenReaderText();
        TestDataFolder data;
        data.addUserAndSet();
        for (int k = 1; k <= 4; ++k)
            addCard(QStringLiteral("w%1").arg(k), QStringLiteral("m%1").arg(k));
        m_speech.setRenderTime(3);
        const auto quick = qScopeGuard([this] { m_speech.setRenderTime(0); });
        const int starts = m_speech.starts();
        QTemporaryDir out;
        Prompt::setAnswerer([&out](const Prompt::Question &q) {
            return q.kind == Prompt::SaveFile ? QVariant(out.filePath("list.htm")) : QVariant(1);
        });
        FrmMP3 w;
        w.CmbList->setCurrentIndex(Mp3Export::AllCards);
        w.ChkMp3A->setChecked(true);
        w.ChkSpeech->setChecked(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(askStopDuringSpeech(&w, w.CmdCancel, StopBy(by), [&w] { w.CmdExport_Click(); }));
        QCOMPARE(Prompt::asked().size(), 1); // the list's file, asked before the run
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(m_speech.starts() - starts < 4);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // The window: its enabling rules, the list choices, and an export through it that names the
    // file with the type's extension.
    void window()
    {
        TestDataFolder data;
        data.addUserAndSet();
        addCard("house", "a building");
        {
            FrmMP3 w(QStringLiteral("(5,6)"));
            QCOMPARE(w.CmbList->count(), 1);
        }
        FrmMP3 w;
        QCOMPARE(w.CmbList->count(), 4);
        QCOMPARE(namingLabels(w.CmbSort), QStringList{"Sort by:"}); // for screen readers
        QVERIFY(!w.CmbRepeatA->isEnabled() && !w.CmbRepeatB->isEnabled());
        w.ChkMerge->setChecked(true);
        QVERIFY(w.CmbRepeatA->isEnabled() && w.CmbRepeatB->isEnabled());
        QVERIFY(!w.ChkOnlySpeech->isEnabled());
        w.ChkSpeech->setChecked(true);
        w.ChkOnlySpeech->setChecked(true);
        w.ChkSpeech->setChecked(false);
        QVERIFY(!w.ChkOnlySpeech->isEnabled() && !w.ChkOnlySpeech->isChecked());
        w.ChkMerge->setChecked(false);

        QTemporaryDir out;
        w.CmbList->setCurrentIndex(3);
        w.OptText->setChecked(true);
        Prompt::queueAnswers({out.filePath("mine")});
        w.CmdExport_Click();
        QCOMPARE(Prompt::asked().first().kind, Prompt::SaveFile);
        QVERIFY(Prompt::asked().first().text.endsWith(".txt"));
        QVERIFY(utf16(readFile(out.filePath("mine.txt"))).contains("a building"));
        QVERIFY(QFileInfo(out.filePath("mine_Files")).isDir());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // The closing note counts the cards whose sound could not be made, in the singular for one,
    // and names them.
    void silentCardsNamed_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << QStringList{"house"}
                             << QStringLiteral(
                                    "1 card has a side without sound: it has no recording or "
                                    "pronunciation, and speech was off or failed.\n#1 \u2068house\u2069");
        QTest::newRow("two") << QStringList{"house", ""}
                             << QStringLiteral(
                                    "2 cards have a side without sound: they have no recording or "
                                    "pronunciation, and speech was off or failed.\n#1 \u2068house\u2069, #2");
    }
    void silentCardsNamed()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, expected);
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        for (int i = 0; i < titles.size(); ++i) {
            const int id = addCard(QStringLiteral("side %1").arg(i), QStringLiteral("meaning"));
            Database::exec(QStringLiteral("UPDATE flashcard SET title=?, flashcardnumber=? WHERE id=?"),
                           {titles.at(i), i + 1, id});
        }
        FrmMP3 w;
        w.CmbList->setCurrentIndex(3);
        w.ChkMp3A->setChecked(true);
        QTemporaryDir out;
        Prompt::queueAnswers({out.filePath("mine"), 1});
        w.CmdExport_Click();
        QCOMPARE(Prompt::asked().size(), 2);
        QCOMPARE(Prompt::asked().at(1).text, expected);
    }

    // In Persian every box reads right to left, its box at the right, "MP3" and all.
    void windowPersian()
    {
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("fa"));
        FollowWidgetDirectionInPopups(); // as the program does from its start
        FrmMP3 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.ChkMerge->text(), QStringLiteral("پیوستن پرونده‌های MP3"));
        QCOMPARE(w.ChkMerge->layoutDirection(), Qt::RightToLeft);
        shot(w, QStringLiteral("mp3-fa"));
        useShippedLanguage(QStringLiteral("en"));
    }

    // Each line of the HTML list stands at the side of its own direction, as a browser prints it:
    // a Persian meaning at the right beside an English word and its example at the left, and the
    // other way round.
    void htmlLinesTakeTheirDirection()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (chromium.isEmpty() || pdftotext.isEmpty())
            QSKIP("Chromium and pdftotext are needed");
        TestDataFolder data;
        data.addUserAndSet();
        addCard("apple?", QStringLiteral("سیب سرخ؟\r\nAn apple a day."));
        addCard(QStringLiteral("کتاب؟"), "book.");
        QTemporaryDir out;
        const QString path = out.filePath("list.htm");
        QVERIFY(writeWholeList(path));
        QTemporaryDir profile;
        const QString pdf = out.filePath("list.pdf");
        QProcess p;
        p.start(chromium, headlessChromium(profile.path())
                              << "--no-pdf-header-footer"
                              << "--print-to-pdf=" + pdf << QUrl::fromLocalFile(path).toString());
        QVERIFY(p.waitForFinished(60000));
        p.start(pdftotext, {"-bbox", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\""));
        const double middle = page.match(boxes).captured(1).toDouble() / 2;
        QVERIFY2(middle > 0, qPrintable(boxes));
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        int persianWords = 0;
        int entryWords = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString text = m.captured(3);
            const double left = m.captured(1).toDouble();
            const double right = m.captured(2).toDouble();
            if (text.contains(persian)) {
                ++persianWords;
                QVERIFY2(left > middle, qPrintable(text));
            } else if (QStringList{"apple?", "An", "apple", "a", "day.", "book."}.contains(text)) {
                ++entryWords;
                QVERIFY2(right < middle, qPrintable(text));
            }
        }
        QCOMPARE(persianWords, 3);
        QCOMPARE(entryWords, 6);
    }

    // The HTML list as a browser shows it: every card's two texts as written, Persian and all.
    void htmlInBrowser()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("Chromium is not installed");
        TestDataFolder data;
        data.addUserAndSet();
        addCard("a < b & c", "first line\r\nsecond line");
        addCard(QStringLiteral("کتاب"), QStringLiteral("book"));
        QTemporaryDir out;
        const QString path = out.filePath("list.htm");
        QVERIFY(writeWholeList(path));
        QTemporaryDir profile;
        QProcess p;
        p.start(chromium, headlessChromium(profile.path())
                              << "--dump-dom" << QUrl::fromLocalFile(path).toString());
        QVERIFY(p.waitForFinished(60000));
        const QString dom = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(dom.contains("a &lt; b &amp; c"), qPrintable(dom.left(2000)));
        QVERIFY(dom.contains("first line<br>second line"));
        QVERIFY(dom.contains(QStringLiteral("کتاب")));
        QVERIFY(dom.contains("book"));
    }
};

QTEST_MAIN(TstMp3Export)
#include "tst_mp3export.moc"
