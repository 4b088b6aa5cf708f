#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/files/writewatch.h"
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support_cards.h"

#include <QtTest>

#include <cerrno>

class TstMediaStore : public QObject
{
    Q_OBJECT

    static constexpr const char *Guid = "ABCDEFGHIJKLMNOP";

public:
    static void initMain() { SmallDisk::enter(); }

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString g = QLatin1String(Guid);
        QTest::newRow("picture A") << MediaStore::mediaFileName(0, MediaStore::Picture, g, ".png")
                                   << "qnImage" + g + ".png";
        QTest::newRow("picture B, jpeg")
            << MediaStore::mediaFileName(1, MediaStore::Picture, g, "jpeg") << "ansImage" + g + "jpeg";
        QTest::newRow("audio A") << MediaStore::mediaFileName(0, MediaStore::AudioClip, g, ".mp3")
                                 << "QnAudio" + g + ".mp3";
        QTest::newRow("audio B") << MediaStore::mediaFileName(1, MediaStore::AudioClip, g, ".WAV")
                                 << "AnsAudio" + g + ".WAV";
        QTest::newRow("video A") << MediaStore::mediaFileName(0, MediaStore::VideoClip, g, ".avi")
                                 << "QnVideo" + g + ".avi";
        QTest::newRow("video B") << MediaStore::mediaFileName(1, MediaStore::VideoClip, g, ".mp4")
                                 << "AnsVideo" + g + ".mp4";
        QTest::newRow("in-text clip A") << MediaStore::markerClipName(0, g, 7) << "textQn" + g + "_7.mp3";
        QTest::newRow("in-text clip B") << MediaStore::markerClipName(1, g, 12) << "textAns" + g + "_12.mp3";
        QTest::newRow("text A") << MediaStore::textFileName(0, g) << "qn" + g + ".dat";
        QTest::newRow("text B") << MediaStore::textFileName(1, g) << "ans" + g + ".dat";
        QTest::newRow("no guid") << MediaStore::textFileName(1, "../../x") << "";
        QTest::newRow("lower-case guid")
            << MediaStore::mediaFileName(0, MediaStore::Picture, g.toLower(), ".png") << "";
        QTest::newRow("extension with a folder")
            << MediaStore::mediaFileName(0, MediaStore::Picture, g, "/../x") << "";
    }
    void names()
    {
        QFETCH(QString, name);
        QTEST(name, "expected");
    }

    // Only a bare name inside a real set's folder gives a path.
    void paths_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bare name") << 3 << "qnImageX.png" << true;
        QTest::newRow("parent folder") << 3 << "../../quendal2.db" << false;
        QTest::newRow("dot dot") << 3 << ".." << false;
        QTest::newRow("dot") << 3 << "." << false;
        QTest::newRow("absolute") << 3 << "/etc/passwd" << false;
        QTest::newRow("backslash") << 3 << "..\\..\\x" << false;
        QTest::newRow("sub folder") << 3 << "a/b.png" << false;
        QTest::newRow("NUL") << 3 << QString("a") + QChar(0) + "b" << false;
        QTest::newRow("empty") << 3 << "" << false;
        QTest::newRow("set 0") << 0 << "a.png" << false;
        QTest::newRow("negative set") << -3 << "a.png" << false;
    }
    void paths()
    {
        QFETCH(int, set);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const QString path = MediaStore::filePath(set, MediaStore::Audio, name);
        QCOMPARE(path.isEmpty(), !accepted);
        if (accepted)
            QCOMPARE(path, data.path() + "data/(3)/audio/" + name);
    }

    // Side text files: UTF-16LE code units, no byte-order mark, nothing after the text.
    void textFiles()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        QVERIFY(MediaStore::makeSetFolders(4));
        const QString path = MediaStore::textFilePath(4, 1, Guid);
        QVERIFY(MediaStore::writeTextFile(path, QString::fromUtf8("Aس")));
        QCOMPARE(readBytes(path), QByteArray("\x41\x00\x33\x06", 4));
        QCOMPARE(MediaStore::readTextFile(path), QString::fromUtf8("Aس"));
        QVERIFY(writeBytes(path, QByteArray("\x41\x00\x42", 3)));
        QCOMPARE(MediaStore::readTextFile(path), QString("A"));
        bool ok = true;
        MediaStore::readTextFile(path + "x", &ok);
        QVERIFY(!ok);
    }

    // A rich text longer than 3000 characters goes into the text file; a shorter one stays in the
    // column and takes the old text file away.
    void sideRtf_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("inFile");
        QTest::newRow("3000 characters") << 3000 << false;
        QTest::newRow("3001 characters") << 3001 << true;
    }
    void sideRtf()
    {
        QFETCH(int, length);
        QFETCH(bool, inFile);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const QString path = MediaStore::textFilePath(4, 0, Guid);
        QVERIFY(writeBytes(path, "old"));
        const QString rtf(length, QChar(0x633));
        bool ok = false;
        const QString column = MediaStore::storeSideRtf(4, 0, Guid, rtf, &ok);
        QVERIFY(ok);
        QCOMPARE(column, inFile ? QString("File") : rtf);
        QCOMPARE(QFile::exists(path), inFile);
        if (inFile)
            QCOMPARE(MediaStore::readTextFile(path), rtf);
        QCOMPARE(MediaStore::storeSideRtf(4, 0, "bad", QString(4000, 'x'), &ok), QString());
        QVERIFY(!ok);
    }

    // Which rows keep a file: a media column of that name in any capitals, in the same set; a
    // side's text file its GUID's row whose side says "File"; an in-text clip any row of its GUID.
    void isNamed_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("named");
        const QString g = QLatin1String(Guid);
        QTest::newRow("picture of side B, other capitals") << int(MediaStore::Image) << "CAT.jpg" << true;
        QTest::newRow("picture named in another set only") << int(MediaStore::Image) << "dog.jpg" << false;
        QTest::newRow("audio of side A") << int(MediaStore::Audio) << "say.mp3" << true;
        QTest::newRow("picture name in the audio folder") << int(MediaStore::Audio) << "cat.jpg" << false;
        QTest::newRow("video of side A") << int(MediaStore::Video) << "run.avi" << true;
        QTest::newRow("text of the side saying File") << int(MediaStore::Text) << "ans" + g + ".dat" << true;
        QTest::newRow("text of the other side") << int(MediaStore::Text) << "qn" + g + ".dat" << false;
        QTest::newRow("text in other capitals")
            << int(MediaStore::Text) << "ANS" + g.toLower() + ".DAT" << true;
        QTest::newRow("in-text clip of its guid")
            << int(MediaStore::Audio) << "textQn" + g + "_3.mp3" << true;
        QTest::newRow("in-text clip of another guid")
            << int(MediaStore::Audio) << "textQnQQQQQQQQQQQQQQQQ_3.mp3" << false;
    }
    void isNamed()
    {
        QFETCH(int, folder);
        QFETCH(QString, name);
        QFETCH(bool, named);
        TestDataFolder data;
        QVERIFY(data.isValid());
        Database::exec(
            "INSERT INTO flashcard(libraryid, guid, ansImage, qnaudio, qnvideo, qnrtext, ansrtext) "
            "VALUES(4, ?, 'cat.jpg', 'say.mp3', 'run.avi', 'short', 'File')",
            {QLatin1String(Guid)});
        Database::exec(
            "INSERT INTO flashcard(libraryid, guid, qnImage) VALUES(5, 'QQQQQQQQQQQQQQQQ', 'dog.jpg')");
        QCOMPARE(MediaStore::isNamed(4, MediaStore::Folder(folder), name), named);

        // Only an unnamed file is removed.
        const QString path = MediaStore::filePath(4, MediaStore::Folder(folder), name);
        QVERIFY(writeBytes(path, "bytes"));
        QCOMPARE(MediaStore::removeUnnamed(4, MediaStore::Folder(folder), path), !named);
        QCOMPARE(QFile::exists(path), named);
    }

    // A database made before the file-name indexes gets them when it is opened.
    void olderDatabaseGainsIndexes()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const auto indexes = [] {
            return Database::scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND "
                                    "name LIKE 'idx_flashcard_%_name'")
                .toInt();
        };
        QCOMPARE(indexes(), 6);
        for (const char *column : {"qnimage", "ansimage", "qnaudio", "ansaudio", "qnvideo", "ansvideo"})
            Database::exec(QStringLiteral("DROP INDEX idx_flashcard_%1_name").arg(column));
        QCOMPARE(indexes(), 0);
        Database::CloseDB(true);
        QCOMPARE(Database::OpenDB(), 0);
        QCOMPARE(indexes(), 6);
    }

    void copyMediaFile()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const QString source = data.path() + "picked.png";
        const QString target = data.path() + "data/(2)/image/qnImageX.png";
        QVERIFY(writeBytes(source, "new bytes"));
        QVERIFY(writeBytes(target, "old bytes"));
        QVERIFY(CopyMediaFile(source, target));
        QCOMPARE(readBytes(target), QByteArray("new bytes"));
        QVERIFY(!CopyMediaFile(data.path() + "missing.png", target));
        QCOMPARE(readBytes(target), QByteArray("new bytes"));
        QVERIFY(!CopyMediaFile(source, data.path() + "no/such/folder/x.png"));
    }

    // What the store writes over an earlier file (a picked medium, a picture, a side's long text)
    // on a disk that fills at any point of it: the new file whole, or a failure that leaves the
    // earlier one byte for byte and nothing else, and names the file and the full disk.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("point");
        for (const char *writer : {"medium", "long medium", "picture", "side text"}) {
            for (const auto &[name, point] : SmallDisk::points())
                QTest::addRow("%s, %s", writer, name) << QString::fromLatin1(writer) << int(point);
        }
    }

    void fullDisk()
    {
        QFETCH(QString, writer);
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        TestDataFolder data;
        QVERIFY(data.isValid());
        const QByteArray bytes = SmallDisk::unevenBytes(writer == "long medium" ? 100000 : 10030);
        const QString source = data.path() + "picked.mp3";
        QVERIFY(writeBytes(source, bytes));
        const QImage picture = SmallDisk::unevenPicture(120, 90);
        const QString rtf(6000, QChar(0x633));
        // The store of set 4 on the small disk: one write there, its file by name.
        const auto write = [&](const QString &dataFolder) {
            const QString saved = appState().DataFolder;
            appState().DataFolder = dataFolder + QLatin1Char('/');
            QString name;
            bool ok = false;
            if (writer == "picture") {
                name = "data/(4)/image/qnImage" + QString(Guid) + ".png";
                ok = SavePicture(picture, dataFolder + QLatin1Char('/') + name);
            } else if (writer == "side text") {
                name = "data/(4)/text/qn" + QString(Guid) + ".dat";
                ok = MediaStore::storeSideRtf(4, 0, Guid, rtf, &ok) == "File" && ok;
            } else {
                name = "data/(4)/audio/QnAudio" + QString(Guid) + ".mp3";
                ok = CopyMediaFile(source, dataFolder + QLatin1Char('/') + name);
            }
            appState().DataFolder = saved;
            return std::pair{ok, name};
        };
        QTemporaryDir elsewhere;
        QVERIFY(MediaStore::makeSetFolders(4));
        QDir().mkpath(elsewhere.filePath("data/(4)/audio"));
        QDir().mkpath(elsewhere.filePath("data/(4)/image"));
        QDir().mkpath(elsewhere.filePath("data/(4)/text"));
        const auto [made, name] = write(elsewhere.path());
        QVERIFY(made);
        const QMap<QString, QByteArray> reference{{name, readBytes(elsewhere.filePath(name))}};

        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 1 << 20);
        QVERIFY(disk.isMounted());
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QVERIFY(writeBytes(dir.filePath(name), "the earlier file"));
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference))));
        const WriteWatch watch;
        const bool done = write(dir.path()).first;
        QCOMPARE(done, point == SmallDisk::Enough);
        const QString problem =
            SmallDisk::outcomeProblem(done, true, before, reference, SmallDisk::tree(dir.path()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (!done) {
            QCOMPARE(watch.path(), dir.filePath(name));
            QCOMPARE(watch.error(), ENOSPC);
        }
    }

    void markerClips()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const QString g = QLatin1String(Guid);
        for (const QString &name :
             {"textQn" + g + "_1.mp3", "textAns" + g + "_12.mp3", "textQn" + g + "_x.mp3",
              QString("textQnQQQQQQQQQQQQQQQQ_1.mp3"), "QnAudio" + g + ".mp3"})
            QVERIFY(writeBytes(MediaStore::filePath(5, MediaStore::Audio, name), "clip"));
        QCOMPARE(MediaStore::markerClips(5, g),
                 (QStringList{"textAns" + g + "_12.mp3", "textQn" + g + "_1.mp3"}));
        QCOMPARE(MediaStore::markerClips(5, "*"), QStringList());
    }

    void nextMarkerNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("two markers") << "a <01) b <07) c" << 8;
        QTest::newRow("three characters only") << "a <7) b" << 1;
        QTest::newRow("no marker") << "plain" << 1;
        QTest::newRow("letters") << "<ab) <02)" << 3;
        QTest::newRow("double <") << "<<01)" << 2;
        QTest::newRow("at the end") << "x <0" << 1;
        QTest::newRow("all used") << "<99)" << 100;
    }
    void nextMarkerNumber()
    {
        QFETCH(QString, text);
        QTEST(NextMarkerNumber(text), "number");
    }

    void removeMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two markers") << "go <01) now <12)!"
                                     << "go  now !";
        QTest::newRow("double <") << "<<01)"
                                  << "<";
        QTest::newRow("any two characters") << "a<xy)b"
                                            << "ab";
        QTest::newRow("a removal completes a marker") << "<a<01)b)"
                                                      << "";
        QTest::newRow("first ) too near") << "<)x)"
                                          << "<)x)";
        QTest::newRow("across paragraphs") << "one <01)\r\ntwo <02)"
                                           << "one \r\ntwo ";
        QTest::newRow("around a line break") << "a<\r\n)b"
                                             << "ab";
    }
    void removeMarkers()
    {
        QFETCH(QString, text);
        RichTextBox box;
        box.setText(text);
        RemoveMarkers(box);
        QTEST(box.Text(), "expected");
    }

    // The rest of the text keeps its formatting.
    void removeMarkersKeepsFormat()
    {
        RichTextBox box;
        box.setTextRTF("{\\rtf1\\ansi {\\b bold} <01) {\\i italic}\\par}");
        RemoveMarkers(box);
        QCOMPARE(box.Text().trimmed(), QString("bold  italic"));
        box.setSelStart(0);
        box.setSelLength(4);
        QCOMPARE(box.SelBold(), std::optional<bool>(true));
        box.setSelStart(6);
        box.setSelLength(6);
        QCOMPARE(box.SelItalic(), std::optional<bool>(true));
        QCOMPARE(box.SelBold(), std::optional<bool>(false));
    }

    // Pictures in the store load through FreeImage, PNG and JPEG alike; an empty file is none.
    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("loads");
        QTest::newRow("png") << "qnImageABCDEFGHIJKLMNOP.png" << false << true;
        QTest::newRow("PNG in capitals") << "qnImageABCDEFGHIJKLMNOP.PNG" << false << true;
        QTest::newRow("jpeg from the file dialog") << "ansImageABCDEFGHIJKLMNOPjpeg" << false << true;
        QTest::newRow("empty file") << "qnImageABCDEFGHIJKLMNOP.jpg" << true << false;
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(bool, empty);
        TestDataFolder data;
        QVERIFY(data.isValid());
        QVERIFY(MediaStore::makeSetFolders(6));
        const QString path = MediaStore::filePath(6, MediaStore::Image, name);
        QImage picture(7, 5, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        if (empty)
            QVERIFY(writeBytes(path, QByteArray()));
        else
            QVERIFY(SavePicture(picture, data.path() + (name.endsWith("jpeg") ? "x.jpg" : "x.png")) &&
                    QFile::rename(data.path() + (name.endsWith("jpeg") ? "x.jpg" : "x.png"), path));
        const QImage loaded = LoadImageFile(path);
        QFETCH(bool, loads);
        QCOMPARE(!loaded.isNull(), loads);
        if (loads)
            QCOMPARE(loaded.size(), QSize(7, 5));
    }
};

QTEST_MAIN(TstMediaStore)
#include "tst_mediastore.moc"
