// Files the program looks up by names it builds are found whatever capitals their writers used.
#include "platform/files/anycasefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString G = QStringLiteral("KQWERTYUIOPASDFG");

// Makes the entries of a folder: a name ending in "/" is a folder, any other a file.
void make(const QString &root, const QStringList &entries)
{
    for (const QString &e : entries) {
        if (e.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + e));
            continue;
        }
        QFile f(root + QLatin1Char('/') + e);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(e.toUtf8());
    }
}
} // namespace

class TstAnyCaseFolder : public QObject
{
    Q_OBJECT

private slots:
    void spellings_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found");
        // The card view's recording, looked for by the exports under their fixed name.
        QTest::newRow("card view's side A recording")
            << QStringList{"QnAudio" + G + ".mp3"} << "qnaudio" + G + ".mp3"
            << "QnAudio" + G + ".mp3";
        QTest::newRow("card view's side B recording")
            << QStringList{"AnsAudio" + G + ".mp3"} << "ansaudio" + G + ".mp3"
            << "AnsAudio" + G + ".mp3";
        QTest::newRow("a picked clip keeps its capital ending")
            << QStringList{"QnAudio" + G + ".MP3"} << "qnaudio" + G + ".mp3"
            << "QnAudio" + G + ".MP3";
        // Names the older version and older set files wrote.
        QTest::newRow("older side B picture")
            << QStringList{"ansimage" + G + ".jpg"} << "ansImage" + G + ".jpg"
            << "ansimage" + G + ".jpg";
        QTest::newRow("older side A video") << QStringList{"qnVideo" + G + ".avi"} << "QnVideo" + G + ".avi"
                                            << "qnVideo" + G + ".avi";
        QTest::newRow("older in-text clip")
            << QStringList{"textans" + G + "_5.mp3"} << "textAns" + G + "_5.mp3"
            << "textans" + G + "_5.mp3";
        QTest::newRow("side text file in capitals") << QStringList{"QN" + G + ".DAT"} << "qn" + G + ".dat"
                                                    << "QN" + G + ".DAT";
        QTest::newRow("history of a Windows copy") << QStringList{"HISTORY.DAT"} << "History.dat"
                                                   << "HISTORY.DAT";
        QTest::newRow("version-1 user list") << QStringList{"Users.txt"} << "users.txt"
                                             << "Users.txt";
        QTest::newRow("film's subtitle") << QStringList{"Talk-EN.SRT"} << "Talk-en.srt"
                                         << "Talk-EN.SRT";
        QTest::newRow("converter's set file") << QStringList{"LESSON.QDP2"} << "lesson.qdp2"
                                              << "LESSON.QDP2";
        QTest::newRow("letters beyond ASCII") << QStringList{"ÜBUNG.srt"} << "übung.srt"
                                              << "ÜBUNG.srt";
        QTest::newRow("Persian name") << QStringList{"واژه.SRT"} << "واژه.srt"
                                      << "واژه.SRT";
        // Which of several, and none.
        QTest::newRow("the spelling asked for first")
            << QStringList{"QnAudio.mp3", "qnaudio.mp3"} << "qnaudio.mp3"
            << "qnaudio.mp3";
        QTest::newRow("else the first in code-point order")
            << QStringList{"qnaudio.mp3", "QnAudio.mp3"} << "QNAUDIO.MP3"
            << "QnAudio.mp3";
        QTest::newRow("another name") << QStringList{"QnAudio" + G + ".wav"} << "qnaudio" + G + ".mp3"
                                      << "";
        QTest::newRow("a folder is no file") << QStringList{"history.dat/"} << "History.dat"
                                             << "";
        QTest::newRow("no separator passes") << QStringList{"sub/", "sub/x.mp3"} << "SUB/x.mp3"
                                             << "";
        QTest::newRow("no climbing out") << QStringList{"x.mp3"} << "../x.mp3"
                                         << "";
        QTest::newRow("not the folder itself") << QStringList{"x.mp3"} << "."
                                               << "";
    }

    void spellings()
    {
        QFETCH(QStringList, written);
        QFETCH(QString, asked);
        QFETCH(QString, found);
        QTemporaryDir dir;
        make(dir.path(), written);
        const QString expected = found.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + found;
        QCOMPARE(FindFileAnyCase(dir.path(), asked), expected);
        // A folder object gives the same, listed once for many look-ups.
        const AnyCaseFolder folder(dir.path());
        QCOMPARE(folder.file(asked), expected);
        QCOMPARE(folder.file(asked), expected);
        // And from the listing alone, for a whole set's names.
        QCOMPARE(AnyCaseFolder(dir.path()).listedFile(asked), found);
    }

    // Folders are found the same way, the last one of a path too; a file added after the folder
    // was listed is found when asked for as written.
    void folders()
    {
        QTemporaryDir dir;
        make(dir.path(), {"Libs/Nouns/", "Libs/Nouns/DATA1.TXT", "UsersData/"});
        const AnyCaseFolder libs(dir.path() + QStringLiteral("/libs"));
        QVERIFY(libs.exists());
        QCOMPARE(libs.path(), dir.path() + QStringLiteral("/Libs/"));
        const AnyCaseFolder set = libs.folder(QStringLiteral("nouns"));
        QCOMPARE(set.file(QStringLiteral("data1.txt")), dir.path() + QStringLiteral("/Libs/Nouns/DATA1.TXT"));
        QVERIFY(!libs.folder(QStringLiteral("verbs")).exists());
        QVERIFY(!AnyCaseFolder(dir.path() + QStringLiteral("/none/libs")).exists());
        QVERIFY(!AnyCaseFolder(QString()).exists());

        make(dir.path(), {"Libs/Nouns/later.txt"});
        QCOMPARE(set.file(QStringLiteral("later.txt")), dir.path() + QStringLiteral("/Libs/Nouns/later.txt"));
        QCOMPARE(set.spellings(QStringLiteral("Data1.txt")),
                 QStringList{dir.path() + QStringLiteral("/Libs/Nouns/DATA1.TXT")});
    }
};

QTEST_MAIN(TstAnyCaseFolder)
#include "tst_anycasefolder.moc"
