// Every road into a card side's stored text holds the side's bound, and says what it left out.
#include "authoring/cardadder.h"
#include "authoring/sheetinsert.h"
#include "cards/cardcopy.h"
#include "cards/cardsidestore.h"
#include "cards/cardsideview.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "platform/richtext/rtfpictures.h"
#include "print/printcard.h"
#include "print/printoptions.h"
#include "print/printselection.h"
#include "setfiles/backupfileexport.h"
#include "setfiles/backupfileimport.h"
#include "setfiles/importtarget.h"
#include "setfiles/mediafolder.h"
#include "setfiles/recordwriter.h"
#include "setfiles/setfileexport.h"
#include "setfiles/setfileimport.h"
#include "setfiles/setfilev2.h"
#include "support/testdatafolder.h"
#include "setfiles/support_setfiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace SetFileTest;

namespace {

// A picture group of that many bytes (a PNG's signature, then filler): the gate never decodes.
QString pictureGroup(int bytes)
{
    QByteArray data("\x89PNG\r\n\x1a\n", 8);
    data.append(QByteArray(bytes - data.size(), 'p'));
    return QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(data.toHex()) + QLatin1Char('}');
}

// Words, a large picture and a small one: past the bound together, within it without the large.
QString overBound()
{
    return QStringLiteral("{\\rtf1\\ansi words ") + pictureGroup(1600 * 1000) + pictureGroup(600 * 1000) +
           QStringLiteral(" more words}");
}

// What a road stored, and what was said of it.
struct Stored
{
    int cardId = 0;
    QStringList said;
};
using Road = std::function<Stored(const QString &rtf)>;

// The card a road stored last.
int lastCard()
{
    return Database::scalar(QStringLiteral("SELECT max(id) FROM flashcard")).toInt();
}

// A card of the current set whose side A holds rtf as a set or database from elsewhere wrote it:
// in its column, or with file in its text file.
int rawCard(const QString &rtf, bool file)
{
    FlashCardRecord c;
    c.libraryid = appState().LibraryId();
    c.userid = appState().UserId();
    c.title = QStringLiteral("raw");
    c.qnrtext = QStringLiteral("x");
    const int id = c.insert();
    if (file && !(MediaStore::makeSetFolders(c.libraryid) &&
                  MediaStore::writeTextFile(MediaStore::textFilePath(c.libraryid, 0, c.guid), rtf)))
        return 0;
    Database::exec(QStringLiteral("UPDATE flashcard SET qnrtext=? WHERE id=?"),
                   {file ? QString::fromLatin1(MediaStore::FileMarker) : rtf, id});
    return id;
}

// The side's gate tells its own teller on every road but the spreadsheet window's.
struct Teller
{
    QStringList said;
    Teller()
    {
        SideText::setTeller([this](const QString &text) { said << text; });
    }
    ~Teller() { SideText::setTeller({}); }
};

// A backup of the current set, with its media, written and restored over the same set.
Stored restoredBackup(const QString &rtf)
{
    const int id = rawCard(rtf, true);
    const int set = appState().LibraryId();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("words.qdt2"));
    if (!BackupFileExport::write(set, path, false, true))
        return {};
    Teller teller;
    answer({{}, {}, {6}, {}});
    BackupFileImport::ImportBackupFile(path);
    Stored s{id, teller.said};
    // The confirmation, then what the import's one message said.
    s.said += messages().mid(1);
    return s;
}

// What a card view is given of a side's text.
class TextView : public CardSideView
{
public:
    QString rtf;
    void setRTFText(const QString &v) override { rtf = v; }
    void setVisible(bool) override {}
    void setQnAns(int) override {}
    void setId(int) override {}
    void setPercent(int) override {}
    void setShow(int) override {}
    void setTitle(const QString &) override {}
    void setImgFiles(const QString &) override {}
    void setDetail1(const QString &) override {}
    void setGuid(const QString &) override {}
    void setTestMod(const QString &) override {}
    void setFlashMod(int) override {}
    void setLabel(const QString &) override {}
    void setBoxNumber(int) override {}
    void setLibraryID(int) override {}
    void setAudiofilename(const QString &) override {}
    void setImageFilename(const QString &) override {}
    void setVideofilename(const QString &) override {}
    void setFlashtype(const QString &) override {}
    void setReadStatus(int) override {}
    void SetFocus() override {}
};

// A reader of a stored side: what it takes as the side's text.
using Reader = std::function<QString(const FlashCardRecord &card)>;

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Reader)

class TstSideTextRoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roadsHoldTheBound_data();
    void roadsHoldTheBound();
    void readersHoldTheBound_data();
    void readersHoldTheBound();
    void unshownPicturesLeftOutFirst();
};

