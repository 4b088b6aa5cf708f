#include "cards/richtexthelpers.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// The direction and alignment of every paragraph: "R1" right to left and aligned right, "L0"...
QString paragraphs(const RichTextBox &box)
{
    QStringList out;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        const bool rtl = b.blockFormat().layoutDirection() == Qt::RightToLeft;
        const Qt::Alignment a = b.blockFormat().alignment();
        const QString align = a == (Qt::AlignRight | Qt::AlignAbsolute)  ? QStringLiteral("1")
                              : a == (Qt::AlignLeft | Qt::AlignAbsolute) ? QStringLiteral("0")
                              : a == Qt::AlignHCenter                    ? QStringLiteral("2")
                                                                         : QStringLiteral("-");
        out << (rtl ? QStringLiteral("R") : QStringLiteral("L")) + align;
    }
    return out.join(QLatin1Char(' '));
}

// A box whose paragraphs (separated by CR LF) are all left to right and centred.
void load(RichTextBox &box, const QString &text)
{
    box.setText(text);
    box.setSelStart(0);
    box.setSelLength(int(box.Text().size()));
    box.setSelRightToLeft(false);
    box.setSelAlignment(2);
    box.setSelStart(0);
}

} // namespace

class TestRichTextHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setTextDirection_data();
    void setTextDirection();
    void setTextDirectionLeavesCaretInLastChanged();
    void setParagraphDirection();
    void trimEnters_data();
    void trimEnters();
    void entersToSpaces_data();
    void entersToSpaces();
    void getFirstLine_data();
    void getFirstLine();
    void getUnicodeText();
    void formatRtf();
    void formatRtfKeepsParagraphs();
};

void TestRichTextHelpers::setTextDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty text changes nothing") << QString() << QStringLiteral("L2");
    QTest::newRow("english") << QStringLiteral("Hello world") << QStringLiteral("L0");
    QTest::newRow("persian") << QStringLiteral("سلام دنیا") << QStringLiteral("R1");
    QTest::newRow("number, bracket, blank, english")
        << QStringLiteral("12) word here\r\nx") << QStringLiteral("L0 L0");
    QTest::newRow("number, bracket, blank, persian")
        << QStringLiteral("12) کتاب خوب\r\nx") << QStringLiteral("R1 L0");
    QTest::newRow("middle paragraph of skipped characters keeps")
        << QStringLiteral("سلام دنیا\r\n12, 34.\r\nسلام دنیا") << QStringLiteral("R1 L2 R1");
    QTest::newRow("middle paragraph of two letters keeps")
        << QStringLiteral("سلام دنیا\r\nab\r\nسلام دنیا") << QStringLiteral("R1 L2 R1");
    QTest::newRow("middle paragraph of four letters is set")
        << QStringLiteral("abcd efgh\r\nسلام\r\nabcd efgh") << QStringLiteral("L0 R1 L0");
    QTest::newRow("final paragraph of digits is left to right")
        << QStringLiteral("سلام دنیا\r\n123") << QStringLiteral("R1 L0");
    QTest::newRow("short final paragraph is set")
        << QStringLiteral("Hello world\r\nکت") << QStringLiteral("L0 R1");
    QTest::newRow("empty paragraphs keep")
        << QStringLiteral("\r\n\r\nسلام دنیا") << QStringLiteral("L2 L2 R1");
    // Quotation marks, dashes, ellipses and digits of any script are passed over: the first letter
    // decides.
    QTest::newRow("guillemet before Persian") << QStringLiteral("«کتاب»") << QStringLiteral("R1");
    QTest::newRow("guillemet before Latin") << QStringLiteral("«Bonjour», dit-il") << QStringLiteral("L0");
    QTest::newRow("quotation mark before Persian") << QStringLiteral("“کتاب خوب”") << QStringLiteral("R1");
    QTest::newRow("quotation mark before Latin") << QStringLiteral("“Good book”") << QStringLiteral("L0");
    QTest::newRow("dash before Persian") << QStringLiteral("– کتاب خوب") << QStringLiteral("R1");
    QTest::newRow("ellipsis before Persian") << QStringLiteral("…کتاب خوب") << QStringLiteral("R1");
    QTest::newRow("picture sign before Persian") << QStringLiteral("😀 کتاب خوب") << QStringLiteral("R1");
    QTest::newRow("Persian digits before Latin") << QStringLiteral("۱۲۳ abc") << QStringLiteral("L0");
    QTest::newRow("Arabic digits before Latin") << QStringLiteral("١٢٣. abc") << QStringLiteral("L0");
    QTest::newRow("digits and guillemet before Persian")
        << QStringLiteral("12. «کتاب»\r\n3. «دفتر»") << QStringLiteral("R1 R1");
    QTest::newRow("middle paragraph of quotation marks keeps")
        << QStringLiteral("سلام دنیا\r\n«…»\r\nسلام دنیا") << QStringLiteral("R1 L2 R1");
    QTest::newRow("final paragraph of Persian digits is right to left")
        << QStringLiteral("Hello world\r\n۱۲۳") << QStringLiteral("L0 R1");
    QTest::newRow("latin accents are left to right")
        << QStringLiteral("élève sérieux") << QStringLiteral("L0");
    QTest::newRow("question mark is left to right") << QStringLiteral("? what is it") << QStringLiteral("L0");
    QTest::newRow("chinese is left to right") << QStringLiteral("你好世界") << QStringLiteral("L0");
    QTest::newRow("first letters decide") << QStringLiteral("I سلام دنیا") << QStringLiteral("L0");
}

