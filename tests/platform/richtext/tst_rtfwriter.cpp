#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/richtext/support_richtext.h"
#include "platform/richtext/textpicture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestRtfWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void escapes_data();
    void escapes();
    void paragraphKeywords();
    void range();
    void pictureAsPng();
    void emptyParagraphKeepsItsSize();
};

void TestRtfWriter::roundTrip_data()
{
    QTest::addColumn<QString>("rtf");
    const QString fonts =
        QStringLiteral(R"({\fonttbl{\f0\fnil Arial;}{\f1\fnil Tahoma;}{\f2\fnil Courier New;}})");
    const QString colors =
        QStringLiteral(R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;})");
    const QString head = QStringLiteral("{\\rtf1\\ansi\\deff0") + fonts + colors;
    QTest::newRow("plain") << head + QStringLiteral(R"(\f0\fs24 Hello world\par})");
    QTest::newRow("persian")
        << head +
               QStringLiteral(
                   R"(\pard\rtlpar\qr\f1\fs28 سلام دنیا، این یک آزمایش است\par\pard\rtlpar\qr ۱۲ \b کتاب\b0  خوب\par})");
    QTest::newRow("mixed directions")
        << head +
               QStringLiteral(
                   R"(\pard\ltrpar\ql The word \f1 کتاب\f0  means book.\par\pard\rtlpar\qr\f1 من زبان \f0 English\f1  را یاد گرفتم.\par\pard\ltrpar\qc centred\par\pard\rtlpar\qc وسط\par\pard\rtlpar\ql چپ\par})");
    QTest::newRow("character formats")
        << head +
               QStringLiteral(
                   R"(n \b b\i bi\ul biu\strike all\plain  \cf1 red\cf2\highlight3 blue on yellow\cf0\highlight0  \f2\fs18 small courier\f0\fs48  big x\super 2\nosupersub\par})");
    QTest::newRow("alignment and indents")
        << head +
               QStringLiteral(
                   R"(\ql l\par\qc c\par\qr r\par\qj j\par\pard\li1134\ri567\fi-567 hanging\par\pard\fi720 first\par})");
    QTest::newRow("lists")
        << head +
               QStringLiteral(
                   R"({\*\pn\pnlvlblt}\li720\fi-360 one\par{\*\pn\pnlvlblt}\li720\fi-360 two\par\pard between\par{\*\pn\pnlvlbody\pndec}\li720\fi-360 first\par{\*\pn\pnlvlbody\pndec} second\par})");
    QTest::newRow("special characters")
        << head + QStringLiteral(R"(a\{b\}c\\d\~e\tab f\line g \u8364? \u-10179?\u-8704? 中文\par})");
    QTest::newRow("empty paragraphs") << head + QStringLiteral(R"(\fs40\par\fs24 a\par\par\fs12\par})");
    QTest::newRow("empty") << QStringLiteral("{\\rtf1}");
    QTest::newRow("plain text") << QStringLiteral("two\r\nlines");
    const QStringList files =
        QDir(fixtureDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << QString::fromLatin1(fixtureRtf(f.chopped(4)));
}

// Read, write, read again: the same text, formats, directions and alignment; and writing what
// was read back gives the same RTF.
void TestRtfWriter::roundTrip()
{
    QFETCH(QString, rtf);
    QTextDocument first;
    RtfReader::read(rtf, &first);
    const QString written = RtfWriter::write(&first);
    QTextDocument second;
    RtfReader::read(written, &second);
    QCOMPARE(documentText(second), documentText(first));
    QCOMPARE(documentSignature(second), documentSignature(first));
    QCOMPARE(RtfWriter::write(&second), written);

    // ASCII only, and one \pard with a direction and an alignment for every paragraph.
    for (const QChar c : written)
        QVERIFY2(c.unicode() < 0x80, qPrintable(written));
    const int blocks = first.blockCount();
    QCOMPARE(int(written.count(QRegularExpression(QStringLiteral(R"(\\pard\\(ltr|rtl)par\\q[lrcj])")))),
             blocks);
    QCOMPARE(int(written.count(QStringLiteral("\\par\n"))), blocks);
}

