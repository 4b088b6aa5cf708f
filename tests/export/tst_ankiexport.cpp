// The Anki package: the window with its options, the pictures and sounds of the sides, and the
// package read back as Anki reads it (the zip, the media map and the collection's tables).
#include "print/support_print.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/screenreaderlabels.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support_export.h"

#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "export/ankicollection.h"
#include "export/ankiexport.h"
#include "export/frmandroid.h"
#include "platform/files/pathutils.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "print/cardsiderenderer.h"
#include "print/printselection.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const QChar Separator(31);

QStringList messages()
{
    QStringList texts;
    for (const Prompt::Question &q : Prompt::asked())
        if (q.kind == Prompt::MessageBox)
            texts << q.text;
    return texts;
}

int saveQuestions()
{
    int n = 0;
    for (const Prompt::Question &q : Prompt::asked())
        n += q.kind == Prompt::SaveFile;
    return n;
}

// Answers the save dialog with path (empty: cancelled) and every message with OK.
void answerSave(const QString &path)
{
    Prompt::clear();
    Prompt::setAnswerer([path](const Prompt::Question &q) -> QVariant {
        if (q.kind == Prompt::SaveFile)
            return path;
        return 1;
    });
}

struct Card
{
    int id = 0;
    QString guid;
    int number = 0;
};

// A card of the current set; recordings are written under the side's fixed name.
Card addAnkiCard(const QString &a, const QString &b, const QString &pictureA = QString(),
                 const QString &pictureB = QString(), int recordingA = 0, int recordingB = 0)
{
    FlashCardRecord c;
    c.userid = appState().UserId();
    c.libraryid = appState().LibraryId();
    c.guid = NewGuid();
    c.qnrtext = a.isEmpty() ? QString() : rtfText(a);
    c.ansrtext = b.isEmpty() ? QString() : rtfText(b);
    c.qnImage = pictureA;
    c.ansImage = pictureB;
    c.qntype = (a.isEmpty() ? 0 : 1) | (pictureA.isEmpty() ? 0 : 4);
    c.anstype = (b.isEmpty() ? 0 : 1) | (pictureB.isEmpty() ? 0 : 4);
    const auto record = [&](int bytes, const QString &prefix) {
        if (bytes <= 0)
            return QString();
        const QString name = prefix + c.guid + QStringLiteral(".mp3");
        const QString path = MediaStore::filePath(c.libraryid, MediaStore::Audio, name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, QByteArray(bytes, char(prefix.size())));
        return name;
    };
    c.qnaudio = record(recordingA, QStringLiteral("qnaudio"));
    c.ansaudio = record(recordingB, QStringLiteral("ansaudio"));
    const int id = c.insert();
    const QVariantList row =
        *Database::values(QStringLiteral("SELECT guid, flashcardnumber FROM flashcard WHERE id=?"), {id}, 2);
    return {id, row.at(0).toString(), row.at(1).toInt()};
}

// The set's cards as a run gathers them today, their texts plain.
QList<PrintCard> plainCards(int set)
{
    PrintOptions o;
    o.plainTexts = true;
    return PrintSelection::gather(o, appState().UserId(), set, SerialDate::today());
}

// A picture of the set's own, by its file name.
QString addSetPicture(const QString &name, const QByteArray &bytes)
{
    const QString path = MediaStore::filePath(appState().LibraryId(), MediaStore::Image, name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, bytes);
    return name;
}

QString picturePiece(const QString &name)
{
    return QStringLiteral("<div><img src=\"%1\" /></div>").arg(name);
}

// The package read back: its entries by name, the media map, and the collection in a file.
struct Package
{
    QMap<QString, QByteArray> entries;
    QStringList order;
    QJsonObject media;
    QTemporaryDir dir;
    QString collection;

    explicit Package(const QString &path)
    {
        for (const auto &[name, bytes] : readZip(path)) {
            entries.insert(name, bytes);
            order << name;
        }
        media = QJsonDocument::fromJson(entries.value(QStringLiteral("media"))).object();
        collection = dir.filePath(QStringLiteral("collection.anki2"));
        writeFile(collection, entries.value(QStringLiteral("collection.anki2")));
    }
    // The file of that name through the media map.
    QByteArray file(const QString &name) const
    {
        for (auto it = media.begin(); it != media.end(); ++it)
            if (it.value().toString() == name)
                return entries.value(it.key());
        return {};
    }
    QStringList mapNames() const
    {
        QStringList names;
        for (int k = 0; k < media.size(); ++k)
            names << media.value(QString::number(k)).toString();
        return names;
    }
};

// Runs queries on a collection through its own connection.
class Collection
{
public:
    explicit Collection(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anki"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~Collection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("anki"));
    }
    QList<QVariantList> rows(const QString &sql, int columns)
    {
        QList<QVariantList> result;
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            return result;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << q.value(c);
            result << row;
        }
        return result;
    }
    QVariant value(const QString &sql) { return rows(sql, 1).value(0).value(0); }

private:
    QSqlDatabase m_db;
};

QImage png(const QByteArray &bytes)
{
    return QImage::fromData(bytes, "PNG");
}

// The window with its run's choices; Export clicked after the given setup.
FrmAndroid *window(const QString &ids = QString())
{
    FrmAndroid *w = FrmAndroid::open(nullptr, ids);
    return w;
}
} // namespace