void TestRichTextHelpers::setTextDirection()
{
    QFETCH(QString, text);
    RichTextBox box;
    load(box, text);
    SetTextDirection(box);
    QTEST(paragraphs(box), "expected");
    QCOMPARE(box.Text(), text);
}

// The caret ends in the last paragraph changed, so a following SetParagraphDirection works on it.
void TestRichTextHelpers::setTextDirectionLeavesCaretInLastChanged()
{
    RichTextBox box;
    load(box, QStringLiteral("abcd efgh\r\nسلام دنیا\r\nab"));
    box.setSelStart(1);
    SetTextDirection(box);
    QCOMPARE(paragraphs(box), QStringLiteral("L0 R1 L0"));
    QCOMPARE(box.SelStart(), 24);
    SetParagraphDirection(1, box);
    QCOMPARE(paragraphs(box), QStringLiteral("L0 R1 R1"));
}

void TestRichTextHelpers::setParagraphDirection()
{
    RichTextBox box;
    load(box, QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    // From inside "two" into "three": both change direction, only "two" its alignment.
    box.setSelStart(6);
    box.setSelLength(6);
    SetParagraphDirection(1, box);
    QCOMPARE(paragraphs(box), QStringLiteral("L2 R1 R2 L2"));
    QCOMPARE(box.SelStart(), 6);
    QCOMPARE(box.SelLength(), 6);
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\pard\\rtlpar\\qr two")));
    // Any value but 1 is left to right.
    SetParagraphDirection(2, box);
    QCOMPARE(paragraphs(box), QStringLiteral("L2 L0 L2 L2"));
    QCOMPARE(box.SelStart(), 6);
    QCOMPARE(box.SelLength(), 6);
    // A selection that ends just after a paragraph end reaches the next paragraph too.
    box.setSelStart(0);
    box.setSelLength(5);
    SetParagraphDirection(1, box);
    QCOMPARE(paragraphs(box), QStringLiteral("R1 R0 L2 L2"));
    // A caret in the last paragraph.
    box.setSelStart(20);
    SetParagraphDirection(1, box);
    QCOMPARE(paragraphs(box), QStringLiteral("R1 R0 L2 R1"));
    QCOMPARE(box.SelStart(), 20);
    QCOMPARE(box.SelLength(), 0);
}

void TestRichTextHelpers::trimEnters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks stay") << QStringLiteral("\r\n  word \r\n") << QStringLiteral("  word ");
    QTest::newRow("inner line ends stay") << QStringLiteral("\n\ra\r\nb\n") << QStringLiteral("a\r\nb");
    QTest::newRow("tabs stay") << QStringLiteral("\ta\t") << QStringLiteral("\ta\t");
    QTest::newRow("only line ends") << QStringLiteral("\r\n\n\r") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestRichTextHelpers::trimEnters()
{
    QFETCH(QString, text);
    QTEST(TrimEnters(text), "expected");
}

void TestRichTextHelpers::entersToSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CR LF is one blank") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb") << QStringLiteral("a  b");
    QTest::newRow("lone CR and LF") << QStringLiteral("a\rb\nc") << QStringLiteral("a b c");
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a  b");
}