void TestRtfWriter::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rtf");
    QTest::newRow("braces and backslash") << QStringLiteral("a{b}\\") << QStringLiteral("a\\{b\\}\\\\");
    QTest::newRow("latin") << QStringLiteral("é") << QStringLiteral("\\u233?");
    QTest::newRow("persian") << QStringLiteral("سل") << QStringLiteral("\\u1587?\\u1604?");
    QTest::newRow("above 32767 is negative") << QStringLiteral("语") << QStringLiteral("\\u-29715?");
    QTest::newRow("surrogates") << QStringLiteral("\U0001F600") << QStringLiteral("\\u-10179?\\u-8704?");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tab b");
    QTest::newRow("nbsp") << QStringLiteral("a\u00A0b") << QStringLiteral("a\\~b");
    QTest::newRow("line") << QStringLiteral("a\u2028b") << QStringLiteral("a\\line b");
}

void TestRtfWriter::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, rtf);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    const QString written = RtfWriter::write(&doc);
    QVERIFY2(written.contains(rtf), qPrintable(written));
    QTextDocument back;
    RtfReader::read(written, &back);
    QCOMPARE(documentText(back), text);
}

// Paragraphs of automatic direction are written as they are shown.
void TestRtfWriter::paragraphKeywords()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("english\nسلام\n"));
    const QString written = RtfWriter::write(&doc);
    QVERIFY2(written.contains(QStringLiteral("\\pard\\ltrpar\\ql")), qPrintable(written));
    QVERIFY2(written.contains(QStringLiteral("\\pard\\rtlpar\\qr")), qPrintable(written));
    QCOMPARE(int(written.count(QStringLiteral("\\pard"))), 3);
}

// Part of a document: the characters of the range, with a paragraph end only inside it.
void TestRtfWriter::range()
{
    QTextDocument doc;
    RtfReader::read(QStringView(u"{\\rtf1 ab{\\b cd}\\par ef\\par}"), &doc);
    QString part = RtfWriter::write(&doc, 1, 4);
    QTextDocument back;
    RtfReader::read(part, &back);
    QCOMPARE(documentText(back), QStringLiteral("bcd"));
    QCOMPARE(checkFormat(back, QStringLiteral("cd"), QStringLiteral("bold")), QString());
    QVERIFY(!part.contains(QStringLiteral("\\par\n")));

    part = RtfWriter::write(&doc, 3, 6);
    QCOMPARE(int(part.count(QStringLiteral("\\par\n"))), 1);
    RtfReader::read(part, &back);
    QCOMPARE(documentText(back), QStringLiteral("d\ne"));
}

void TestRtfWriter::pictureAsPng()
{
    QTextDocument doc;
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    QTextImageFormat shown = TextPicture::add(&doc, png);
    shown.setWidth(60);
    shown.setHeight(20);
    QTextCursor(&doc).insertImage(shown);
    const QString written = RtfWriter::write(&doc);
    QVERIFY(written.contains(QStringLiteral("{\\pict\\pngblip\\picw30\\pich10\\picwgoal900\\pichgoal300")));
    QVERIFY(written.contains(QStringLiteral("89504e47")));
    QTextDocument back;
    RtfReader::read(written, &back);
    QCOMPARE(documentSignature(back), documentSignature(doc));
}

void TestRtfWriter::emptyParagraphKeepsItsSize()
{
    QTextDocument doc;
    RtfReader::read(QStringView(u"{\\rtf1 a\\par\\fs60\\par b\\par}"), &doc);
    QTextDocument back;
    RtfReader::read(RtfWriter::write(&doc), &back);
    QCOMPARE(back.blockCount(), 3);
    QCOMPARE(back.findBlockByNumber(1).charFormat().fontPointSize(), 30.0);
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
