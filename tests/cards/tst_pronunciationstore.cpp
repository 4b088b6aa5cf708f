#include "cards/mainplayer.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/codedrecord.h"
#include "support/nonplainfile.h"
#include "support/testdatafolder.h"

#include <QtTest>

namespace {
// A word's clip in the synthetic store: recognisable bytes of the full clip length.
QByteArray clipOf(int index)
{
    QByteArray clip(VoiceClipSize, Qt::Uninitialized);
    for (int i = 0; i < clip.size(); ++i)
        clip[i] = char((index * 31 + i * 7) & 0xFF);
    return clip;
}

// The chunk layout, the other way round: a filler byte before each full run.
QByteArray weave(const QByteArray &clip, char filler = '\xAA')
{
    QByteArray chunk;
    for (int run = 0; run < VoiceFullRuns; ++run)
        chunk += filler + clip.mid(run * VoiceRunBytes, VoiceRunBytes);
    chunk += clip.mid(VoiceFullRuns * VoiceRunBytes, VoiceTailBytes);
    return chunk;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void writePlainList(const QString &folder, const QStringList &words)
{
    writeFile(folder + QStringLiteral("wmalist.txt"),
              (QString::number(words.size()) + QStringLiteral("\r\n") + words.join(QStringLiteral("\r\n")))
                  .toUtf8());
}

// A voice file with one chunk per word, in list order.
void writeVoiceFile(const QString &path, int words)
{
    QByteArray bytes;
    for (int i = 0; i < words; ++i)
        bytes += weave(clipOf(i));
    writeFile(path, bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstPronunciationStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_played.clear();
        MainPlayer::setObserver([this](MainPlayer::Action a, const QString &file) {
            if (a == MainPlayer::Action::Play)
                m_played << file;
        });
        // Fallback speech goes to a program that takes nothing, so temp.txt shows what it got.
        SetSpeechProgramPath(QStringLiteral("/bin/true"));
    }

    void cleanup()
    {
        EndSpeech();
        MainPlayer::setObserver({});
        SetSpeechProgramPath(QString());
    }

    void plainList()
    {
        TestDataFolder data;
        writeFile(data.path() + QStringLiteral("wmalist.txt"),
                  "4\r\nCat,\"a, b\"\n  dog  \r\nCat\r\nnot counted\r\n");
        LoadWordList();
        QCOMPARE(WordListCount(), 4);
        QCOMPARE(GetWordIndex(QStringLiteral("cat")), 0); // the first match
        QCOMPARE(GetWordIndex(QStringLiteral("A, B")), 1);
        QCOMPARE(GetWordIndex(QStringLiteral("DOG")), 2);
        QVERIFY(IsKnownWord(QStringLiteral("Dog")));
        QVERIFY(!IsKnownWord(QStringLiteral("not counted")));
    }

    void codedList()
    {
        TestDataFolder data;
        QFile f(data.path() + QStringLiteral("wmalist.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A first word of ten letters puts a line-end byte early in the file: still a coded list.
        for (const char *field : {"3", "Strawberry", "apple", "کتاب"})
            WriteCodedRecord(f, QString::fromUtf8(field));
        f.close();
        LoadWordList();
        QCOMPARE(WordListCount(), 3);
        QCOMPARE(GetWordIndex(QStringLiteral("strawberry")), 0);
        QCOMPARE(GetWordIndex(QStringLiteral("APPLE")), 1);
        QCOMPARE(GetWordIndex(QStringLiteral("کتاب")), 2);
    }

    void missingListIsEmpty()
    {
        TestDataFolder data;
        writePlainList(data.path(), {QStringLiteral("cat")});
        LoadWordList();
        QFile::remove(data.path() + QStringLiteral("wmalist.txt"));
        LoadWordList();
        QCOMPARE(WordListCount(), 0);
        QVERIFY(!IsKnownWord(QStringLiteral("cat")));
    }

    // A list that is no plain file (a link to a device, a pipe) is not read: the start neither
    // grows without end nor waits for good, and no word is known.
    void listThatIsNoFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void listThatIsNoFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        TestDataFolder data;
        QVERIFY(makeNonPlainFile(kind, data.path() + QStringLiteral("wmalist.txt")));
        LoadWordList();
        QCOMPARE(WordListCount(), 0);
    }

    void listHoldsAtMost50000Words()
    {
        TestDataFolder data;
        QStringList words;
        for (int i = 0; i <= MaxListedWords; ++i)
            words << QStringLiteral("w%1").arg(i);
        writePlainList(data.path(), words);
        LoadWordList();
        QCOMPARE(WordListCount(), MaxListedWords + 1);
        QCOMPARE(GetWordIndex(QStringLiteral("w49999")), 49999);
        QCOMPARE(GetWordIndex(QStringLiteral("w50000")), -1);
    }

    void findWordStem_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stem");
        const QStringList list{"cat",  "box",   "hop", "hope", "make", "bus",
                               "happ", "quick", "sad", "fast", "tall", "ad"};
        QTest::newRow("s") << list << "cats"
                           << "cat";
        QTest::newRow("es") << list << "boxes"
                            << "box";
        QTest::newRow("ed to e, when the shorter form is missing") << QStringList{"hope"} << "hoped"
                                                                   << "hope";
        QTest::newRow("ed before ed to e") << list << "hoped"
                                           << "hop";
        QTest::newRow("ing to e") << list << "making"
                                  << "make";
        QTest::newRow("listed as given") << list << "bus"
                                         << "bus";
        QTest::newRow("case as given") << list << "Cats"
                                       << "Cat";
        QTest::newRow("capital ending kept") << list << "CATS"
                                             << "";
        QTest::newRow("y") << list << "happy"
                           << "happ";
        QTest::newRow("ly") << list << "quickly"
                            << "quick";
        QTest::newRow("est") << list << "fastest"
                             << "fast";
        QTest::newRow("no doubled consonant") << list << "saddest"
                                              << "";
        QTest::newRow("er") << list << "taller"
                            << "tall";
        QTest::newRow("three characters not stripped") << list << "ads"
                                                       << "";
        QTest::newRow("unknown") << list << "dogs"
                                 << "";
    }
    void findWordStem()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, word);
        QFETCH(QString, stem);
        TestDataFolder data;
        writePlainList(data.path(), list);
        LoadWordList();
        QString w = word;
        QCOMPARE(FindWordStem(w), stem);
        QCOMPARE(w, stem.isEmpty() ? word : stem);
    }

