#include "speech/speechtext.h"
#include "support/testpaths.h"

#include <QtEndian>
#include <QtTest>

namespace {
const QString Program = TestPaths::build() + QStringLiteral("/bin/speech");

struct WaveInfo
{
    bool valid = false;
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qint64 dataBytes = -1;
    qint64 fileBytes = 0;
};

WaveInfo readWave(const QString &path)
{
    WaveInfo w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray h = f.read(44);
    w.fileBytes = f.size();
    if (h.size() < 44 || !h.startsWith("RIFF") || h.mid(8, 8) != "WAVEfmt " || h.mid(36, 4) != "data")
        return w;
    w.valid = true;
    w.format = qFromLittleEndian<quint16>(h.constData() + 20);
    w.channels = qFromLittleEndian<quint16>(h.constData() + 22);
    w.rate = qFromLittleEndian<quint32>(h.constData() + 24);
    w.bits = qFromLittleEndian<quint16>(h.constData() + 34);
    w.dataBytes = qFromLittleEndian<quint32>(h.constData() + 40);
    return w;
}

void writeText(const QString &folder, const QByteArray &utf8)
{
    QFile f(folder + QStringLiteral("/temp.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(utf8);
}

// Runs the program as the main program does: the mode, then the data folder.
int runProgram(const QStringList &args, const QString &program = Program)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

// The rendered length of a text, in bytes of wave data.
qint64 renderedBytes(const QString &folder, const QString &text)
{
    writeText(folder, text.toUtf8());
    runProgram({QStringLiteral("wave"), folder});
    return readWave(folder + QStringLiteral("/tempr.wav")).dataBytes;
}
} // namespace

class TstSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(Program).isExecutable(), "the speech program is built before its test");
    }

    void replace1_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("star") << "a*b"
                              << "a b";
        QTest::newRow("tilde") << "end~next"
                               << "end., next";
        QTest::newRow("decimal point") << "3.5 and 0.25"
                                       << "3.5 and 0.25";
        QTest::newRow("Persian decimal point") << QStringLiteral("۳.۵") << QStringLiteral("۳.۵");
        QTest::newRow("full stop after a number") << "Page 3. 5 left."
                                                  << "Page 3., 5 left.,";
        QTest::newRow("points at the ends") << ".5 and 5."
                                            << ".,5 and 5.,";
        QTest::newRow("sentences") << "Yes. No."
                                   << "Yes., No.,";
        QTest::newRow("persian untouched") << QStringLiteral("کتاب") << QStringLiteral("کتاب");
    }
    void replace1()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(SpeechText::Replace1(text), spoken);
    }

    void cutToLimit()
    {
        QCOMPARE(SpeechText::CutToLimit(QString(3001, QLatin1Char('a'))).size(), 3000);
        QCOMPARE(SpeechText::CutToLimit(QString(3000, QLatin1Char('a'))).size(), 3000);
        // A character outside the basic plane is never cut in half.
        const QString wide =
            QString(2999, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") + QLatin1Char('b');
        QCOMPARE(SpeechText::CutToLimit(wide), QString(2999, QLatin1Char('a')));
    }

    void voiceFollowsScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs"); // voice:text pairs
        QTest::newRow("english") << "Hello, world." << QStringList{"en:Hello, world."};
        QTest::newRow("persian") << QStringLiteral("سلام دنیا")
                                 << QStringList{QStringLiteral("fa:سلام دنیا")};
        QTest::newRow("mixed") << QStringLiteral("book: کتاب 2")
                               << QStringList{"en:book: ", QStringLiteral("fa:کتاب 2")};
        QTest::newRow("leading marks join the first word")
            << QStringLiteral("12 - سیب apple") << QStringList{QStringLiteral("fa:12 - سیب "), "en:apple"};
        QTest::newRow("no letters") << "3.,5" << QStringList{"en:3.,5"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void voiceFollowsScript()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QStringList got;
        for (const SpeechText::Run &r : SpeechText::SplitByScript(text))
            got << r.voice + QLatin1Char(':') + r.text;
        QCOMPARE(got, runs);
    }

    void waveModeRendersAndConsumesText_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("wave") << QStringList{"wave"};
        QTest::newRow("capitalised Speech renders") << QStringList{"Speech"};
        QTest::newRow("empty mode renders") << QStringList{""};
    }
    void waveModeRendersAndConsumesText()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        writeText(dir.path(), "Hello, this is a card.\r\n");
        QCOMPARE(runProgram(args << dir.path()), 0);
        QVERIFY(!QFile::exists(dir.filePath("temp.txt")));
        const WaveInfo w = readWave(dir.filePath("tempr.wav"));
        QVERIFY(w.valid);
        QCOMPARE(w.format, 1);
        QCOMPARE(w.rate, 44100);
        QCOMPARE(w.bits, 16);
        QCOMPARE(w.channels, 2);
        QVERIFY(w.dataBytes > 44100); // a sentence lasts well over a quarter of a second
        QCOMPARE(w.fileBytes, 44 + w.dataBytes);
        QCOMPARE(w.dataBytes % 4, 0);
    }

    void lengthGrowsWithText()
    {
        QTemporaryDir dir;
        const qint64 one = renderedBytes(dir.path(), QStringLiteral("word"));
        const qint64 three = renderedBytes(dir.path(), QStringLiteral("word and another word"));
        const qint64 persian = renderedBytes(dir.path(), QStringLiteral("word کتاب خوب"));
        QVERIFY(one > 0);
        QVERIFY2(three > one, qPrintable(QStringLiteral("%1 vs %2").arg(three).arg(one)));
        QVERIFY2(persian > one, "Persian words are spoken, not skipped");
    }

    void textIsCutAt3000Characters()
    {
        // Blanks render fast: the one word that ends the 3000 characters is spoken, what follows
        // is not.
        QTemporaryDir dir;
        const QString blanks(2996, QLatin1Char(' '));
        const qint64 silent = renderedBytes(dir.path(), blanks);
        const qint64 cut = renderedBytes(dir.path(), blanks + QStringLiteral("word"));
        const qint64 longer = renderedBytes(dir.path(), blanks + QStringLiteral("word three four five"));
        QVERIFY(cut > silent);
        QCOMPARE(longer, cut);
    }

    void missingTextRendersSilence()
    {
        QTemporaryDir dir;
        QCOMPARE(runProgram({QStringLiteral("wave"), dir.path()}), 0);
        const WaveInfo w = readWave(dir.filePath("tempr.wav"));
        QVERIFY(w.valid);
        QCOMPARE(w.dataBytes, 0);
    }

    void unwritableWaveLeavesText()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("tempr.wav")); // a folder where the file would go
        writeText(dir.path(), "keep me");
        runProgram({QStringLiteral("wave"), dir.path()});
        QVERIFY(QFile::exists(dir.filePath("temp.txt")));
    }

    void speechModeConsumesTextAndRendersNothing()
    {
        // Aloud needs no audio device to pass: without one the request just ends.
        QTemporaryDir dir;
        writeText(dir.path(), "Hello");
        QVERIFY(runProgram({QStringLiteral("speech"), dir.path()}) >= 0);
        QVERIFY(!QFile::exists(dir.filePath("temp.txt")));
        QVERIFY(!QFile::exists(dir.filePath("tempr.wav")));
    }

    void withoutFolderUsesOwnFolder()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath("speech");
        QVERIFY(QFile::copy(Program, copy));
        writeText(dir.path(), "Hello");
        QCOMPARE(runProgram({QStringLiteral("wave")}, copy), 0);
        QVERIFY(!QFile::exists(dir.filePath("temp.txt")));
        QVERIFY(readWave(dir.filePath("tempr.wav")).dataBytes > 0);
    }
};

QTEST_MAIN(TstSpeech)
#include "tst_speech.moc"
