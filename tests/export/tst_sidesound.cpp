#include "support_export.h"

#include "export/mp3encoder.h"
#include "export/sidesound.h"

#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "support/testdatafolder.h"

#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

namespace {
bool goOn()
{
    return true;
}
} // namespace

// The one rule by which the exports make the sound of a card side: the own recording, else the
// recorded pronunciation of a listed word, else speech made into an MP3 here.
class TstSideSound : public QObject
{
    Q_OBJECT

    QTemporaryDir m_old; // the previous version's folder
    FakeWaveSpeech m_speech;

    // A word list of three words whose clips are "clip-apple", "clip-house", "clip-go".
    void storeWords(const QString &data, const QString &voiceFolder, bool shortVoice)
    {
        writeFile(data + QStringLiteral("wmalist.txt"), "3\r\napple\r\nhouse\r\ngo");
        LoadWordList();
        const QString voice = voiceFolder + QStringLiteral("wma/wordsam.mp3");
        if (shortVoice)
            writeFile(voice, "0123456789"); // 10 bytes: no voice file
        else
            writeVoiceFile(voice, {"clip-apple", "clip-house", "clip-go"});
    }

private Q_SLOTS:
    void init() { SetSpeechProgramPath(m_speech.path()); }

    void sources_data()
    {
        QTest::addColumn<QString>("recording"); // "" none, "missing", or the file's bytes
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("voiceAt"); // "data", "old" (with a 10-byte file in data), "none"
        QTest::addColumn<bool>("speech");
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("bytes"); // expected clip, or "mp3" for a rendered one
        QTest::addColumn<QString>("extension");
        using S = SideSound;
        QTest::newRow("own recording")
            << "RIFFwave"
            << "apple" << 1 << "data" << true << int(S::OwnRecording) << QByteArray("RIFFwave") << ".wav";
        QTest::newRow("missing recording: nothing else tried")
            << "missing"
            << "apple" << 1 << "data" << true << int(S::NoSound) << QByteArray() << "";
        QTest::newRow("listed word") << ""
                                     << "apple" << 1 << "data" << true << int(S::WordPronunciation)
                                     << QByteArray("clip-apple").leftJustified(VoiceClipSize, '\0') << ".mp3";
        QTest::newRow("plural of a listed word")
            << ""
            << "houses" << 1 << "data" << false << int(S::WordPronunciation)
            << QByteArray("clip-house").leftJustified(VoiceClipSize, '\0') << ".mp3";
        QTest::newRow("voice file of the previous version")
            << ""
            << "go" << 1 << "old" << false << int(S::WordPronunciation)
            << QByteArray("clip-go").leftJustified(VoiceClipSize, '\0') << ".mp3";
        QTest::newRow("no accent: speech")
            << ""
            << "apple" << 2 << "data" << true << int(S::SpeechSynthesis) << QByteArray("mp3") << ".mp3";
        QTest::newRow("two words are no listed word")
            << ""
            << "apple pie" << 1 << "data" << false << int(S::NoSound) << QByteArray() << "";
        QTest::newRow("unlisted, speech off")
            << ""
            << "zebra" << 1 << "data" << false << int(S::NoSound) << QByteArray() << "";
        QTest::newRow("no voice file: speech")
            << ""
            << "apple" << 0 << "none" << true << int(S::SpeechSynthesis) << QByteArray("mp3") << ".mp3";
    }
    void sources()
    {
        QFETCH(QString, recording);
        QFETCH(QString, lookup);
        QFETCH(int, lang);
        QFETCH(QString, voiceAt);
        QFETCH(bool, speech);
        QFETCH(int, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        TestDataFolder data;
        appState().OldVersionFolder = m_old.path();
        storeWords(data.path(),
                   voiceAt == QLatin1String("old") ? m_old.path() + QLatin1Char('/') : data.path(),
                   voiceAt == QLatin1String("none"));
        if (voiceAt == QLatin1String("old"))
            writeFile(data.path() + QStringLiteral("wma/wordsam.mp3"), "0123456789");
        appState().Lang = lang;
        QString file;
        if (!recording.isEmpty()) {
            file = data.path() + QStringLiteral("rec/AnsAudioX.WAV");
            if (recording != QLatin1String("missing"))
                writeFile(file, recording.toLatin1());
        }
        const SideSound s = GetSideSound(file, lookup, lookup, speech, 1000, goOn);
        QCOMPARE(int(s.source), source);
        QCOMPARE(s.extension, extension);
        if (bytes == "mp3")
            QVERIFY(s.bytes.size() > 400 && (uchar(s.bytes.at(0)) == 0xFF));
        else
            QCOMPARE(s.bytes, bytes);
        QFile::remove(data.path() + QStringLiteral("wma/wordsam.mp3"));
        QFile::remove(m_old.filePath(QStringLiteral("wma/wordsam.mp3")));
    }

    // Speech: the text cut to the limit, nothing started for an empty text, and a failed
    // rendering never takes the wave an earlier side left.
    void speech()
    {
        TestDataFolder data;
        appState().Lang = 2;
        const int before = m_speech.starts();
        QCOMPARE(int(GetSideSound(QString(), QString(), QString(), true, 1000, goOn).source),
                 int(SideSound::NoSound));
        QCOMPARE(m_speech.starts(), before);

        const SideSound spoken =
            GetSideSound(QString(), QString(), QString(1500, QLatin1Char('x')), true, 1000, goOn);
        QCOMPARE(int(spoken.source), int(SideSound::SpeechSynthesis));
        QCOMPARE(m_speech.starts(), before + 1);
        QVERIFY(m_speech.texts().contains(QString(1000, QLatin1Char('x')) + QStringLiteral("\r\n")));
        QVERIFY(!m_speech.texts().contains(QString(1001, QLatin1Char('x'))));

        writeFile(data.path() + QStringLiteral("tempr.wav"), toneWave(200));
        m_speech.setFailing(true);
        QCOMPARE(int(GetSideSound(QString(), QString(), QStringLiteral("next"), true, 1000, goOn).source),
                 int(SideSound::NoSound));
        m_speech.setFailing(false);
    }

    // The encoder's clips are MP3 frames that a decoder reads back at about the wave's length,
    // and two of them joined play as one.
    void encodedClipsDecode_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("speech program's stereo") << 44100 << 2;
        QTest::newRow("mono 22 kHz") << 22050 << 1;
    }
    void encodedClipsDecode()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        const QByteArray mp3 = Mp3Encoder::fromWave(toneWave(1000, rate, channels));
        QVERIFY(!mp3.isEmpty());
        QVERIFY(!mp3.startsWith("ID3"));
        QCOMPARE(Mp3Encoder::fromWave("RIFF nonsense"), QByteArray());
        QCOMPARE(Mp3Encoder::fromWave(toneWave(0, rate, channels)), QByteArray());
        if (QStandardPaths::findExecutable(QStringLiteral("mpg123")).isEmpty())
            QSKIP("mpg123 is not installed");
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("two.mp3")), mp3 + mp3);
        const Mp3Decoding decoded = decodeMp3(dir.filePath(QStringLiteral("two.mp3")));
        QVERIFY(decoded.decoded);
        // Two seconds of decoded sound, give or take the encoder's padding, at the wave's rate.
        QCOMPARE(decoded.rate, rate);
        QVERIFY2(decoded.seconds > 1.9 && decoded.seconds < 2.2,
                 qPrintable(QString::number(decoded.seconds)));
    }

    // Clips of any rate and channel count, tagged or not, come out in the one format of a merged
    // file, each about as long as it was; bytes that hold no sound give nothing.
    void mergeFormat_data()
    {
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<double>("seconds");
        const QByteArray mono22 = Mp3Encoder::fromWave(toneWave(700, 22050, 1));
        QTest::newRow("speech program's stereo") << Mp3Encoder::fromWave(toneWave(1000, 44100, 2)) << 1.0;
        QTest::newRow("mono 22 kHz") << mono22 << 0.7;
        QTest::newRow("mono 16 kHz") << Mp3Encoder::fromWave(toneWave(500, 16000, 1)) << 0.5;
        // A tag before the sound (ID3 version 2, 20 bytes of frames) and one after it (version 1).
        const QByteArray front = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + QByteArray(20, '\xFF');
        const QByteArray back = "TAG" + QByteArray(125, 'x');
        QTest::newRow("tagged recording") << front + mono22 + back << 0.7;
        QTest::newRow("no sound") << QByteArray("A1") << 0.0;
    }
    void mergeFormat()
    {
        QFETCH(QByteArray, clip);
        QFETCH(double, seconds);
        const QByteArray merged = Mp3Encoder::toMergeFormat(clip);
        if (seconds == 0) {
            QCOMPARE(merged, QByteArray());
            return;
        }
        QVERIFY(!merged.startsWith("ID3"));
        if (QStandardPaths::findExecutable(QStringLiteral("mpg123")).isEmpty())
            QSKIP("mpg123 is not installed");
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("merged.mp3")), merged);
        const Mp3Decoding decoded = decodeMp3(dir.filePath(QStringLiteral("merged.mp3")));
        QVERIFY(decoded.decoded);
        QCOMPARE(decoded.formats, QStringList{QStringLiteral("44100 mono")});
        QCOMPARE(decoded.rate, Mp3Encoder::MergeRate);
        QCOMPARE(decoded.channels, Mp3Encoder::MergeChannels);
        // The encoders' delay and padding add a little.
        QVERIFY2(decoded.seconds > seconds - 0.05 && decoded.seconds < seconds + 0.15,
                 qPrintable(QString::number(decoded.seconds)));
    }
};

QTEST_MAIN(TstSideSound)
#include "tst_sidesound.moc"