class TestAnkiExport : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        Prompt::clear();
    }

    void cleanup()
    {
        if (FrmAndroid *w = FrmAndroid::instance())
            delete w;
        Prompt::setAnswerer({});
        Prompt::clear();
        m_data.reset();
    }

    // The package over an earlier one on a disk that fills at any point of it: either the whole
    // new package stands and the window says nothing, or the earlier one stands byte for byte,
    // nothing else is left, and the message says the disk is full and names the package.
    void fullDisk_data() { SmallDisk::pointRows(); }

    void fullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        const auto exportTo = [](const QString &path) {
            answerSave(path);
            FrmAndroid *w = window();
            w->ChkAudioA->setChecked(true);
            w->CmdPrint_Click();
            delete FrmAndroid::instance();
            return messages();
        };
        for (int k = 1; k <= 3; ++k)
            addAnkiCard(QStringLiteral("word %1").arg(k), QStringLiteral("meaning %1").arg(k), {}, {},
                        9000 * k);
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 4 << 20);
        QVERIFY(disk.isMounted());
        const QString path = dir.filePath(QStringLiteral("words.apkg"));
        QCOMPARE(exportTo(path), QStringList());
        addAnkiCard(QStringLiteral("word 4"), QStringLiteral("meaning 4"), {}, {}, 20000);
        QTemporaryDir elsewhere;
        QCOMPARE(exportTo(elsewhere.filePath(QStringLiteral("words.apkg"))), QStringList());
        const QMap<QString, QByteArray> reference = SmallDisk::tree(elsewhere.path());
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference))));

        const QStringList said = exportTo(path);
        const bool done = said.isEmpty();
        // The collection holds the moment of the export, so the package's length may differ by a
        // little from the one measured.
        if (point == SmallDisk::Enough)
            QVERIFY(done);
        else if (point != SmallDisk::InsideLastChunk)
            QVERIFY(!done);
        const QString problem =
            SmallDisk::outcomeProblem(done, false, before, reference, SmallDisk::tree(dir.path()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (done)
            return;
        const QString full = GetLangText(QStringLiteral("writenospace"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(GetLangText(QStringLiteral("ankinotwritten")) + QLatin1Char('\n') +
                                         full.section(QStringLiteral("%1"), 0, 0)),
                 qPrintable(said.first()));
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("list");
        QTest::newRow("en") << "en"
                            << ""
                            << "Export Android(Anki)"
                            << "All cards";
        QTest::newRow("en, ticked cards") << "en"
                                          << "(1,2)"
                                          << "Export Android(Anki)"
                                          << "List";
        QTest::newRow("fa") << "fa"
                            << ""
                            << "برون‌بری اندروید (انکی)"
                            << "همهٔ کارت‌ها";
    }

    void defaults()
    {
        QFETCH(QString, language);
        QFETCH(QString, ids);
        QFETCH(QString, title);
        QFETCH(QString, list);
        useShippedLanguage(language);
        FrmAndroid *w = window(ids);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->TxtName->text(),
                 QStringLiteral("Words") + interfaceLocale().toString(QDate::currentDate(), "MM-dd-yyyy"));
        QCOMPARE(w->CmbList->currentText(), list);
        QCOMPARE(w->CmbList->count(), ids.isEmpty() ? 3 : 4);
        QCOMPARE(w->CmbQuality->count(), 5);
        QCOMPARE(w->CmbQuality->currentText(), QStringLiteral("1"));
        QCOMPARE(w->CmbStart->currentText(), QStringLiteral("1"));
        QCOMPARE(w->CmbEnd->currentText(), QStringLiteral("15"));
        QCOMPARE(w->TxtWidth->text(), QStringLiteral("300"));
        QCOMPARE(w->CmbSort->count(), 6);
        QCOMPARE(w->CmbSort->currentIndex(), 0);
        QVERIFY(w->ChkPrintSide[0]->isChecked() && w->ChkPrintSide[1]->isChecked());
        QVERIFY(w->ChkRemoveEnters->isChecked() && w->ChkPic->isChecked());
        QVERIFY(!w->ChkSpeech->isChecked() && !w->ChkAudioA->isChecked() && !w->ChkAudioB->isChecked());
        QCOMPARE(w->layoutDirection(), language == "fa" ? Qt::RightToLeft : Qt::LeftToRight);
        // Each box is named by its label for screen readers.
        for (QWidget *box : std::initializer_list<QWidget *>{w->TxtName, w->CmbList, w->CmbQuality,
                                                             w->CmbStart, w->TxtWidth, w->CmbEnd, w->CmbSort})
            QVERIFY2(namingLabels(box).size() == 1, qPrintable(box->objectName()));
        shot(*w, QStringLiteral("frmandroid-%1%2").arg(language, ids.isEmpty() ? "" : "-list"));
        // A choice cut short in its box reads whole in the tooltip.
        w->CmbList->setCurrentIndex(1);
        QCOMPARE(w->CmbList->toolTip(), w->CmbList->currentText());
    }

    void names()
    {
        QCOMPARE(FrmAndroid::defaultDeckName(QStringLiteral("Words"), QDate(2023, 12, 31)),
                 QStringLiteral("Words12-31-2023"));
        QCOMPARE(FrmAndroid::proposedFileName(QDateTime(QDate(2023, 12, 31), QTime(14, 5, 9))),
                 QStringLiteral("Morvik Quendal 12-31-2023 14-05-09"));
        // In Persian, in Persian digits.
        const QString before = appState().Language();
        appState().setLanguageMember(QStringLiteral("fa"));
        const QString deck = FrmAndroid::defaultDeckName(QStringLiteral("Words"), QDate(2023, 12, 31));
        // The file's name follows the system, whatever language the program speaks.
        const QString file = FrmAndroid::proposedFileName(QDateTime(QDate(2023, 12, 31), QTime(14, 5, 9)));
        appState().setLanguageMember(before);
        QCOMPARE(deck, QStringLiteral("Words۱۲-۳۱-۲۰۲۳"));
        QCOMPARE(file, QStringLiteral("Morvik Quendal 12-31-2023 14-05-09"));
    }

    // Five cards: text only, a picture, a sound, a picture and sounds on both sides, a long
    // side; read back as Anki reads a package.
    void package()
    {
        const int set = appState().LibraryId();
        const Card text = addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"));
        const Card picture = addAnkiCard(
            QStringLiteral("two"), QString(), writePicture(set, QStringLiteral("p2.png"), Qt::red),
            writePicture(set, QStringLiteral("p2b.png"), Qt::blue, {}, {120, 90}));
        const Card sound = addAnkiCard(QStringLiteral("three"), QStringLiteral("tres"), {}, {}, 100);
        const Card both = addAnkiCard(QStringLiteral("four"), QStringLiteral("cuatro"),
                                      writePicture(set, QStringLiteral("p4.png"), Qt::green),
                                      writePicture(set, QStringLiteral("p4b.png"), Qt::yellow), 200, 300);
        const Card longSide =
            addAnkiCard(QStringLiteral("five"), QStringList(40, QStringLiteral("a long line")).join('\n'));

        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("cards"));
        answerSave(chosen);
        FrmAndroid *w = window();
        w->TxtName->setText(QStringLiteral("My \"quoted\" deck \\ 'five'"));
        w->CmbQuality->setCurrentIndex(1);
        w->ChkAudioA->setChecked(true);
        w->ChkAudioB->setChecked(true);
        QPointer<FrmAndroid> alive(w);
        w->CmdPrint_Click();
        QVERIFY(messages().isEmpty());
        QCOMPARE(saveQuestions(), 1);
        QVERIFY2(QFile::exists(chosen + ".apkg"), "the saved file gets .apkg");
        QVERIFY(!QFile::exists(chosen));
        QTRY_VERIFY(!alive || !alive->isVisible());

        Package p(chosen + ".apkg");
        // The media entries are numbered in the order of the map, which names every file once.
        const QStringList expected{
            // side B pass: side B's pictures, then side A's sound
            "b" + text.guid + ".png", "b" + picture.guid + ".png", "b" + sound.guid + ".png",
            "a" + sound.guid + ".mp3", "bp" + both.guid + ".png", "b" + both.guid + ".png",
            "a" + both.guid + ".mp3", "b" + longSide.guid + ".png",
            // side A pass: side A's pictures, then side B's sound
            "a" + text.guid + ".png", "ap" + picture.guid + ".png", "a" + picture.guid + ".png",
            "a" + sound.guid + ".png", "ap" + both.guid + ".png", "a" + both.guid + ".png",
            "b" + both.guid + ".mp3", "a" + longSide.guid + ".png"};
        QCOMPARE(p.mapNames(), expected);
        QCOMPARE(p.media.size(), expected.size());
        QStringList numbered;
        for (int k = 0; k < expected.size(); ++k)
            numbered << QString::number(k);
        QCOMPARE(p.order, QStringList{"collection.anki2"} + numbered + QStringList{"media"});

        // Pictures: text pictures at 300 x quality 2; own pictures at their own size.
        QCOMPARE(png(p.file("a" + text.guid + ".png")).width(), 600);
        QCOMPARE(png(p.file("b" + text.guid + ".png")).width(), 600);
        QCOMPARE(png(p.file("ap" + picture.guid + ".png")).size(), QSize(200, 150));
        QCOMPARE(png(p.file("b" + picture.guid + ".png")).size(), QSize(120, 90)); // no text: the picture
        QCOMPARE(png(p.file("b" + picture.guid + ".png")).pixelColor(60, 45), QColor(Qt::blue));
        QVERIFY(png(p.file("b" + longSide.guid + ".png")).height() >
                5 * png(p.file("b" + text.guid + ".png")).height());
        QCOMPARE(p.file("a" + sound.guid + ".mp3").size(), 100);
        QCOMPARE(p.file("b" + both.guid + ".mp3"), QByteArray(300, char(QStringLiteral("ansaudio").size())));

        Collection col(p.collection);
        QCOMPARE(col.value("SELECT ver FROM col").toInt(), 11);
        const QJsonObject decks =
            QJsonDocument::fromJson(col.value("SELECT decks FROM col").toString().toUtf8()).object();
        QStringList deckNames;
        qint64 deckId = 0;
        for (const QJsonValue &d : decks) {
            deckNames << d[QStringLiteral("name")].toString();
            if (d[QStringLiteral("name")].toString() != QLatin1String("Default"))
                deckId = d[QStringLiteral("id")].toInteger();
        }
        deckNames.sort();
        QCOMPARE(deckNames, (QStringList{"Default", "My \"quoted\" deck \\ 'five'"}));
        QVERIFY(!QJsonDocument::fromJson(col.value("SELECT models FROM col").toString().toUtf8()).isNull());
        QVERIFY(!QJsonDocument::fromJson(col.value("SELECT dconf FROM col").toString().toUtf8()).isNull());
        QVERIFY(!QJsonDocument::fromJson(col.value("SELECT conf FROM col").toString().toUtf8()).isNull());
        QCOMPARE(col.value("SELECT count(*) FROM revlog").toInt(), 0);
        QCOMPARE(col.value("SELECT count(*) FROM graves").toInt(), 0);

        const QList<QVariantList> rows =
            col.rows("SELECT n.guid, n.flds, n.sfld, n.csum, c.due, c.did, c.type, c.queue, "
                     "(SELECT count(*) FROM cards WHERE nid=n.id) FROM notes n JOIN cards c ON c.nid=n.id "
                     "ORDER BY c.due",
                     9);
        QCOMPARE(rows.size(), 5);
        const QList<Card> cards{text, picture, sound, both, longSide};
        const QStringList fields{
            picturePiece("a" + text.guid + ".png") + Separator + picturePiece("b" + text.guid + ".png"),
            picturePiece("a" + picture.guid + ".png") + picturePiece("ap" + picture.guid + ".png") +
                Separator + picturePiece("b" + picture.guid + ".png"),
            "[sound:a" + sound.guid + ".mp3]" + picturePiece("a" + sound.guid + ".png") + Separator +
                picturePiece("b" + sound.guid + ".png"),
            "[sound:a" + both.guid + ".mp3]" + picturePiece("a" + both.guid + ".png") +
                picturePiece("ap" + both.guid + ".png") + Separator + "[sound:b" + both.guid + ".mp3]" +
                picturePiece("b" + both.guid + ".png") + picturePiece("bp" + both.guid + ".png"),
            picturePiece("a" + longSide.guid + ".png") + Separator +
                picturePiece("b" + longSide.guid + ".png")};
        for (int k = 0; k < 5; ++k) {
            const QVariantList &r = rows.at(k);
            QCOMPARE(r.at(0).toString(), cards.at(k).guid);
            QCOMPARE(r.at(1).toString(), fields.at(k));
            QCOMPARE(r.at(4).toLongLong(), cards.at(k).number + 100000LL);
            QCOMPARE(r.at(5).toLongLong(), deckId);
            QCOMPARE(r.at(6).toInt(), 0); // a new card
            QCOMPARE(r.at(7).toInt(), 0);
            QCOMPARE(r.at(8).toInt(), 1);
            // Every name the fields use is in the map.
            static const QRegularExpression used(QStringLiteral("(?:src=\"|\\[sound:)([^\"\\]]+)"));
            for (auto m = used.globalMatch(r.at(1).toString()); m.hasNext();)
                QVERIFY2(expected.contains(m.next().captured(1)), qPrintable(r.at(1).toString()));
        }
        // The sort text keeps the picture's name where its tag stood; the checksum is of it.
        const QString sortText = " a" + text.guid + ".png ";
        QCOMPARE(rows.at(0).at(2).toString(), sortText);
        QCOMPARE(rows.at(0).at(3).toLongLong(),
                 QCryptographicHash::hash(sortText.toUtf8(), QCryptographicHash::Sha1)
                     .toHex()
                     .left(8)
                     .toLongLong(nullptr, 16));
        QCOMPARE(rows.at(2).at(2).toString(), "[sound:a" + sound.guid + ".mp3] a" + sound.guid + ".png ");
        // Nothing of the run stays in the data folder.
        QCOMPARE(QDir(m_data->path()).entryList({"tempand*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QList<int>>("positions"); // empty: "List is empty!"
        QTest::newRow("1 to 15 over 5 cards") << "1"
                                              << "15" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("2 to 4") << "2"
                                << "4" << QList<int>{2, 3, 4};
        QTest::newRow("one card") << "5"
                                  << "5" << QList<int>{5};
        QTest::newRow("start 0") << "0"
                                 << "3" << QList<int>{};
        QTest::newRow("end below start") << "4"
                                         << "2" << QList<int>{};
        QTest::newRow("start beyond the cards") << "6"
                                                << "9" << QList<int>{};
        QTest::newRow("no number") << "x"
                                   << "3" << QList<int>{};
    }

    void ranges()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QList<int>, positions);
        QList<Card> cards;
        for (int k = 1; k <= 5; ++k)
            cards << addAnkiCard(QStringLiteral("w%1").arg(k), QStringLiteral("m%1").arg(k));
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("range.apkg"));
        answerSave(chosen);
        FrmAndroid *w = window();
        w->CmbStart->setEditText(start);
        w->CmbEnd->setEditText(end);
        // No pass: the notes still name the sides' pictures and the map is empty.
        w->ChkPrintSide[0]->setChecked(false);
        w->ChkPrintSide[1]->setChecked(false);
        w->CmdPrint_Click();
        if (positions.isEmpty()) {
            QCOMPARE(messages(), QStringList{"List is empty!"});
            QVERIFY(!QFile::exists(chosen));
            QVERIFY(w->isVisible());
            QVERIFY(!w->ExportBusy);
            return;
        }
        QVERIFY(messages().isEmpty());
        Package p(chosen);
        QCOMPARE(p.entries.value("media"), QByteArray("{}\r\n"));
        Collection col(p.collection);
        QStringList guids;
        for (const QVariantList &r : col.rows("SELECT guid FROM notes ORDER BY id", 1))
            guids << r.at(0).toString();
        QStringList expected;
        for (int k : positions)
            expected << cards.at(k - 1).guid;
        QCOMPARE(guids, expected);
        QCOMPARE(col.value("SELECT count(*) FROM cards").toInt(), int(positions.size()));
        QCOMPARE(col.value("SELECT flds FROM notes ORDER BY id LIMIT 1").toString(),
                 AnkiExport::fieldsText(expected.at(0), 0, 0));
    }

    // A picture that cannot be decoded within the bounds is named before the run begins: "No" ends
    // the export with nothing written; "Yes" writes the cards without it, their other pictures kept.
    void unreadablePicture_data()
    {
        QTest::addColumn<bool>("go");
        QTest::newRow("stop") << false;
        QTest::newRow("without it") << true;
    }

    void unreadablePicture()
    {
        QFETCH(bool, go);
        const int set = appState().LibraryId();
        const QString damaged = QStringLiteral("damaged.png");
        const QString path = MediaStore::filePath(set, MediaStore::Image, damaged);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Claims 20,000 by 20,000 pixels.
        writeFile(path, QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200004e2000004e200806000000"));
        const Card good = addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"),
                                      writePicture(set, QStringLiteral("fine.png"), Qt::red));
        const Card bad = addAnkiCard(QStringLiteral("two"), QStringLiteral("dos"), {}, damaged);
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("cards.apkg"));
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::SaveFile)
                return chosen;
            return go ? 6 : 7;
        });
        FrmAndroid *w = window();
        w->CmdPrint_Click();
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().at(0).contains(QStringLiteral("%1 (B)").arg(bad.number)),
                 qPrintable(messages().at(0)));
        QVERIFY(!messages().at(0).contains(QStringLiteral("%1 (A)").arg(good.number)));
        QCOMPARE(QFile::exists(chosen), go);
        if (!go)
            return;
        Package p(chosen);
        QVERIFY(p.entries.contains(QStringLiteral("media")));
        QVERIFY(p.media.contains(QStringLiteral("0")));
        const QStringList files = [&] {
            QStringList names;
            for (const QJsonValue &v : p.media)
                names << v.toString();
            return names;
        }();
        QVERIFY(files.contains("ap" + good.guid + ".png"));
        QVERIFY(!files.contains("bp" + bad.guid + ".png"));
        QVERIFY(files.contains("b" + bad.guid + ".png"));
    }

    // A side whose text holds a picture that cannot be shown is named in the question before the
    // run, as a side's own picture that cannot be read is.
    void unshownTextPictureNamed()
    {
        const int set = appState().LibraryId();
        const Card fine = addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"));
        const Card other = addAnkiCard(QStringLiteral("two"), QStringLiteral("dos"));
        // GIF bytes where the text says PNG.
        const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff000000000021f904000000"
                                                   "00002c00000000010001000002024401003b");
        Database::exec(QStringLiteral("UPDATE flashcard SET ansrtext=? WHERE id=?"),
                       {QStringLiteral("{\\rtf1 dos {\\pict\\pngblip\\picw1\\pich1 %1}}")
                            .arg(QString::fromLatin1(gif.toHex())),
                        other.id});
        QTemporaryDir folder;
        AnkiExport run(AnkiExport::Options(), plainCards(set), 1, 2, set, folder.path());
        const std::optional<QStringList> named = run.unreadablePictures();
        QVERIFY(named);
        QCOMPARE(*named, QStringList{QStringLiteral("%1 (B)").arg(other.number)});
        Q_UNUSED(fine);
    }

    // Metafiles are judged by drawing them: one that draws is exported without a question, as the
    // picture drawn then; one that cannot be drawn is named before the run, which then leaves it
    // out undrawn, however many sides show it.
    void metafilePictures()
    {
        const QString drawn =
            addSetPicture(QStringLiteral("drawn.wmf"),
                          Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100)));
        const QString crashing =
            addSetPicture(QStringLiteral("crashing.wmf"), Metafiles::wmfCrashingItsReader());
        const Card good = addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"), {}, drawn);
        const Card bad = addAnkiCard(QStringLiteral("two"), QStringLiteral("dos"), crashing, crashing);
        const Card worse = addAnkiCard(QStringLiteral("three"), QStringLiteral("tres"), {}, crashing);
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("cards.apkg"));
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            return q.kind == Prompt::SaveFile ? QVariant(chosen) : QVariant(6);
        });
        const int runs = MetafileReader::drawerRuns();
        const int drawings = MetafileReader::drawerDrawings();
        window()->CmdPrint_Click();
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().at(0).contains(
                     QStringLiteral("%1 (A), %1 (B), %2 (B)").arg(bad.number).arg(worse.number)),
                 qPrintable(messages().at(0)));
        QVERIFY(!messages().at(0).contains(QStringLiteral("%1 (").arg(good.number)));
        // Each file drawn once, to judge it and for the package, by one start of the drawer.
        QCOMPARE(MetafileReader::drawerDrawings(), drawings + 2);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
        Package p(chosen);
        QCOMPARE(png(p.file("bp" + good.guid + ".png")).convertToFormat(QImage::Format_RGB32),
                 MetafileReader::read(Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100)))
                     .convertToFormat(QImage::Format_RGB32));
        QVERIFY(p.file("ap" + bad.guid + ".png").isEmpty());
        QVERIFY(p.file("bp" + bad.guid + ".png").isEmpty());
        QVERIFY(p.file("bp" + worse.guid + ".png").isEmpty());
        // The next export names the same pictures without drawing those found unreadable again:
        // only the one that draws.
        const QStringList said = messages();
        const QString next = out.filePath(QStringLiteral("again.apkg"));
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            return q.kind == Prompt::SaveFile ? QVariant(next) : QVariant(6);
        });
        const int again = MetafileReader::drawerDrawings();
        window()->CmdPrint_Click();
        QCOMPARE(messages(), said);
        QCOMPARE(MetafileReader::drawerDrawings(), again + 1);
        QVERIFY(QFile::exists(next));
    }

    // While the save window is open the window says nothing of archiving: the files are archived
    // once a name is chosen.
    void archivedOnceNamed()
    {
        addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"));
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("cards.apkg"));
        QString shown = QStringLiteral("(not asked)");
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind != Prompt::SaveFile)
                return 1;
            shown = window()->Label1->text();
            return chosen;
        });
        window()->CmdPrint_Click();
        QCOMPARE(shown, QString());
        QVERIFY(QFile::exists(chosen));
    }

    // A metafile is drawn once per export however many sides show it, whether the window judged
    // the pictures before the run or the run did; every side carries the picture drawn.
    // Metafiles drawn large, in batches on every drawer at once, are all drawn and judged: a
    // drawer holding its drawing's part of the memory budget never waits for its writing's part
    // while the others hold theirs.
    void largeMetafilesOnEveryDrawer()
    {
        const int set = appState().LibraryId();
        // Each larger than half a batch, so each is a batch of its own; each drawn at millions of
        // pixels, whose writing takes more than the drawers leave of the budget.
        for (int i = 0; i < 3; ++i) {
            const int side = 2600 + 10 * i;
            const QByteArray big = Metafiles::emf(
                QRect(0, 0, side, side), Metafiles::emfColours(side, side) + Metafiles::emfComment(2200000));
            const QString name = addSetPicture(QStringLiteral("large%1.emf").arg(i), big);
            addAnkiCard(QStringLiteral("card %1").arg(i), QStringLiteral("side b"), name, name);
        }
        QTemporaryDir folder;
        AnkiExport run(AnkiExport::Options(), plainCards(set), 1, 3, set, folder.path());
        const int drawings = MetafileReader::drawerDrawings();
        QCOMPARE(run.unreadablePictures(), QStringList());
        QCOMPARE(MetafileReader::drawerDrawings(), drawings + 3);
    }

    void metafileDrawnOnce_data()
    {
        QTest::addColumn<bool>("judgedFirst");
        QTest::newRow("judged, then run") << true;
        QTest::newRow("run alone") << false;
    }

    void metafileDrawnOnce()
    {
        QFETCH(bool, judgedFirst);
        const int set = appState().LibraryId();
        const QString wide =
            addSetPicture(QStringLiteral("wide.wmf"),
                          Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100)));
        const QByteArray emf = Metafiles::emf(QRect(0, 0, 60, 90), Metafiles::emfColours(60, 90));
        const QString tall = addSetPicture(QStringLiteral("tall.emf"), emf);
        const QList<Card> cards{addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"), wide, wide),
                                addAnkiCard(QString(), QStringLiteral("dos"), {}, wide),
                                addAnkiCard(QStringLiteral("three"), QString(), tall, tall)};
        QTemporaryDir folder;
        AnkiExport run(AnkiExport::Options(), plainCards(set), 1, 3, set, folder.path());
        const int drawings = MetafileReader::drawerDrawings();
        if (judgedFirst)
            QCOMPARE(run.unreadablePictures(), QStringList());
        QCOMPARE(run.renderSides(), AnkiExport::Done);
        QCOMPARE(MetafileReader::drawerDrawings(), drawings + 2);
        const QString package = folder.filePath(QStringLiteral("cards.apkg"));
        QVERIFY(run.writeCollection(QStringLiteral("deck"), QDateTime::currentDateTime()));
        QVERIFY(run.writePackage(package));
        const Package p(package);
        const QSize wideSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2);
        const QSize tallSize(60, 90);
        const QList<std::pair<QString, QSize>> own{{"ap" + cards[0].guid, wideSize},
                                                   {"bp" + cards[0].guid, wideSize},
                                                   {"bp" + cards[1].guid, wideSize},
                                                   {"ap" + cards[2].guid, tallSize},
                                                   {"b" + cards[2].guid, tallSize}};
        for (const auto &[name, size] : own)
            QCOMPARE(png(p.file(name + ".png")).size(), size);
        QCOMPARE(png(p.file("ap" + cards[0].guid + ".png")), png(p.file("bp" + cards[1].guid + ".png")));
    }

    // Without the metafile drawer, the question before the run says so first, where it was looked
    // for and how to have it back, rather than take its metafiles for damaged ones.
    void metafileDrawerMissing()
    {
        const QString drawn =
            addSetPicture(QStringLiteral("drawn.wmf"),
                          Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100)));
        const Card card = addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"), {}, drawn);
        QTemporaryDir out;
        const QString missing = out.filePath(QStringLiteral("drawmetafile"));
        const QString drawer = MetafileReader::drawerProgram();
        const auto back = qScopeGuard([&] { qputenv("QUENDAL_METAFILE_DRAWER", drawer.toUtf8()); });
        qputenv("QUENDAL_METAFILE_DRAWER", missing.toUtf8());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("metafile drawer .* is missing")));
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            return q.kind == Prompt::SaveFile ? QVariant(out.filePath(QStringLiteral("cards.apkg")))
                                              : QVariant(7);
        });
        window()->CmdPrint_Click();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(
            messages().at(0),
            QStringLiteral(
                "The program's metafile drawer %1 is missing or cannot be run, and no Windows "
                "metafile (WMF or EMF) is drawn without it. To export these cards with their pictures, "
                "answer No; install Morvik Quendal again, or put the drawer back in that place and allow "
                "it to be run; then export again.\nThe pictures of these cards cannot be "
                "shown (damaged, of a format not read, or too large): %2 (B)\nExport the cards "
                "without them?")
                .arg(isolatePath(missing))
                .arg(card.number));
    }

    // A picture the run reads (a metafile drawn by its own program, for seconds) is waited for
    // with the window painting.
    void runReadsPicturesAside()
    {
        const int set = appState().LibraryId();
        addAnkiCard(QStringLiteral("word"), QStringLiteral("meaning"), {},
                    addSetPicture(QStringLiteral("slow.wmf"), Metafiles::slowWmf()));
        QTemporaryDir folder;
        AnkiExport::Options options;
        options.sideA = false;
        AnkiExport run(options, plainCards(set), 1, 1, set, folder.path());
        bool painted = false;
        bool paintedBeforeTheCard = false;
        // Bound to this test's own object: a failing check leaves no timer writing into its frame.
        QObject context;
        QTimer::singleShot(0, &context, [&] { painted = true; });
        const int runs = MetafileReader::drawerRuns();
        QCOMPARE(run.renderSides([&](int) {
            paintedBeforeTheCard = paintedBeforeTheCard || painted;
            return true;
        }),
                 AnkiExport::Done);
        QVERIFY(paintedBeforeTheCard);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
        // The side's text is there; its picture, which never drew, is not.
        QCOMPARE(run.AnkiMediaMap().size(), 1);
        QVERIFY2(!run.AnkiMediaMap().first().startsWith(QLatin1String("bp")),
                 qPrintable(run.AnkiMediaMap().first()));
    }

    // A stop while metafiles are still being drawn waits for those drawings with the window
    // painting: before the run, while its pictures are judged, and in a run that judges them
    // itself.
    void stopWhileDrawing_data()
    {
        QTest::addColumn<bool>("inTheRun");
        QTest::newRow("judging the pictures") << false;
        QTest::newRow("in the run") << true;
    }

    void stopWhileDrawing()
    {
        QFETCH(bool, inTheRun);
        const int set = appState().LibraryId();
        QByteArray small;
        {
            QBuffer buffer(&small);
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        }
        addAnkiCard(QStringLiteral("one"), QStringLiteral("uno"), {},
                    addSetPicture(QStringLiteral("small.png"), small));
        const QString slow = addSetPicture(QStringLiteral("slow.wmf"), Metafiles::slowWmf());
        addAnkiCard(QStringLiteral("two"), QStringLiteral("dos"), {}, slow);
        addAnkiCard(QStringLiteral("three"), QStringLiteral("tres"), {}, slow);
        QTemporaryDir folder;
        AnkiExport::Options options;
        options.sideA = false;
        AnkiExport run(options, plainCards(set), 1, 3, set, folder.path());
        bool stopped = false;
        bool paintedAfterTheStop = false;
        QObject row; // a timer left when the row ends goes with it
        const auto stop = [&] {
            if (!stopped)
                QTimer::singleShot(0, &row, [&] { paintedAfterTheStop = true; });
            stopped = true;
            return false;
        };
        if (inTheRun)
            QCOMPARE(run.renderSides([&](int) { return stop(); }), AnkiExport::Stopped);
        else
            QVERIFY(!run.unreadablePictures(stop));
        QVERIFY(stopped);
        QVERIFY(paintedAfterTheStop);
    }

    // An empty choice says so and leaves the window open; the next click starts again; the
    // width is held within its range first.
    void emptyList()
    {
        answerSave(QString());
        FrmAndroid *w = window();
        w->TxtWidth->setText(QStringLiteral("700"));
        w->CmdPrint_Click();
        QCOMPARE(w->TxtWidth->text(), QStringLiteral("600"));
        w->TxtWidth->setText(QStringLiteral("100"));
        w->CmdPrint_Click();
        QCOMPARE(w->TxtWidth->text(), QStringLiteral("150"));
        QCOMPARE(messages(), (QStringList{"List is empty!", "List is empty!"}));
        QVERIFY(w->isVisible());
        // The list of ticked cards with none handed over ends without a word.
        w->CmbList->addItem(QStringLiteral("List"));
        w->CmbList->setCurrentIndex(3);
        Prompt::clear();
        w->CmdPrint_Click();
        QVERIFY(Prompt::asked().isEmpty());
    }

    // A second click on Export half-way stops the run: no question, no file, nothing left over,
    // and the window stays open for another run.
    void abortHalfWay()
    {
        for (int k = 1; k <= 10; ++k)
            addAnkiCard(QStringLiteral("w%1").arg(k), QStringLiteral("m%1").arg(k));
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("stopped.apkg"));
        answerSave(chosen);
        FrmAndroid *w = window();
        QStringList seen;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, w, [&] {
            const QString shown = w->Label1->text();
            if (!seen.isEmpty() && seen.constLast() == shown)
                return;
            seen << shown;
            if (shown.endsWith(QLatin1String("(30%)")))
                w->CmdPrint->click();
        });
        watch.start();
        w->CmdPrint_Click();
        watch.stop();
        QVERIFY2(seen.contains("Converting flashcards ...\n(30%)"), qPrintable(seen.join('|')));
        QVERIFY2(!seen.contains("Converting flashcards ...\n(40%)"), qPrintable(seen.join('|')));
        QCOMPARE(saveQuestions(), 0);
        QVERIFY(!QFile::exists(chosen));
        QVERIFY(w->isVisible());
        QVERIFY(!w->ExportBusy);
        QCOMPARE(QDir(m_data->path()).entryList({"tempand*"}, QDir::AllEntries | QDir::Hidden).size(), 0);

        w->CmdPrint_Click();
        QVERIFY(QFile::exists(chosen));
    }

    // A second press of Export while a side's speech is made stops the run as one at any other
    // moment does, whether a screen reader presses it or the mouse clicks it: no question, no
    // file, nothing left over.
    void stopDuringSpeech_data()
    {
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("screen reader") << true;
        QTest::newRow("click") << false;
    }
    void stopDuringSpeech()
    {
        QFETCH(bool, screenReader);
        InstallScreenReaderText();
        FakeWaveSpeech speech;
        speech.setRenderTime(3);
        SetSpeechProgramPath(speech.path());
        const auto noSpeech = qScopeGuard([] { SetSpeechProgramPath(QString()); });
        for (int k = 1; k <= 4; ++k)
            addAnkiCard(QStringLiteral("w%1").arg(k), QStringLiteral("m%1").arg(k));
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("stopped.apkg"));
        answerSave(chosen);
        FrmAndroid *w = window();
        w->ChkSpeech->setChecked(true);
        w->ChkAudioA->setChecked(true);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(askStopDuringSpeech(w, w->CmdPrint, screenReader ? StopBy::ScreenReader : StopBy::Click,
                                    [w] { w->CmdPrint_Click(); }));
        QCOMPARE(saveQuestions(), 0);
        QVERIFY(!QFile::exists(chosen));
        QVERIFY(w->isVisible());
        QVERIFY(!w->ExportBusy);
        QVERIFY(speech.starts() < 4);
        QCOMPARE(QDir(m_data->path()).entryList({"tempand*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    // Each side's sound is made in the pass of the other side.
    void passes_data()
    {
        QTest::addColumn<bool>("sideB");
        QTest::addColumn<bool>("sideA");
        QTest::addColumn<bool>("audioA");
        QTest::addColumn<bool>("audioB");
        QTest::addColumn<QStringList>("files"); // with G for the guid
        QTest::addColumn<int>("flagA");
        QTest::addColumn<int>("flagB");
        QTest::newRow("both passes and sounds")
            << true << true << true << true
            << QStringList{"bpG.png", "bG.png", "aG.mp3", "apG.png", "aG.png", "bG.mp3"} << 5 << 5;
        QTest::newRow("no sounds") << true << true << false << false
                                   << QStringList{"bpG.png", "bG.png", "apG.png", "aG.png"} << 4 << 4;
        QTest::newRow("side B off: no side A sound")
            << false << true << true << true << QStringList{"apG.png", "aG.png", "bG.mp3"} << 4 << 1;
        QTest::newRow("side A off: no side B sound")
            << true << false << true << true << QStringList{"bpG.png", "bG.png", "aG.mp3"} << 1 << 4;
    }

    // The pictures are written on worker threads: one that cannot be written still fails the run.
    void unwritablePictures()
    {
        const int set = appState().LibraryId();
        for (int i = 0; i < 6; ++i)
            addAnkiCard(QStringLiteral("word %1").arg(i), QStringLiteral("meaning"),
                        writePicture(set, QStringLiteral("p%1.png").arg(i), Qt::red));
        PrintOptions o;
        o.plainTexts = true;
        o.pictures = true;
        QTemporaryDir folder;
        AnkiExport run(AnkiExport::Options(),
                       PrintSelection::gather(o, appState().UserId(), set, SerialDate::today()), 1, 6, set,
                       folder.filePath(QStringLiteral("missing")));
        QCOMPARE(run.renderSides(), AnkiExport::Failed);
    }

    void passes()
    {
        QFETCH(bool, sideB);
        QFETCH(bool, sideA);
        QFETCH(bool, audioA);
        QFETCH(bool, audioB);
        QFETCH(QStringList, files);
        QFETCH(int, flagA);
        QFETCH(int, flagB);
        const int set = appState().LibraryId();
        const Card c = addAnkiCard(QStringLiteral("word"), QStringLiteral("meaning"),
                                   writePicture(set, QStringLiteral("pa.png"), Qt::red),
                                   writePicture(set, QStringLiteral("pb.png"), Qt::blue), 50, 60);
        PrintOptions o;
        o.plainTexts = true;
        o.removeEnters = true;
        QTemporaryDir folder;
        AnkiExport::Options options;
        options.sideB = sideB;
        options.sideA = sideA;
        options.audioA = audioA;
        options.audioB = audioB;
        AnkiExport run(options, PrintSelection::gather(o, appState().UserId(), set, SerialDate::today()), 1,
                       1, set, folder.path());
        QCOMPARE(run.renderSides(), AnkiExport::Done);
        files.replaceInStrings(QStringLiteral("G"), c.guid);
        QCOMPARE(run.AnkiMediaMap(), files);
        QCOMPARE(run.AnkiSideFlags().value(0).a, flagA);
        QCOMPARE(run.AnkiSideFlags().value(0).b, flagB);
        QStringList written = QDir(folder.path()).entryList(QDir::Files);
        written.sort();
        files.sort();
        QCOMPARE(written, files);
    }

    // Recordings are looked for under the side's fixed name, of at least 11 bytes.
    void recordings()
    {
        const Card tooSmall = addAnkiCard(QStringLiteral("x y"), QStringLiteral("z w"), {}, {}, 10, 11);
        PrintOptions o;
        o.plainTexts = true;
        QTemporaryDir folder;
        AnkiExport::Options options;
        options.audioA = true;
        options.audioB = true;
        AnkiExport run(options, PrintSelection::gather(o, appState().UserId(), appState().LibraryId(), 45000),
                       1, 1, appState().LibraryId(), folder.path());
        QCOMPARE(run.renderSides(), AnkiExport::Done);
        QCOMPARE(run.AnkiSideFlags().value(0).a, 0);
        QCOMPARE(run.AnkiSideFlags().value(0).b, AnkiExport::SoundWritten);
        QVERIFY(run.AnkiMediaMap().contains("b" + tooSmall.guid + ".mp3"));
    }

    // Font sizes are taken at whole points, halves to the even point, before they grow with the
    // quality; the picture is the width times the quality and as high as the text.
    void textPicture_data()
    {
        QTest::addColumn<QString>("fractional");
        QTest::addColumn<int>("whole");
        QTest::newRow("10.5 is drawn at 10") << "21" << 10;
        QTest::newRow("11.5 is drawn at 12") << "23" << 12;
    }

    void textPicture()
    {
        QFETCH(QString, fractional);
        QFETCH(int, whole);
        const auto rtf = [](const QString &halfPoints) {
            return QStringLiteral(
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs%1 Wide words in a line\\par}")
                .arg(halfPoints);
        };
        CardSideRenderer renderer;
        const QImage drawn = renderer.renderFitted(rtf(fractional), 300, 2);
        QCOMPARE(drawn.width(), 600);
        QCOMPARE(drawn, renderer.renderFitted(rtf(QString::number(2 * whole)), 300, 2));
        QVERIFY(drawn != renderer.renderFitted(rtf(QString::number(2 * whole + 2)), 300, 2));
        QCOMPARE(renderer.renderFitted(QString(), 300, 1).size(),
                 QSize(300, CardSideRenderer::MinFittedHeight));
    }

    // The last two characters of a text take the size of the run before them, as a box's walk
    // over the sizes leaves them: two larger ones at the end neither show larger nor make the
    // picture higher.
    void lastTwoCharacters_data()
    {
        QTest::addColumn<QString>("text");    // the RTF body
        QTest::addColumn<QString>("drawnAs"); // the same text with the sizes it is drawn at
        QTest::addColumn<int>("height");      // of the picture at quality 1, 0 for "as drawnAs"
        QTest::newRow("two larger at the end") << "\\fs20 word\\fs96 XY"
                                               << "\\fs20 wordXY" << CardSideRenderer::MinFittedHeight;
        QTest::newRow("two smaller at the end") << "\\fs48 WORD\\fs20 xy"
                                                << "\\fs48 WORDxy" << 0;
        QTest::newRow("the last of a larger run of three") << "\\fs20 word\\fs48 XYZ\\fs20 ab"
                                                           << "\\fs20 word\\fs48 XYZab" << 0;
        QTest::newRow("a text of two") << "\\fs20 a\\fs96 B"
                                       << "\\fs20 aB" << CardSideRenderer::MinFittedHeight;
        QTest::newRow("after a line break") << "\\fs20 word\\par\\fs96 XY"
                                            << "\\fs20 word\\par XY" << 0;
    }

    void lastTwoCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawnAs);
        QFETCH(int, height);
        const auto rtf = [](const QString &body) {
            return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\ltrpar\\f0 %1\\par}")
                .arg(body);
        };
        CardSideRenderer renderer;
        const QImage drawn = renderer.renderFitted(rtf(text), 300, 1);
        QCOMPARE(drawn, renderer.renderFitted(rtf(drawnAs), 300, 1));
        if (height > 0)
            QCOMPARE(drawn.height(), height);
        QCOMPARE(renderer.renderFitted(rtf(text), 300, 2), renderer.renderFitted(rtf(drawnAs), 300, 2));
    }

private:
    std::unique_ptr<TestDataFolder> m_data;
};

QTEST_MAIN(TestAnkiExport)
#include "tst_ankiexport.moc"
