#include "core/codedrecord.h"

#include <QBuffer>
#include <QTest>

class TestCodedRecord : public QObject
{
    Q_OBJECT

private:
    static QByteArray recordOf(const QVariant &value)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteCodedRecord(buffer, value);
        return buffer.data();
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("lowByte");
        QTest::addColumn<int>("highByte");

        QTest::newRow("null") << QVariant() << QString() << 0 << 0;
        QTest::newRow("empty") << QVariant(QString()) << QString() << 0 << 0;
        const QString ascii256(256, QLatin1Char('x'));
        QTest::newRow("256 bytes") << QVariant(ascii256) << ascii256 << 0 << 1;
        const QString atLimit(CodedRecordMaxBytes, QLatin1Char('q'));
        QTest::newRow("at the limit") << QVariant(atLimit) << atLimit << 255 << 255;
        QTest::newRow("over the limit") << QVariant(atLimit + QStringLiteral("zz")) << atLimit << 255 << 255;
        // 65534 one-byte characters and a two-byte letter: the letter does not fit and is left
        // out whole rather than split.
        const QString edge = QString(CodedRecordMaxBytes - 1, QLatin1Char('a'));
        QTest::newRow("cut at a character boundary")
            << QVariant(edge + QStringLiteral("م")) << edge << 254 << 255;
        const QString persian = QStringLiteral("کتاب‌ها را بخوانید");
        QTest::newRow("Persian") << QVariant(persian) << persian << int(persian.toUtf8().size()) << 0;
        QTest::newRow("beyond the BMP") << QVariant(QStringLiteral("a😀b")) << QStringLiteral("a😀b") << 6 << 0;
        QTest::newRow("number") << QVariant(0.083) << QStringLiteral("0.083") << 5 << 0;
        QTest::newRow("flag") << QVariant(true) << QStringLiteral("True") << 4 << 0;
    }

    void roundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QFETCH(int, lowByte);
        QFETCH(int, highByte);

        const QByteArray record = recordOf(value);
        QVERIFY(record.size() >= 2);
        QCOMPARE(int(quint8(record.at(0))), lowByte);
        QCOMPARE(int(quint8(record.at(1))), highByte);
        QCOMPARE(record.size(), 2 + lowByte + 256 * highByte);

        QBuffer buffer;
        buffer.setData(record);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(ReadCodedRecord(buffer), expected);
        QVERIFY(buffer.atEnd());
    }

    void storedBytesAreShifted()
    {
        // A run of equal bytes must not show in the file as a run.
        const QByteArray record = recordOf(QString(8, QLatin1Char('e')));
        const QByteArray body = record.mid(2);
        QVERIFY(body != QByteArray(8, 'e'));
        QVERIFY(body.count(body.at(0)) < body.size());
    }

    void shiftIsInvertibleForEveryByteAtEveryPosition()
    {
        QByteArray all;
        for (int round = 0; round < 3; ++round)
            for (int b = 0; b < 256; ++b)
                all.append(char(b));
        QCOMPARE(DecodeRecordText(EncodeRecordText(all)), all);
    }

    void recordsFollowOneAnother()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteCodedRecord(buffer, QStringLiteral("first"));
        WriteCodedRecord(buffer, QString());
        WriteCodedRecord(buffer, QStringLiteral("سوم"));
        buffer.close();
        QCOMPARE(buffer.data().size(), (2 + 5) + 2 + (2 + 6));

        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(ReadCodedRecord(buffer), QStringLiteral("first"));
        QCOMPARE(ReadCodedRecord(buffer), QString());
        QCOMPARE(ReadCodedRecord(buffer), QStringLiteral("سوم"));
        // At the end of the file reading gives the empty text and does not fail.
        QCOMPARE(ReadCodedRecord(buffer), QString());
        QCOMPARE(ReadCodedRecordBytes(buffer), QByteArray());
    }

    void cutOffRecordReadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one length byte") << QByteArray(1, '\x05');
        QTest::newRow("body shorter than its length") << recordOf(QStringLiteral("hello")).left(5);
    }

    void cutOffRecordReadsEmpty()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(ReadCodedRecord(buffer), QString());
    }

    void rawBytesSurviveTheRecord()
    {
        // UTF-16 bytes are not valid UTF-8: the byte form must carry them untouched.
        const QString text = QStringLiteral("Aس");
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteCodedRecordBytes(buffer, utf16));
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(PackBytes(ReadCodedRecordBytes(buffer)), text);
    }

    void packBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two letters") << QByteArray("\x41\x00\x33\x06", 4) << QStringLiteral("Aس");
        QTest::newRow("odd byte dropped") << QByteArray("\x41\x00\x33\x06\x42", 5) << QStringLiteral("Aس");
        QTest::newRow("single byte") << QByteArray("\x41", 1) << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void packBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(PackBytes(bytes, 128), expected);
    }
};

QTEST_MAIN(TestCodedRecord)
#include "tst_codedrecord.moc"
