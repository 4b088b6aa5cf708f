// The media commands on a side without a window: which menu entries a side's state offers, and
// how a new medium takes the place of the old one in the store and the row.
#include "cards/cardsidestore.h"
#include "cards/mediastore.h"
#include "cardview/cardmediacommands.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A side as the commands see it, recording what they ask of it.
struct FakeSide : CardMediaSide
{
    QWidget widget;
    int id = 0;
    int side = 0;
    int set = 0;
    QString guid = QStringLiteral("ABCDEFGHIJKLMNOP");
    bool editable = true;
    int bits = FlashCard::TypeText;
    QString files[3];
    QStringList popups;
    int saveFailures = 0;

    QWidget *mediaWidget() override { return &widget; }
    int cardId() const override { return id; }
    int sideNumber() const override { return side; }
    int setId() const override { return set; }
    QString cardGuid() const override { return guid; }
    bool mediaEditable() const override { return editable; }
    int layoutBits() const override { return bits; }
    void setLayoutBits(int b) override { bits = b; }
    QString mediumFile(int kind) const override { return files[kind]; }
    void setMediumFile(int kind, const QString &path) override { files[kind] = path; }
    QImage shownPicture() const override { return QImage(); }
    QString plainText() const override { return QString(); }
    QImage insertedPicture;
    QByteArray insertedBytes;
    bool insertPictureIntoText(const QImage &picture, const QByteArray &encoded) override
    {
        insertedPicture = picture;
        insertedBytes = encoded;
        return true;
    }
    bool insertMarkerIntoText(const QString &) override { return true; }
    QAction *popupMenu(QMenu *menu) override
    {
        popups << menu->objectName();
        return nullptr;
    }
    void focusText() override {}
    void playAudioClip() override {}
    void stopVideo() override {}
    void showSaveFailure() override { ++saveFailures; }
    qint16 hostWindowState() const override { return 0; }
    void setHostWindowState(qint16) override {}
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

// The bytes of a picture of one colour (a PNG, whatever extension its file is given).
QByteArray pictureOf(const QColor &colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray &oldPicture()
{
    static const QByteArray bytes = pictureOf(Qt::red);
    return bytes;
}

const QByteArray &newPicture()
{
    static const QByteArray bytes = pictureOf(Qt::blue);
    return bytes;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

class TstCardMediaCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    QTemporaryDir m_picked;
    int m_set = 0;

    // A stored card whose side A has a picture of the given extension, and a side that shows it.
    int cardWithPicture(FakeSide &side, const QString &extension)
    {
        const int id = storeCard(QStringLiteral("house"), QStringLiteral("house"));
        side.id = id;
        side.set = m_set;
        side.guid = cardValue(id, QStringLiteral("guid")).toString();
        CardMediaCommands media(side);
        media.addImageFile(writeFile(m_picked.filePath(QStringLiteral("old") + extension), oldPicture()));
        return id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_set = openCardViewData(m_data);
        QVERIFY(m_set > 0);
        appState().MaxImageFileSize = 1000000;
        appState().MaxAudioFileSize = 1000000;
    }

    void cleanupTestCase()
    {
        Prompt::setAnswerer({});
        m_data.reset();
    }

    void init()
    {
        Prompt::clear();
        Prompt::queueAnswers({}); // any question a test does not expect aborts it
    }

    void menus_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<int>("id");
        // Visible: add picture, edit and delete picture, picture into text, add clip, delete
        // clip, clip into text.
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored text side, no media") << 1 << false << false << 7 << "AxTAxT";
        QTest::newRow("with a picture and a clip") << 5 << true << true << 7 << "xETxDT";
        QTest::newRow("picture only: no text to insert into") << 4 << true << false << 7 << "xExAxx";
        // A card not stored yet records no clips into its text.
        QTest::newRow("new card") << 1 << false << false << 0 << "AxTAxx";
    }

    // The entries of the picture and audio menus follow what the side has.
    void menus()
    {
        QFETCH(int, bits);
        QFETCH(bool, picture);
        QFETCH(bool, audio);
        QFETCH(int, id);
        QFETCH(QString, shown);
        FakeSide side;
        side.bits = bits;
        side.id = id;
        side.files[MediaStore::Picture] = picture ? QStringLiteral("/p.png") : QString();
        side.files[MediaStore::AudioClip] = audio ? QStringLiteral("/a.mp3") : QString();
        CardMediaCommands media(side);
        media.prepareImageMenu();
        media.prepareAudioMenu();
        QCOMPARE(media.MnuEditImage->isVisible(), media.DeleteImageMnu->isVisible());
        const auto mark = [](bool visible, char c) { return visible ? QChar(c) : QChar('x'); };
        const QString seen = QString() + mark(media.AddImageFlashMnu->menuAction()->isVisible(), 'A') +
                             mark(media.MnuEditImage->isVisible(), 'E') +
                             mark(media.InsertImageTextMnu->menuAction()->isVisible(), 'T') +
                             mark(media.AddAudioFlashcardMnu->menuAction()->isVisible(), 'A') +
                             mark(media.DeleteAudioMnu->isVisible(), 'D') +
                             mark(media.InsertAudioTextMnu->menuAction()->isVisible(), 'T');
        QCOMPARE(seen, shown);
    }

    // A side that is not editable in the open set opens no media menu and takes no drop.
    void gate()
    {
        FakeSide side;
        side.editable = false;
        CardMediaCommands media(side);
        media.imageOptions();
        media.audioOptions();
        media.videoMenu();
        media.deleteVideoMenu();
        QVERIFY(side.popups.isEmpty());
        side.editable = true;
        media.imageOptions();
        media.videoMenu();
        QCOMPARE(side.popups, (QStringList{"AImageMnu", "AVideoMnu"}));
    }

    void replace_data()
    {
        QTest::addColumn<QString>("oldExtension");
        QTest::addColumn<QString>("newExtension");
        QTest::newRow("other extension") << ".jpg"
                                         << ".png";
        QTest::newRow("same extension") << ".png"
                                        << ".png";
    }

    // A new picture replaces the old one: while the row is written the old file is still there as
    // it was, and once it is stored only the new one is left.
    void replace()
    {
        QFETCH(QString, oldExtension);
        QFETCH(QString, newExtension);
        FakeSide side;
        const int id = cardWithPicture(side, oldExtension);
        const QString old = side.files[MediaStore::Picture];
        QCOMPARE(contents(old), oldPicture());

        QByteArray duringWrite;
        QByteArray afterWrite;
        QMetaObject::Connection before = connect(&CardSideStore::instance(), &CardSideStore::aboutToChange,
                                                 this, [&] { duringWrite = contents(old); });
        QMetaObject::Connection after = connect(&CardSideStore::instance(), &CardSideStore::changed, this,
                                                [&] { afterWrite = contents(old); });
        CardMediaCommands media(side);
        media.addImageFile(writeFile(m_picked.filePath(QStringLiteral("new") + newExtension), newPicture()));
        disconnect(before);
        disconnect(after);

        QCOMPARE(duringWrite, oldPicture());
        QCOMPARE(afterWrite, oldPicture());
        const QString name = QStringLiteral("qnImage") + side.guid + newExtension;
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        QCOMPARE(side.files[MediaStore::Picture], MediaStore::filePath(m_set, MediaStore::Image, name));
        QCOMPARE(contents(side.files[MediaStore::Picture]), newPicture());
        QCOMPARE(filesIn(QFileInfo(old).absolutePath()).filter(side.guid), QStringList{name});
        QCOMPARE(side.saveFailures, 0);
    }

    // A row that cannot be written keeps the old picture: its file, its contents and the row as
    // they were, and no new or half-stored file left behind.
    void failingStore()
    {
        QFETCH(QString, oldExtension);
        QFETCH(QString, newExtension);
        FakeSide side;
        const int id = cardWithPicture(side, oldExtension);
        const QString old = side.files[MediaStore::Picture];
        const QString row = cardValue(id, QStringLiteral("qnImage")).toString();
        const double lastEdit = cardValue(id, QStringLiteral("lastedit")).toDouble();

        Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON flashcard "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        CardMediaCommands media(side);
        media.addImageFile(writeFile(m_picked.filePath(QStringLiteral("new") + newExtension), newPicture()));
        Database::exec(QStringLiteral("DROP TRIGGER refuse"));

        QCOMPARE(side.saveFailures, 1);
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), row);
        QCOMPARE(cardValue(id, QStringLiteral("lastedit")).toDouble(), lastEdit);
        QCOMPARE(side.files[MediaStore::Picture], old);
        QCOMPARE(contents(old), oldPicture());
        QCOMPARE(filesIn(QFileInfo(old).absolutePath()).filter(side.guid), QStringList{row});
        QCOMPARE(side.bits, int(FlashCard::TypeText | FlashCard::TypePicture));
    }
    void failingStore_data() { replace_data(); }

    void deletes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("failing");
        QTest::newRow("picture") << int(MediaStore::Picture) << false;
        QTest::newRow("picture, row refused") << int(MediaStore::Picture) << true;
        QTest::newRow("audio clip") << int(MediaStore::AudioClip) << false;
        QTest::newRow("audio clip, row refused") << int(MediaStore::AudioClip) << true;
    }

    // A delete empties the row and then removes the file; a row that cannot be emptied keeps its
    // file, and the side keeps showing it.
    // A picture file put into the text comes with its own bytes where they are a PNG's or a
    // JPEG's, which the text keeps: a JPEG is never turned into a PNG several times larger.
    void pictureFileIntoText_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("ownBytes");
        QTest::newRow("JPEG") << QByteArray("JPEG") << true;
        QTest::newRow("PNG") << QByteArray("PNG") << true;
        QTest::newRow("BMP") << QByteArray("BMP") << false;
    }
    void pictureFileIntoText()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, ownBytes);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path =
            m_picked.filePath(QStringLiteral("picked.") + QString::fromLatin1(format.toLower()));
        QVERIFY(picture.save(path, format.constData()));
        FakeSide side;
        CardMediaCommands media(side);
        Prompt::queueAnswers({path});
        media.ImageFromFileTextMnu->trigger();
        QCOMPARE(side.insertedPicture.size(), picture.size());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(side.insertedBytes, ownBytes ? file.readAll() : QByteArray());
    }

    void deletes()
    {
        QFETCH(int, kind);
        QFETCH(bool, failing);
        FakeSide side;
        const int id = cardWithPicture(side, QStringLiteral(".png"));
        CardMediaCommands media(side);
        media.insertAudioFile(writeFile(m_picked.filePath(QStringLiteral("clip.mp3")), "clip"));
        const QString column =
            kind == MediaStore::Picture ? QStringLiteral("qnImage") : QStringLiteral("qnaudio");
        const QString row = cardValue(id, column).toString();
        const QString file = side.files[kind];
        QVERIFY(!row.isEmpty() && QFile::exists(file));
        const int bits = side.bits;

        if (failing)
            Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON flashcard "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Prompt::queueAnswers({6});
        (kind == MediaStore::Picture ? media.DeleteImageMnu : media.DeleteAudioMnu)->trigger();
        if (failing)
            Database::exec(QStringLiteral("DROP TRIGGER refuse"));

        QCOMPARE(Prompt::pendingAnswers(), 0);
        QCOMPARE(side.saveFailures, failing ? 1 : 0);
        QCOMPARE(cardValue(id, column).toString(), failing ? row : QString());
        QCOMPARE(QFile::exists(file), failing);
        QCOMPARE(side.files[kind], failing ? file : QString());
        // Without its picture the side keeps its text only.
        QCOMPARE(side.bits, kind == MediaStore::Picture && !failing ? FlashCard::TypeText : bits);
    }

    // A start clears the working copies the picture editor was given by a run that closed or was
    // killed while it ran on (one for each hand-off, and the one copy of earlier runs), and nothing else of
    // the data folder: no look-alike, no folder, no link (nor what it leads to).
    void clearEditorCopies()
    {
        const QString folder = appState().DataFolder;
        const QStringList copies{"tempimg.jpg",  "tempimg.bmp",        "tempimg.png",
                                 "tempimg.JPEG", "tempimg-a1B2c3.jpg", "tempimg-QwErTy.bmp"};
        const QStringList others{"tempimg.png.bak",
                                 "Tempimg.png",
                                 "tempimg2.png",
                                 "tempimg.",
                                 "tempimg.p-g",
                                 "tempimg.verylongx",
                                 "old tempimg.png",
                                 "tempimg-a1B2c.jpg",
                                 "tempimg-a1B2c3d.jpg",
                                 "tempimg-a1B2c3.",
                                 "tempimg-a1_2c3.png",
                                 "tempimg-abcdef",
                                 "tempimg-a1B2c3.png.part"};
        for (const QString &name : copies + others)
            QVERIFY(!writeFile(folder + name, "picture").isEmpty());
        QVERIFY(QDir(folder).mkdir(QStringLiteral("tempimg.gif")));
        const QString outside = writeFile(m_picked.filePath(QStringLiteral("kept.tif")), "the user's");
        QVERIFY(QFile::link(outside, folder + QStringLiteral("tempimg.tif")));
        auto tidy = qScopeGuard([&] {
            for (const QString &name : others + QStringList{"tempimg.tif"})
                QFile::remove(folder + name);
            QDir(folder).rmdir(QStringLiteral("tempimg.gif"));
        });

        CardMediaCommands::clearEditorCopies();
        for (const QString &name : copies)
            QVERIFY2(!QFile::exists(folder + name), qPrintable(name));
        for (const QString &name : others)
            QVERIFY2(QFile::exists(folder + name), qPrintable(name));
        QVERIFY(QFileInfo(folder + QStringLiteral("tempimg.gif")).isDir());
        QVERIFY(QFileInfo(folder + QStringLiteral("tempimg.tif")).isSymLink());
        QCOMPARE(contents(outside), QByteArray("the user's"));
    }
};

QTEST_MAIN(TstCardMediaCommands)
#include "tst_cardmediacommands.moc"
