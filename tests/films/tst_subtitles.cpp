#include "films/srtfile.h"
#include "support_films.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Cues are written "start|end|text", the text's line breaks as "/".
static QStringList describe(const QList<SrtChunk> &chunks)
{
    QStringList out;
    for (const SrtChunk &c : chunks)
        out << QStringLiteral("%1|%2|%3")
                   .arg(double(c.StartTime), 0, 'f', 2)
                   .arg(double(c.EndTime), 0, 'f', 2)
                   .arg(QString(c.Text).replace(QLatin1String("\r\n"), QLatin1String("/")));
    return out;
}

// The bytes this process has read from files so far; -1 when the system does not say.
static qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

static QString lines(const QStringList &l, const QString &eol = QStringLiteral("\r\n"))
{
    return l.join(eol) + eol;
}

static const QStringList ThreeCues{"1",
                                   "00:00:01,000 --> 00:00:04,000",
                                   "Hello",
                                   "World",
                                   "",
                                   "2",
                                   "00:00:05,500 --> 00:00:07,250",
                                   "OK",
                                   "",
                                   "3",
                                   "00:01:02,345 --> 00:01:03,000",
                                   "The last one"};
static const QStringList ThreeCuesDescribed{"1.00|5.00|Hello/World", "5.50|8.25|OK",
                                            "62.34|64.00|The last one"};

class TstSubtitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("CR LF, last cue and short cue taken") << lines(ThreeCues) << ThreeCuesDescribed;
        QTest::newRow("LF only") << lines(ThreeCues, QStringLiteral("\n")) << ThreeCuesDescribed;
        QTest::newRow("CR only") << lines(ThreeCues, QStringLiteral("\r")) << ThreeCuesDescribed;
        QTest::newRow("no line end after the last cue")
            << ThreeCues.join(QLatin1String("\r\n")) << ThreeCuesDescribed;
        QTest::newRow("no blank lines") << lines({"1", "00:00:01,000 --> 00:00:02,000", "One", "2",
                                                  "00:00:03,000 --> 00:00:04,000", "Two"})
                                        << QStringList{"1.00|3.00|One", "3.00|5.00|Two"};
        // A line of digits right before a time line is the next cue's number only where the cues
        // are numbered.
        QTest::newRow("no blank lines, digits as the text")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "1984", "2", "00:00:03,000 --> 00:00:04,000",
                      "Two"})
            << QStringList{"1.00|3.00|1984", "3.00|5.00|Two"};
        QTest::newRow("neither blank nor number lines, digits as the text")
            << lines({"00:00:01,000 --> 00:00:02,000", "1984", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|1984", "3.00|5.00|Two"};
        QTest::newRow("neither blank nor number lines, digits ending the text")
            << lines({"00:00:01,000 --> 00:00:02,000", "Room", "101", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|Room/101", "3.00|5.00|Two"};
        QTest::newRow("no number lines")
            << lines({"00:00:01,000 --> 00:00:02,000", "One", "", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|One", "3.00|5.00|Two"};
        QTest::newRow("neither blank nor number lines")
            << lines({"00:00:01,000 --> 00:00:02,000", "One", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|One", "3.00|5.00|Two"};
        QTest::newRow("a number as the text is kept")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "42", "", "2", "00:00:03,000 --> 00:00:04,000",
                      "X"})
            << QStringList{"1.00|3.00|42", "3.00|5.00|X"};
        QTest::newRow("one letter") << lines({"7", "00:00:01,000 --> 00:00:02,000", "I"})
                                    << QStringList{"1.00|3.00|I"};
        QTest::newRow("three lines keep two")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "A", "B", "C"}) << QStringList{"1.00|3.00|A/B C"};
        QTest::newRow("four lines keep three")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "A", "B", "C", "D"})
            << QStringList{"1.00|3.00|A/B C/D"};
        QTest::newRow("markup stays in the text")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "<i>so</i> <font color=\"#ff0000\">red</font>"})
            << QStringList{"1.00|3.00|<i>so</i> <font color=\"#ff0000\">red</font>"};
        // A blank line before a cue's first text line is part of its text; the second and third
        // lines are then not joined.
        QTest::newRow("text beginning with a blank line")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "", "Hello", "", "2",
                      "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|/Hello", "3.00|5.00|Two"};
        QTest::newRow("text beginning with two blank lines, three lines kept apart")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "", "", "A", "B", "C", "", "2",
                      "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|//A/B/C", "3.00|5.00|Two"};
        QTest::newRow("text beginning with a blank line, no number lines")
            << lines({"00:00:01,000 --> 00:00:02,000", "", "One", "", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"1.00|3.00|/One", "3.00|5.00|Two"};
        QTest::newRow("last cue beginning with a blank line")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "", "Bye"}) << QStringList{"1.00|3.00|/Bye"};
        // A blank line inside a cue's text ends nothing: the lines after it up to the next cue's
        // number are the cue's, and the second and third lines are joined as ever.
        QTest::newRow("a blank line inside the text")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "One", "", "more", "", "2",
                      "00:00:03,000 --> 00:00:04,000", "Two", "", "", "and", "last"})
            << QStringList{"1.00|3.00|One/ more", "3.00|5.00|Two/ /and/last"};
        QTest::newRow("a blank line inside the text, no number lines")
            << lines({"00:00:01,000 --> 00:00:02,000", "One", "", "1984", "00:00:03,000 --> 00:00:04,000",
                      "Two"})
            << QStringList{"1.00|3.00|One", "3.00|5.00|Two"};
        QTest::newRow("a blank line, then the next cue: empty")
            << lines({"00:00:01,000 --> 00:00:02,000", "", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"3.00|5.00|Two"};
        QTest::newRow("empty cue passed over")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "", "2", "00:00:03,000 --> 00:00:04,000", "Two"})
            << QStringList{"3.00|5.00|Two"};
        QTest::newRow("bad times passed over")
            << lines({"1", "00:00:xx,000 --> 00:00:02,000", "Bad start", "", "2", "00:00:03,000 --> later",
                      "Bad end", "", "3", "00:61:00,000 --> 00:62:00,000", "No such minute", "", "4",
                      "00:00:09,000 --> 00:00:10,000", "Good"})
            << QStringList{"9.00|11.00|Good"};
        QTest::newRow("position marks after the end time")
            << lines({"1", "00:00:01,000 --> 00:00:02,000  X1:40 X2:600 Y1:20 Y2:50", "Placed"})
            << QStringList{"1.00|3.00|Placed"};
        QTest::newRow("mark in the text")
            << QStringLiteral("\uFEFF") + lines({"1", "00:00:01,000 --> 00:00:02,000", "Hi"})
            << QStringList{"1.00|3.00|Hi"};
        QTest::newRow("Persian and a 4-byte character")
            << lines({"1", "00:00:01,000 --> 00:00:02,000", "سلام 😀 دنیا"})
            << QStringList{"1.00|3.00|سلام 😀 دنیا"};
        QTest::newRow("nothing") << QString() << QStringList{};
        QTest::newRow("no time lines") << lines({"just", "words"}) << QStringList{};
    }

    void cues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(SrtFile::GetChunk(text)), expected);
    }

    // Every encoding a subtitle file comes in reads into the same cues.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = lines({"1", "00:00:01,000 --> 00:00:02,000", "Grüße 😀 سلام", "", "2",
                                    "00:00:03,000 --> 00:00:04,000", "OK"});
        const auto encode = [&](QStringConverter::Encoding e, bool mark) {
            QStringEncoder encoder(e,
                                   mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(encoder.encode(text));
        };
        QTest::newRow("UTF-8") << encode(QStringConverter::Utf8, false);
        QTest::newRow("UTF-8 with mark") << encode(QStringConverter::Utf8, true);
        QTest::newRow("UTF-16 LE with mark") << encode(QStringConverter::Utf16LE, true);
        QTest::newRow("UTF-16 BE with mark") << encode(QStringConverter::Utf16BE, true);
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("film.srt"));
        writeFile(path, bytes);
        QCOMPARE(describe(SrtFile::ReadChunks(path)),
                 (QStringList{"1.00|3.00|Grüße 😀 سلام", "3.00|5.00|OK"}));
    }

    // A file read in pieces gives the cues of its whole text, whatever a piece's end splits: a
    // CR LF, a UTF-8 sequence, a UTF-16 surrogate pair.
    void readInPieces_data()
    {
        QTest::addColumn<QStringConverter::Encoding>("encoding");
        QTest::addColumn<QString>("eol");
        QTest::newRow("UTF-8, CR LF") << QStringConverter::Utf8 << "\r\n";
        QTest::newRow("UTF-8, CR") << QStringConverter::Utf8 << "\r";
        QTest::newRow("UTF-16 LE, CR LF") << QStringConverter::Utf16LE << "\r\n";
        QTest::newRow("UTF-16 BE, LF") << QStringConverter::Utf16BE << "\n";
    }

    void readInPieces()
    {
        QFETCH(QStringConverter::Encoding, encoding);
        QFETCH(QString, eol);
        QString text;
        for (int i = 1; i <= 3000; ++i) {
            const QString time =
                QStringLiteral("00:00:%1,000 --> 00:00:%1,500").arg(i % 60, 2, 10, QLatin1Char('0'));
            text +=
                lines({QString::number(i), time, QStringLiteral("Grüße %1 😀").arg(i), QStringLiteral("سلام")},
                      eol) +
                eol;
        }
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(text);
        QVERIFY(bytes.size() > 2 * 64 * 1024);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("film.srt"));
        writeFile(path, bytes);
        const QList<SrtChunk> whole = SrtFile::GetChunk(text);
        QCOMPARE(whole.size(), 3000);
        QCOMPARE(describe(SrtFile::ReadChunks(path)), describe(whole));
    }

    // Only what is used is read: the cue table's worth of a huge file, and at most the byte bound
    // of a file whose cues never come. A cue cut off by the bound is left out.
    void readsOnlyWhatIsUsed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("film-en.srt"));
        QByteArray cues;
        for (int i = 1; i <= SrtFile::MaxChunks + 5; ++i)
            cues += QStringLiteral("%1\r\n00:00:01,000 --> 00:00:02,000\r\nCue %1\r\n\r\n").arg(i).toUtf8();
        writeFile(path, cues);
        // A long tail that takes no room on the disk.
        QVERIFY(QFile::resize(path, 64 * 1024 * 1024));
        qint64 before = bytesReadByProcess();
        if (before < 0)
            QSKIP("this system does not count the bytes a process reads");
        const QList<SrtChunk> chunks = SrtFile::ReadChunks(path);
        QCOMPARE(chunks.size(), SrtFile::MaxChunks);
        QCOMPARE(chunks.last().Text, QStringLiteral("Cue 4000"));
        QCOMPARE_LT(bytesReadByProcess() - before, cues.size() + 128 * 1024);

        // No line end at all: the bound ends the read.
        const QString endless = dir.filePath(QStringLiteral("endless.srt"));
        writeFile(endless, QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nText"));
        QVERIFY(QFile::resize(endless, 64 * 1024 * 1024));
        before = bytesReadByProcess();
        QCOMPARE(SrtFile::ReadChunks(endless, 1024 * 1024).size(), 0);
        QCOMPARE_LE(bytesReadByProcess() - before, 1024 * 1024 + 4096);

        // The bound inside the third cue keeps the two before it.
        const QString three = dir.filePath(QStringLiteral("three.srt"));
        const QByteArray bytes = lines(ThreeCues).toUtf8();
        writeFile(three, bytes);
        QCOMPARE(describe(SrtFile::ReadChunks(three, bytes.indexOf("The last") + 3)),
                 ThreeCuesDescribed.mid(0, 2));
        QCOMPARE(describe(SrtFile::ReadChunks(three, bytes.size())), ThreeCuesDescribed);
        // Inside the second line of the first cue: no half of it is kept.
        QCOMPARE(SrtFile::ReadChunks(three, bytes.indexOf("World") + 2).size(), 0);
    }

    // A file that ends inside a character was cut: its last cue is left out, as the bound leaves
    // out a cue it cuts.
    void cutCharacterAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("cues");
        const QString text = lines(ThreeCues).chopped(2) + QStringLiteral("é😀");
        const auto encoded = [&](QStringConverter::Encoding e) {
            QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
            return QByteArray(encoder.encode(text));
        };
        const QStringList two = ThreeCuesDescribed.mid(0, 2);
        QTest::newRow("whole, UTF-8")
            << encoded(QStringConverter::Utf8)
            << ThreeCuesDescribed.mid(0, 2) + QStringList{"62.34|64.00|The last oneé😀"};
        QTest::newRow("UTF-8 without its last byte") << encoded(QStringConverter::Utf8).chopped(1) << two;
        QTest::newRow("UTF-8 with one byte of two") << encoded(QStringConverter::Utf8).chopped(5) << two;
        QTest::newRow("UTF-16 LE without its last byte")
            << encoded(QStringConverter::Utf16LE).chopped(1) << two;
        QTest::newRow("UTF-16 LE with half a pair") << encoded(QStringConverter::Utf16LE).chopped(2) << two;
        QTest::newRow("UTF-16 BE with half a pair") << encoded(QStringConverter::Utf16BE).chopped(2) << two;
    }

    void cutCharacterAtTheEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, cues);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("film.srt"));
        writeFile(path, bytes);
        QCOMPARE(describe(SrtFile::ReadChunks(path)), cues);
    }

    // A cue keeps its first thousand characters, whatever a file holds.
    void longCueIsCut()
    {
        const QString longLine(5000, QLatin1Char('w'));
        const QList<SrtChunk> chunks =
            SrtFile::GetChunk(lines({"1", "00:00:01,000 --> 00:00:02,000", longLine, ""}));
        QCOMPARE(chunks.size(), 1);
        QCOMPARE(chunks.first().Text, longLine.left(1000));
    }

    // A name that is no plain file gives no cues, at once: a pipe would never open, a device never
    // end.
    void notAPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a device") << "device";
    }

    void notAPlainFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("film-en.srt"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("film-en.srt")));
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        QVERIFY(SrtFile::ReadChunks(path).isEmpty());
        QCOMPARE(SrtFile::decode(QByteArray("\xFF\xFE", 2)), QString());
    }

    void atMostFourThousandCues()
    {
        QString text;
        for (int i = 0; i < 4005; ++i)
            text += QStringLiteral("%1\r\n00:00:01,000 --> 00:00:02,000\r\nCue %1\r\n\r\n").arg(i + 1);
        const QList<SrtChunk> chunks = SrtFile::GetChunk(text);
        QCOMPARE(chunks.size(), SrtFile::MaxChunks);
        QCOMPARE(chunks.last().Text, QStringLiteral("Cue 4000"));
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("hundredths kept, thousandths dropped") << "00:01:02,345" << 62.34;
        QTest::newRow("one digit is tenths") << "00:00:01,5" << 1.5;
        QTest::newRow("full stop") << "00:00:05.250" << 5.25;
        QTest::newRow("no fraction") << "01:00:00" << 3600.0;
        QTest::newRow("hours and minutes") << "01:02" << 3720.0;
        QTest::newRow("blanks around") << " 00:00:03,000 " << 3.0;
        QTest::newRow("no time") << "later" << 0.0;
        QTest::newRow("minute 61") << "00:61:00,000" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }

    void times()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QCOMPARE(double(SrtFile::GetTime(text)), double(float(seconds)));
    }
};

QTEST_MAIN(TstSubtitles)
#include "tst_subtitles.moc"