void TestRichTextHelpers::entersToSpaces()
{
    QFETCH(QString, text);
    QTEST(EntersToSpaces(text), "expected");
}

void TestRichTextHelpers::getFirstLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading controls skipped, tab ends")
        << QStringLiteral("\r\n\tword\tmore") << QStringLiteral("word");
    QTest::newRow("line end ends") << QStringLiteral("first line\r\nsecond") << QStringLiteral("first line");
    QTest::newRow("code 14 skipped at the start") << QStringLiteral("\x0e"
                                                                    "a\x0e"
                                                                    "b\x0d")
                                                  << QStringLiteral("a\x0e"
                                                                    "b");
    QTest::newRow("other controls end") << QStringLiteral("ab\x01"
                                                          "cd")
                                        << QStringLiteral("ab");
    QTest::newRow("persian") << QStringLiteral("سلام\r\nدنیا") << QStringLiteral("سلام");
    QTest::newRow("chinese") << QStringLiteral("你好\r\n世界") << QStringLiteral("你好");
    QTest::newRow("only controls") << QStringLiteral("\r\n\t") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestRichTextHelpers::getFirstLine()
{
    QFETCH(QString, text);
    QTEST(GetFirstLine(text), "expected");
}

void TestRichTextHelpers::getUnicodeText()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1 plain\par \u1587?\u1604?\u1575?\u1605? ?\par})"));
    QCOMPARE(GetUnicodeText(box), QStringLiteral("plain\r\nسلام ?"));
    box.setText(QStringLiteral("no question"));
    QCOMPARE(GetUnicodeText(box), QStringLiteral("no question"));
}

void TestRichTextHelpers::formatRtf()
{
    const QString rtf =
        FormatRtf(QStringLiteral("word"), QStringLiteral("Tahoma"), 12, 255, false, true, 2, false);
    QVERIFY(RtfReader::isRtf(QStringView(rtf)));
    RichTextBox box;
    box.setTextRTF(rtf);
    QCOMPARE(box.Text(), QStringLiteral("word"));
    box.setSelStart(0);
    box.setSelLength(4);
    QCOMPARE(box.SelFontName(), std::optional<QString>(QStringLiteral("Tahoma")));
    QCOMPARE(box.SelFontSize(), std::optional<double>(12));
    QCOMPARE(box.SelColor(), std::optional<int>(255));
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QCOMPARE(box.SelItalic(), std::optional<bool>(false));
    QCOMPARE(box.SelUnderline(), std::optional<bool>(false));
    QCOMPARE(box.SelAlignment(), std::optional<int>(2));

    // Empty text: an empty paragraph in that format.
    box.setTextRTF(FormatRtf(QString(), QStringLiteral("Tahoma"), 20, 0, true, false, 1, true));
    QCOMPARE(box.Text(), QString());
    QCOMPARE(box.SelFontSize(), std::optional<double>(20));
    QCOMPARE(box.SelUnderline(), std::optional<bool>(true));
    QCOMPARE(box.SelAlignment(), std::optional<int>(1));
}

// All of an RTF text takes the format; its paragraphs and their directions stay.
void TestRichTextHelpers::formatRtfKeepsParagraphs()
{
    const QString in = QStringLiteral(
        R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs40\i\ul one\par\pard\rtlpar\qr \u1587?\u1604?\par})");
    RichTextBox box;
    box.setTextRTF(FormatRtf(in, QStringLiteral("Courier New"), 9.5f, 0xFF0000, false, false, 0, false));
    QCOMPARE(box.Text(), QStringLiteral("one\r\nسل"));
    box.setSelStart(0);
    box.setSelLength(10);
    QCOMPARE(box.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    QCOMPARE(box.SelFontSize(), std::optional<double>(9.5));
    QCOMPARE(box.SelItalic(), std::optional<bool>(false));
    QCOMPARE(box.SelUnderline(), std::optional<bool>(false));
    QCOMPARE(box.SelColor(), std::optional<int>(0xFF0000));
    QCOMPARE(box.SelAlignment(), std::optional<int>(0));
    QCOMPARE(paragraphs(box), QStringLiteral("L0 R0"));
}

QTEST_MAIN(TestRichTextHelpers)
#include "tst_richtexthelpers.moc"