void TstSideTextRoads::roadsHoldTheBound_data()
{
    QTest::addColumn<Road>("road");
    QTest::newRow("card view edit") << Road([](const QString &rtf) {
        const int id = rawCard(QStringLiteral("short"), false);
        const FlashCardRecord c = *FlashCardRecord::load(id);
        Teller teller;
        CardSideStore::instance().saveRichText(id, 0, c.libraryid, c.guid, rtf, MediaStore::MaxColumnRtf);
        return Stored{id, teller.said};
    });
    QTest::newRow("add window") << Road([](const QString &rtf) {
        NewCard card;
        card.title = QStringLiteral("added");
        card.sideA.rtf = rtf;
        card.sideA.text = QStringLiteral("words");
        Teller teller;
        const int id = CardAdder::store(card).id;
        return Stored{id, teller.said};
    });
    QTest::newRow("spreadsheet window") << Road([](const QString &rtf) {
        SheetRow row;
        row.CellA = row.TextA = QStringLiteral("words");
        row.RtfA = rtf;
        row.RtfCells = 1;
        Teller teller;
        const SheetInsert::Result r = SheetInsert::insert({row}, [](const QString &) { return 6; });
        return Stored{lastCard(), teller.said + r.notes};
    });
    QTest::newRow("set file 2.07, side text file") << Road([](const QString &rtf) {
        // Set files carry a long side in a text file beside them: a text field holds 64 KB.
        QTemporaryDir media;
        const QString guid(16, QLatin1Char('A'));
        if (!QDir(media.path()).mkdir(QStringLiteral("text")) ||
            !MediaStore::writeTextFile(
                media.filePath(QStringLiteral("text/qn") + guid + QStringLiteral(".dat")), rtf))
            return Stored{};
        QStringList fields = smallFileFields();
        fields[Card1 + 5] = QString::fromLatin1(MediaStore::FileMarker);
        const SetFileV2 content = SetFileV2::parse(fileBytes(SetFileV2::Header207, fields));
        ImportTarget target;
        target.stop = false;
        target.newSet = true;
        target.NewSetName = QStringLiteral("Imported");
        Teller teller;
        SetFileImport::store(content, target, MediaFolder(media.path()));
        // The file's first card, whose guid the fresh set keeps.
        const int card =
            Database::scalar(QStringLiteral("SELECT id FROM flashcard WHERE guid=? AND libraryid=?"),
                             {guid, setNamed(QStringLiteral("Imported"))})
                .toInt();
        return Stored{card, teller.said};
    });
    QTest::newRow("backup 2.8, side text file")
        << Road([](const QString &rtf) { return restoredBackup(rtf); });
    QTest::newRow("card copy") << Road([](const QString &rtf) {
        const int id = rawCard(rtf, true);
        const int target =
            AddLibrary(QStringLiteral("Copies"), appState().UserId(), QStringLiteral("Day{1}"), QString());
        Teller teller;
        const int copy = CopyFlashCard(id, target, appState().UserId(), false, -1);
        return Stored{copy, teller.said};
    });
}

// The same payload down each road: the side stored holds the bound, keeps its words and the
// picture that fits, and what was left out is said once.
void TstSideTextRoads::roadsHoldTheBound()
{
    QFETCH(Road, road);
    TestDataFolder data;
    data.addUserAndSet();
    const QString rtf = overBound();
    QVERIFY(rtf.size() > SideText::MaxChars);

    const Stored stored = road(rtf);
    QVERIFY(stored.cardId > 0);
    const FlashCardRecord card = *FlashCardRecord::load(stored.cardId);
    const SideText::Read side = SideText::read(card.libraryid, 0, card.guid, card.qnrtext);
    QCOMPARE(side.status, SideText::Status::Read);
    QVERIFY2(side.rtf.size() <= SideText::MaxChars, qPrintable(QString::number(side.rtf.size())));
    QVERIFY(side.rtf.contains(QLatin1String("words")));
    QVERIFY(side.rtf.contains(QLatin1String("more words")));
    const QList<RtfPictures::Picture> pictures = RtfPictures::find(QStringView(side.rtf));
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.at(0).end - pictures.at(0).begin, qsizetype(pictureGroup(600 * 1000).size()));

    SideText::Admitted leftOut;
    leftOut.picturesLeftOut = 1;
    const QString said = SideText::leftOutText(leftOut);
    QVERIFY(!said.isEmpty());
    QCOMPARE(stored.said.filter(said).size(), 1);
}

