// Reading a side aloud without a window: what an automatic reading chooses (the clip, the word's
// recording, the text by the side's setting) and which text goes to the speech program.
#include "cards/mainplayer.h"
#include "cards/speechclient.h"
#include "cardview/cardreader.h"
#include "core/appstate.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QtTest>

namespace {
QStringList playerLog;
} // namespace

class TstCardReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        SetSpeechProgramPath(m_data->path() + QStringLiteral("no-speech-program"));
        logMainPlayer(playerLog);
    }

    void cleanupTestCase()
    {
        MainPlayer::setObserver({});
        m_data.reset();
    }

    void init()
    {
        appState().TextToSpeechA = false;
        appState().TextToSpeechB = false;
        playerLog.clear();
        forgetSpokenText();
    }

    // Automatic reading: a clip plays (and the video stops); otherwise the text is spoken as the
    // side's setting says.
    void read_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("speechOn");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("effect");
        QTest::newRow("mode 0") << 0 << true << true << 0 << 0 << "";
        QTest::newRow("clip") << 0 << true << true << 1 << 1 << "play";
        QTest::newRow("side B clip") << 1 << true << false << 2 << 1 << "play";
        QTest::newRow("side B spoken") << 1 << false << true << 2 << 4 << "spoken";
        QTest::newRow("side B silent") << 1 << false << false << 1 << 4 << "";
        QTest::newRow("side A, mode 1") << 0 << false << true << 1 << 5 << "spoken";
        QTest::newRow("side A, mode 2") << 0 << false << true << 2 << 3 << "spoken";
        QTest::newRow("side A silent") << 0 << false << false << 1 << 5 << "";
        QTest::newRow("side A, mode 3") << 0 << false << true << 3 << 0 << "";
    }

    void read()
    {
        QFETCH(int, side);
        QFETCH(bool, audio);
        QFETCH(bool, speechOn);
        QFETCH(int, mode);
        QFETCH(int, result);
        QFETCH(QString, effect);
        appState().TextToSpeechA = speechOn;
        appState().TextToSpeechB = speechOn;
        const QString clip = audio ? m_data->path() + QStringLiteral("clip.mp3") : QString();
        int videoStops = 0;
        CardReader reader(
            [&] {
                return CardReader::Side{side, clip};
            },
            [] { return QStringLiteral("  two words "); }, [&] { ++videoStops; });
        QCOMPARE(int(reader.read(qint16(mode))), result);
        QCOMPARE(playerLog.contains(QStringLiteral("play clip.mp3")), effect == QLatin1String("play"));
        QCOMPARE(videoStops, effect == QLatin1String("play") ? 1 : 0);
        QCOMPARE(spokenText(), effect == QLatin1String("spoken") ? QStringLiteral("two words")
                                                                 : QStringLiteral("<nothing>"));
    }

    // Each side follows its own setting; a forced reading (the read button) speaks either side.
    void textToSpeak_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("speechA");
        QTest::addColumn<bool>("speechB");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("side A by its setting") << 0 << true << false << false << " sun "
                                               << "sun";
        QTest::newRow("side A silent, B on") << 0 << false << true << false << "sun"
                                             << "";
        QTest::newRow("side B by its setting") << 1 << false << true << false << "Sonne"
                                               << "Sonne";
        QTest::newRow("side B silent, A on") << 1 << true << false << false << "Sonne"
                                             << "";
        QTest::newRow("forced") << 1 << false << false << true << "Sonne"
                                << "Sonne";
        QTest::newRow("blanks only") << 0 << true << true << true << "    "
                                     << "";
        QTest::newRow("cut to 1000") << 0 << true << true << false << QString(1200, QChar('a'))
                                     << QString(1000, QChar('a'));
    }

    void textToSpeak()
    {
        QFETCH(int, side);
        QFETCH(bool, speechA);
        QFETCH(bool, speechB);
        QFETCH(bool, force);
        QFETCH(QString, plain);
        QFETCH(QString, spoken);
        appState().TextToSpeechA = speechA;
        appState().TextToSpeechB = speechB;
        QCOMPARE(CardReader::textToSpeak(side, plain, force), spoken);
        CardReader reader([&] { return CardReader::Side{side, QString()}; }, [&] { return plain; }, {});
        reader.speakText(force);
        QCOMPARE(spokenText() != QLatin1String("<nothing>"), !spoken.isEmpty());
    }
};

QTEST_MAIN(TstCardReader)
#include "tst_cardreader.moc"
