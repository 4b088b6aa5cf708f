#include "core/getunicode.h"
#include "core/languagecodes.h"
#include "core/textencoders.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

class TestTextEncoders : public QObject
{
    Q_OBJECT

private slots:
    void encodeUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("a") << QByteArray("a");
        QTest::newRow("U+00E9") << QStringLiteral("\u00e9") << QByteArray("\xC3\xA9");
        QTest::newRow("U+0645 Persian") << QStringLiteral("\u0645") << QByteArray("\xD9\x85");
        QTest::newRow("U+20AC") << QStringLiteral("\u20ac") << QByteArray("\xE2\x82\xAC");
        QTest::newRow("U+AC00") << QStringLiteral("\uac00") << QByteArray("\xEA\xB0\x80");
        // A surrogate pair is one character: one four-byte form, as web services expect.
        QTest::newRow("U+1F600") << QStringLiteral("😀") << QByteArray("\xF0\x9F\x98\x80");
    }

    void encodeUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeUtf8(text), bytes);
        QCOMPARE(DecodeUtf8(bytes), text);
    }

    void decodeNeverFails()
    {
        // A form cut off at the end still gives the text before it.
        const QString decoded = DecodeUtf8(QByteArray("ab\xD9", 3));
        QVERIFY(decoded.startsWith(QStringLiteral("ab")));
    }

    void urlEncodeEscapesEveryByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters and blank") << QStringLiteral("a b") << QStringLiteral("%61%20%62");
        QTest::newRow("Persian") << QStringLiteral("\u0645") << QStringLiteral("%D9%85");
        QTest::newRow("empty") << QString() << QString();
    }

    void urlEncodeEscapesEveryByte()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UrlEncode(text), expected);
    }

    void languageCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("capitals") << QStringLiteral("PERSIAN") << QStringLiteral("fa");
        QTest::newRow("as listed") << QStringLiteral("kinisisk") << QStringLiteral("zh-cn");
        QTest::newRow("detect") << QStringLiteral("detect") << QStringLiteral("auto");
        QTest::newRow("none") << QStringLiteral("none") << QStringLiteral("auto");
        QTest::newRow("unlisted korean") << QStringLiteral("koreansk") << QStringLiteral("ko");
        QTest::newRow("unlisted auto") << QStringLiteral("auto") << QStringLiteral("auto");
        QTest::newRow("unknown") << QStringLiteral("klingon") << QStringLiteral("en");
        QTest::newRow("a code is no name") << QStringLiteral("de") << QStringLiteral("en");
    }

    void languageCode()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(GetLanguageCode(name), code);
    }

    void languageTableIsWhole()
    {
        const QStringList names = LanguageNames();
        QCOMPARE(names.size(), 25);
        QCOMPARE(names.first(), QStringLiteral("detect"));
        QCOMPARE(names.last(), QStringLiteral("none"));
        const QStringList codes = {"auto", "ur", "fa", "ar", "hi", "bg",    "da",  "en", "fi",
                                   "fr",   "el", "nl", "it", "ja", "zh-cn", "no",  "pl", "pt",
                                   "ro",   "ru", "es", "sv", "cs", "de",    "auto"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(GetLanguageCode(names.at(i)), codes.at(i));
    }

    void fillLanguageListReplacesItems()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("old"), QStringLiteral("older")});
        FillLanguageList(&combo);
        QCOMPARE(combo.count(), 25);
        QCOMPARE(combo.itemText(2), QStringLiteral("Persian"));

        QListWidget list;
        list.addItem(QStringLiteral("old"));
        FillLanguageList(&list);
        QCOMPARE(list.count(), 25);
        QCOMPARE(list.item(24)->text(), QStringLiteral("none"));
    }

    void unicodeToRtf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rtf");
        QTest::newRow("two units") << QByteArray("\x41\x00\x33\x06", 4) << QStringLiteral("\\u65?\\u1587?");
        QTest::newRow("odd byte unused") << QByteArray("\x41\x00\x33", 3) << QStringLiteral("\\u65?");
        QTest::newRow("unsigned") << QByteArray("\xFF\xFF", 2) << QStringLiteral("\\u65535?");
        QTest::newRow("too short") << QByteArray("\x41", 1) << QString();
    }

    void unicodeToRtf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rtf);
        QCOMPARE(UnicodeToRtf(bytes), rtf);
    }

    void replaceBytes_data()
    {
        QTest::addColumn<QByteArray>("array");
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("match at the end")
            << QByteArray("ab\"\"") << QByteArray("\"\"") << QByteArray("\"") << QByteArray("ab\"");
        QTest::newRow("no overlap") << QByteArray("\"\"\"") << QByteArray("\"\"") << QByteArray("\"")
                                    << QByteArray("\"\"");
        QTest::newRow("two matches") << QByteArray("x--y--") << QByteArray("--") << QByteArray("+")
                                     << QByteArray("x+y+");
        QTest::newRow("no match") << QByteArray("abc") << QByteArray("zz") << QByteArray("!")
                                  << QByteArray("abc");
        QTest::newRow("find longer than array")
            << QByteArray("a") << QByteArray("abc") << QByteArray("!") << QByteArray("a");
        QTest::newRow("empty find") << QByteArray("abc") << QByteArray() << QByteArray("!")
                                    << QByteArray("abc");
    }

    void replaceBytes()
    {
        QFETCH(QByteArray, array);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, replacement);
        QFETCH(QByteArray, expected);
        ReplaceBytes(array, find, replacement);
        QCOMPARE(array, expected);
    }

    void byteHelpers()
    {
        QByteArray a("abcdef");
        SubBytes(a, 2, 3);
        QCOMPARE(a, QByteArray("cde"));
        QByteArray out;
        JoinBytes(QByteArray("ab"), QByteArray("cd"), out);
        QCOMPARE(out, QByteArray("abcd"));
        AppendBytes(out, QByteArray("e"));
        QCOMPARE(out, QByteArray("abcde"));
    }

    void clipboardUnicode()
    {
        const QString text = QStringLiteral("سلام world");
        QApplication::clipboard()->setText(text);
        QCOMPARE(GetClipboardUnicode(), text);
        QApplication::clipboard()->clear();
        QCOMPARE(GetClipboardUnicode(), QString());
    }
};

QTEST_MAIN(TestTextEncoders)
#include "tst_textencoders.moc"