void TstSideTextRoads::readersHoldTheBound_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<bool>("inFile"); // the side in its text file, else in its column
    const Reader views([](const FlashCardRecord &card) {
        TextView view;
        ShowFlashCardSide(view, card.side(0), false);
        return view.rtf;
    });
    const Reader print([](const FlashCardRecord &card) {
        PrintOptions options;
        options.list = PrintOptions::AllCards;
        const QList<PrintCard> cards = PrintSelection::gather(options, card.userid, card.libraryid, 46000);
        return cards.isEmpty() ? QStringLiteral("no card") : cards.first().QnText;
    });
    const Reader exports([](const FlashCardRecord &card) {
        return ReadSideRtf(card.qnrtext, card.guid, QStringLiteral("qn"));
    });
    // A set's file carries the side as the words that say it is too large, not its text.
    const auto written = [](const std::function<bool(int setId, const QString &path)> &write) {
        return Reader([write](const FlashCardRecord &card) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("out"));
            if (!write(card.libraryid, path))
                return QStringLiteral("not written");
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QStringLiteral("not written");
            // The words as the file writes a text.
            QBuffer words;
            words.open(QIODevice::WriteOnly);
            {
                RecordWriter out(words);
                out.text(SideText::tooLargeText());
            }
            return file.readAll().contains(words.data()) ? SideText::tooLargeText()
                                                         : QStringLiteral("no words");
        });
    };
    const Reader setFile = written([](int setId, const QString &path) {
        return SetFileExport::write(setId, path, true, true, nullptr);
    });
    const Reader backup = written([](int setId, const QString &path) {
        return BackupFileExport::write(setId, path, true, false, nullptr);
    });
    QTest::newRow("card and study views, text file") << views << true;
    QTest::newRow("card and study views, column") << views << false;
    QTest::newRow("print and Anki export, text file") << print << true;
    QTest::newRow("print and Anki export, column") << print << false;
    QTest::newRow("phone, sound and test exports, text file") << exports << true;
    QTest::newRow("phone, sound and test exports, column") << exports << false;
    QTest::newRow("set file export, column") << setFile << false;
    QTest::newRow("backup export, column") << backup << false;
}

// A side stored past the bound by a set or database from elsewhere is never read whole: every
// reader of it is told it is too large, and shows, prints and exports that.
void TstSideTextRoads::readersHoldTheBound()
{
    QFETCH(Reader, reader);
    QFETCH(bool, inFile);
    TestDataFolder data;
    data.addUserAndSet();
    const int id = rawCard(QStringLiteral("{\\rtf1 short}"), inFile);
    const FlashCardRecord stored = *FlashCardRecord::load(id);
    if (inFile) {
        // 100 million characters, of which nothing is written: the file's size alone says it.
        QFile file(MediaStore::textFilePath(stored.libraryid, 0, stored.guid));
        QVERIFY(file.resize(200'000'000));
    } else {
        Database::exec(
            QStringLiteral("UPDATE flashcard SET qnrtext=? WHERE id=?"),
            {QStringLiteral("{\\rtf1 ") + QString(SideText::MaxChars, QLatin1Char('w')) + QLatin1Char('}'),
             id});
    }
    const FlashCardRecord card = *FlashCardRecord::load(id);
    // Measured where it is stored: the card read holds a stand-in, not the side.
    if (!inFile)
        QVERIFY2(card.qnrtext.size() < 16, qPrintable(QString::number(card.qnrtext.size())));
    QCOMPARE(reader(card), SideText::tooLargeText());
    QCOMPARE(SideText::read(card.libraryid, 0, card.guid, card.qnrtext).status, SideText::Status::TooLarge);
}

// A picture's stand-in for older readers, which no reader shows, is left out before any picture
// that is shown, and is not said: nothing the user sees went.
void TstSideTextRoads::unshownPicturesLeftOutFirst()
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi words {\\*\\shppict ") + pictureGroup(1200 * 1000) +
                        QStringLiteral("}{\\nonshppict ") + pictureGroup(1000 * 1000) + QStringLiteral("} more words}");
    QVERIFY(rtf.size() > SideText::MaxChars);
    const QList<RtfPictures::Picture> found = RtfPictures::find(QStringView(rtf));
    QCOMPARE(found.size(), 2);
    QVERIFY(!found.at(0).skipped && found.at(1).skipped);
    Teller teller;
    const SideText::Admitted admitted = SideText::admit(rtf);
    QVERIFY(admitted.rtf.size() <= SideText::MaxChars);
    QCOMPARE(admitted.picturesLeftOut, 0);
    QVERIFY(!admitted.textLeftOut);
    const QList<RtfPictures::Picture> kept = RtfPictures::find(QStringView(admitted.rtf));
    QCOMPARE(kept.size(), 1);
    QVERIFY(!kept.at(0).skipped);
    QCOMPARE(kept.at(0).end - kept.at(0).begin, qsizetype(pictureGroup(1200 * 1000).size()));
    QCOMPARE(teller.said, QStringList());
}

QTEST_MAIN(TstSideTextRoads)
#include "tst_sidetextroads.moc"