    void extractWordAudio()
    {
        const QByteArray clip = clipOf(3);
        const QByteArray chunk = weave(clip, '\x55');
        QCOMPARE(chunk.size(), VoiceChunkSize);
        QCOMPARE(ExtractWordAudio(chunk), clip);
    }

    void pronouncesFromRecording_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("voiceFile");
        QTest::newRow("american") << 1 << "wma/wordsam.mp3";
        QTest::newRow("british") << 0 << "wma/wordsbr.mp3";
    }
    void pronouncesFromRecording()
    {
        QFETCH(int, lang);
        QFETCH(QString, voiceFile);
        TestDataFolder data;
        const QStringList words{"apple", "cat", "dog"};
        writePlainList(data.path(), words);
        writeVoiceFile(data.path() + voiceFile, words.size());
        LoadWordList();
        appState().Lang = lang;
        QVERIFY(PronounceWord(QStringLiteral("Cats"), true));
        QCOMPARE(m_played.size(), 1);
        QVERIFY(m_played.first().startsWith(data.path() + QStringLiteral("wma/tempw")));
        QCOMPARE(readFile(m_played.first()), clipOf(1));
        QVERIFY(!QFile::exists(data.path() + QStringLiteral("temp.txt")));
    }

    void clipFilesRotate()
    {
        TestDataFolder data;
        const QStringList words{"a1", "a2", "a3", "a4", "a5", "a6"};
        writePlainList(data.path(), words);
        writeVoiceFile(data.path() + QStringLiteral("wma/wordsam.mp3"), words.size());
        LoadWordList();
        appState().Lang = 1;
        for (const QString &w : words)
            QVERIFY(PronounceWord(w, false));
        QCOMPARE(QSet<QString>(m_played.begin(), m_played.begin() + 5).size(), 5);
        QCOMPARE(m_played.at(5), m_played.at(0));
        QCOMPARE(readFile(m_played.at(5)), clipOf(5));
        // Each word clears the clips of the ones before.
        QCOMPARE(QDir(data.path() + QStringLiteral("wma")).entryList({"tempw*"}, QDir::Files).size(), 1);
    }

    // The older version's folder, as it wrote its names or as a copy from Windows spells them.
    void olderVersionVoiceFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as the program names it") << "wma/wordsam.mp3";
        QTest::newRow("in other capitals") << "WMA/WordsAm.MP3";
    }

    void olderVersionVoiceFile()
    {
        QFETCH(QString, name);
        TestDataFolder data;
        QTemporaryDir old;
        writePlainList(data.path(), {QStringLiteral("cat"), QStringLiteral("dog")});
        writeFile(data.path() + QStringLiteral("wma/wordsam.mp3"), "tiny"); // 10 bytes or less: missing
        writeVoiceFile(old.filePath(name), 2);
        LoadWordList();
        appState().Lang = 1;
        appState().OldVersionFolder = old.path();
        QVERIFY(PronounceWord(QStringLiteral("dog"), true));
        QCOMPARE(readFile(m_played.value(0)), clipOf(1));
    }

    void fallsBackToSpeech_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("readAloud");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("spoken"); // temp.txt, empty when nothing was spoken
        QTest::newRow("unlisted word") << "zebra" << true << true << 1 << "zebra\r\n";
        QTest::newRow("flag clear") << "zebra" << false << true << 1 << "";
        QTest::newRow("reading aloud off") << "zebra" << true << false << 1 << "";
        QTest::newRow("listed, no voice file") << "cats" << true << true << 1 << "cat\r\n";
        QTest::newRow("listed beyond the voice file") << "late" << true << true << 1 << "late\r\n";
        QTest::newRow("no recordings") << "cat" << true << true << 2 << "";
        QTest::newRow("16 characters") << "abcdefghijklmnop" << true << true << 1 << "";
        QTest::newRow("first line only") << "zebra\r\nstripes" << true << true << 1 << "zebra\r\n";
    }
    void fallsBackToSpeech()
    {
        QFETCH(QString, text);
        QFETCH(bool, fallback);
        QFETCH(bool, readAloud);
        QFETCH(int, lang);
        QFETCH(QString, spoken);
        TestDataFolder data;
        writePlainList(data.path(), {QStringLiteral("cat"), QStringLiteral("dog"), QStringLiteral("late")});
        if (text != QLatin1String("cats"))
            writeVoiceFile(data.path() + QStringLiteral("wma/wordsam.mp3"), 2); // "late" has no chunk
        LoadWordList();
        appState().Lang = lang;
        appState().TextToSpeechA = readAloud;
        QVERIFY(!PronounceWord(text, fallback));
        QVERIFY(m_played.isEmpty());
        QFile temp(data.path() + QStringLiteral("temp.txt"));
        QCOMPARE(temp.open(QIODevice::ReadOnly) ? QString::fromUtf8(temp.readAll()) : QString(), spoken);
    }

    void twoLineTextUsesFirstLine()
    {
        TestDataFolder data;
        writePlainList(data.path(), {QStringLiteral("cat")});
        writeVoiceFile(data.path() + QStringLiteral("wma/wordsam.mp3"), 1);
        LoadWordList();
        appState().Lang = 1;
        QVERIFY(PronounceWord(QStringLiteral("cat\r\nmore"), false));
        QCOMPARE(readFile(m_played.value(0)), clipOf(0));
    }

private:
    QStringList m_played;
};

QTEST_MAIN(TstPronunciationStore)
#include "tst_pronunciationstore.moc"
