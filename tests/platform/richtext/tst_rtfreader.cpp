#include "platform/clipboard/pastedhtml.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/support_picturebytes.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/richtext/support_richtext.h"
#include "platform/richtext/textpicture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

class TestRtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureTexts_data();
    void fixtureTexts();
    void fixtureFormat_data();
    void fixtureFormat();
    void text_data();
    void text();
    void formats_data();
    void formats();
    void finalParagraphEnd();
    void plainTextInput();
    void insertTakesParagraphFormats();
    void insertIntoList();
    void listNumbers_data();
    void listNumbers();
    void longLists_data();
    void longLists();
    void picture();
    void readOverEarlierText_data();
    void readOverEarlierText();
    void malformed_data();
    void malformed();
};

void TestRtfReader::fixtureTexts_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files =
        QDir(fixtureDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 15);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f.chopped(4);
}

// Every fixture gives its text, read as bytes (a file) and as text (a database column).
void TestRtfReader::fixtureTexts()
{
    QFETCH(QString, name);
    const QByteArray rtf = fixtureRtf(name);
    QVERIFY(!rtf.isEmpty());
    const QString expected = fixtureText(name);

    QTextDocument fromBytes;
    RtfReader::read(QByteArrayView(rtf), &fromBytes);
    QCOMPARE(documentText(fromBytes), expected);

    QTextDocument fromText;
    RtfReader::read(QString::fromLatin1(rtf), &fromText);
    QCOMPARE(documentText(fromText), expected);
}

void TestRtfReader::fixtureFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("check");
    struct Row
    {
        const char *file;
        const char *needle;
        const char *check;
    };
    const Row rows[] = {
        {"bold-italic-underline-strike", "Normal", "!bold"},
        {"bold-italic-underline-strike", "bold", "bold"},
        {"bold-italic-underline-strike", "italic", "italic"},
        {"bold-italic-underline-strike", "underlined", "underline"},
        {"bold-italic-underline-strike", "struck through", "strike"},
        {"bold-italic-underline-strike", "all four", "bold"},
        {"bold-italic-underline-strike", "all four", "italic"},
        {"bold-italic-underline-strike", "all four", "underline"},
        {"bold-italic-underline-strike", "all four", "strike"},
        {"bold-italic-underline-strike", "mid", "!bold"},
        {"bold-italic-underline-strike", "dle", "bold"},
        {"bold-italic-underline-strike", "word: |un", "underline"},
        {"bold-italic-underline-strike", "word: un|der", "!bold"},
        {"bold-italic-underline-strike", "word: |line", "italic"},
        {"bold-italic-underline-strike", "12 m|2", "super"},
        {"bold-italic-underline-strike", "A whole bold paragraph.", "bold"},
        {"colours-and-highlight", "Colours: ", "nofg"},
        {"colours-and-highlight", "red", "fg=#ff0000"},
        {"colours-and-highlight", "green", "fg=#008000"},
        {"colours-and-highlight", "blue", "fg=#0000ff"},
        {"colours-and-highlight", "custom orange", "fg=#e07010"},
        {"colours-and-highlight", "yellow highlight", "bg=#ffff00"},
        {"colours-and-highlight", "light green background", "bg=#ccffcc"},
        {"colours-and-highlight", "white text on dark blue", "fg=#ffffff"},
        {"colours-and-highlight", "white text on dark blue", "bg=#000080"},
        {"colours-and-highlight", "bold red on yellow", "bold"},
        {"colours-and-highlight", "bold red on yellow", "fg=#c00000"},
        {"colours-and-highlight", "bold red on yellow", "bg=#ffff00"},
        {"colours-and-highlight", "A whole paragraph in purple.", "fg=#800080"},
        {"fonts-and-sizes", "Arial at 12 points.", "family=Arial"},
        {"fonts-and-sizes", "Arial at 12 points.", "size=12"},
        {"fonts-and-sizes", "Courier New at 10 points.", "family=Courier New"},
        {"fonts-and-sizes", "Courier New at 10 points.", "size=10"},
        {"fonts-and-sizes", "Tahoma at 8 points.", "family=Tahoma"},
        {"fonts-and-sizes", "Verdana at 36 points.", "size=36"},
        {"fonts-and-sizes", "small", "size=9"},
        {"fonts-and-sizes", "large", "size=28"},
        {"fonts-and-sizes", "10.5", "size=10.5"},
        {"fonts-and-sizes", "Comic Sans MS", "family=Comic Sans MS"},
        {"alignment", "This paragraph is aligned left.", "align=0"},
        {"alignment", "This paragraph is centred.", "align=2"},
        {"alignment", "This paragraph is aligned right.", "align=1"},
        {"alignment", "This paragraph is justified.", "align=3"},
        {"alignment", "Default alignment again.", "align=0"},
        {"persian-rtl", "سلام دنیا", "rtl"},
        {"persian-rtl", "سلام دنیا", "align=1"},
        {"persian-rtl", "سلام دنیا", "family=Tahoma"},
        {"persian-rtl", "سلام دنیا", "!bold"},
        {"persian-rtl", "کلمهٔ پررنگ", "bold"},
        {"persian-rtl", "پررنگ و |یک", "!bold"},
        {"persian-rtl", "کلمهٔ کج", "italic"},
        {"mixed-english-persian", "The Persian word", "ltr"},
        {"mixed-english-persian", "The Persian word", "align=0"},
        {"mixed-english-persian", "من زبان", "rtl"},
        {"mixed-english-persian", "من زبان", "align=1"},
        {"mixed-english-persian", "Hello, world!", "ltr"},
        {"mixed-english-persian", "Card front: |سلام", "bold"},
        {"mixed-english-persian", "Card front: ", "!bold"},
        {"mixed-english-persian", "hello", "bold"},
        {"mixed-english-persian", "flashcard", "italic"},
        {"mixed-english-persian", "flashcard", "rtl"},
        {"lists-bullets-numbers", "Shopping list:", "nolist"},
        {"lists-bullets-numbers", "Apples", "list=disc"},
        {"lists-bullets-numbers", "Milk", "list=disc"},
        {"lists-bullets-numbers", "Milk", "bold"},
        {"lists-bullets-numbers", " (two bottles)", "!bold"},
        {"lists-bullets-numbers", "Open the box.", "list=decimal"},
        {"lists-bullets-numbers", "Start learning.", "list=decimal"},
        {"lists-bullets-numbers", "Apples", "li=709"},
        {"lists-bullets-numbers", "Apples", "fi=-283"},
        {"lists-bullets-numbers", "End of the lists.", "nolist"},
        {"indents", "No indent.", "li=0"},
        {"indents", "Left indent of 2 cm.", "li=1134"},
        {"indents", "Right indent of 3 cm.", "ri=1701"},
        {"indents", "First-line indent", "fi=850"},
        {"indents", "Hanging indent.", "li=1134"},
        {"indents", "Hanging indent.", "fi=-1134"},
        {"picture-png", "\xEF\xBF\xBC", "image=120x80"},
        {"long-paragraph", "word: |bold", "bold"},
        {"long-paragraph", "this one ", "!bold"},
        {"mixed-formatting-abiword", "bold", "bold"},
        {"mixed-formatting-abiword", "italic", "italic"},
        {"mixed-formatting-abiword", "underlined", "underline"},
        {"mixed-formatting-abiword", "red", "fg=#ff0000"},
        {"mixed-formatting-abiword", "highlighted", "bg=#ffff00"},
        {"mixed-formatting-abiword", "سلام", "align=1"},
        {"mixed-formatting-abiword", "سلام", "ltr"},
        {"mixed-formatting-abiword", "First bullet", "list=disc"},
        {"mixed-formatting-abiword", "Second number", "list=decimal"},
        {"mixed-formatting-abiword", "Big", "size=20"},
        {"mixed-formatting-abiword", "small", "size=9"},
        {"mixed-formatting-abiword", "Courier New", "family=Courier New"},
    };
    for (const Row &r : rows) {
        QTest::addRow("%s %s %s", r.file, r.needle, r.check)
            << QString::fromLatin1(r.file) << QString::fromUtf8(r.needle) << QString::fromLatin1(r.check);
    }
}

void TestRtfReader::fixtureFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, needle);
    QFETCH(QString, check);
    QTextDocument doc;
    RtfReader::read(QByteArrayView(fixtureRtf(name)), &doc);
    QCOMPARE(checkFormat(doc, needle, check), QString());
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    const QString rtl = QStringLiteral("سلام");
    QTest::newRow("escapes") << QByteArray(R"({\rtf1 a\{b\}c\\d\~e\tab f\line g\_h})")
                             << QStringLiteral("a{b}c\\d\u00A0e\tf\u2028g\u2011h");
    QTest::newRow("special words")
        << QByteArray(R"({\rtf1 \lquote x\rquote  \ldblquote y\rdblquote  a\emdash b\endash c\bullet})")
        << QStringLiteral("\u2018x\u2019 \u201Cy\u201D a\u2014b\u2013c\u2022");
    QTest::newRow("control word ends at a blank")
        << QByteArray(R"({\rtf1 \b  two\b0 x})") << QStringLiteral(" twox");
    QTest::newRow("raw line ends are no text") << QByteArray("{\\rtf1 a\r\nb\nc}") << QStringLiteral("abc");
    QTest::newRow("backslash line end is a paragraph")
        << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb");
    QTest::newRow("u with fallback") << QByteArray(R"({\rtf1\uc1 \u1587?\u1604\'3f\u1575 ?\u1605?})") << rtl;
    QTest::newRow("u negative") << QByteArray(R"({\rtf1 \u-29715?})") << QStringLiteral("语");
    QTest::newRow("uc0") << QByteArray(R"({\rtf1\uc0 \u1587 \u1604  x})") << QStringLiteral("سل x");
    QTest::newRow("uc2 skips two bytes")
        << QByteArray(R"({\rtf1\uc2 \u20320\'c4\'e3!})") << QStringLiteral("你!");
    QTest::newRow("uc ends with the group")
        << QByteArray(R"({\rtf1\uc3 {\u1587}ab})") << QStringLiteral("سab");
    QTest::newRow("surrogate pair") << QByteArray(R"({\rtf1 \u-10179?\u-8704?})")
                                    << QStringLiteral("\U0001F600");
    QTest::newRow("cp1252 bytes") << QByteArray(R"({\rtf1\ansi caf\'e9 \'80 \'93q\'94})")
                                  << QStringLiteral("café € “q”");
    QTest::newRow("ansicpg1256") << QByteArray(R"({\rtf1\ansi\ansicpg1256 \'d3\'e1\'c7\'e3})") << rtl;
    QTest::newRow("ansicpg1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})")
                                 << QStringLiteral("Привет");
    QTest::newRow("ansicpg1250") << QByteArray(R"({\rtf1\ansi\ansicpg1250 \'a3\'f3d\'9f})")
                                 << QStringLiteral("Łódź");
    QTest::newRow("font charset 178 under 1252")
        << QByteArray(
               R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fnil Arial;}{\f1\fnil\fcharset178 Tahoma;}}\f0 a\f1\'d3\'e1\'c7\'e3\f0 \'e9})")
        << QStringLiteral("aسلامé");
    QTest::newRow("font cpg") << QByteArray(R"({\rtf1{\fonttbl{\f0\cpg1251 X;}}\f0\'c4\'e0})")
                              << QStringLiteral("Да");
    QTest::newRow("cp936 pairs") << QByteArray(R"({\rtf1\ansi\ansicpg936 \'c4\'e3\'ba\'c3a})")
                                 << QStringLiteral("你好a");
    QTest::newRow("cp932 pairs and kana")
        << QByteArray(R"({\rtf1\ansi\ansicpg932 \'82\'a0\'b1})") << QStringLiteral("あｱ");
    QTest::newRow("cp950 pairs") << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset136 MingLiU;}}\f0\'a7\'41})")
                                 << QStringLiteral("你");
    QTest::newRow("raw high bytes use the code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1256 \xd3\xe1}") << QStringLiteral("سل");
    QTest::newRow("unknown code page reads as 1252")
        << QByteArray(R"({\rtf1\ansi\ansicpg65001 \'e9})") << QStringLiteral("é");
    QTest::newRow("skipped destinations")
        << QByteArray(
               R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s1 Heading;}}{\info{\title T}}{\*\generator G;}{\*\unknown x}{\header h}a{\*\bkmkstart b}b{\field{\*\fldinst HYPERLINK "x"}{\fldrslt c}}})")
        << QStringLiteral("abc");
    QTest::newRow("list markers skipped")
        << QByteArray(R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}x{\listtext 1.\tab}y})")
        << QStringLiteral("xy");
    QTest::newRow("hidden text") << QByteArray(R"({\rtf1 a{\v hidden}b\v c\v0 d})") << QStringLiteral("abd");
    QTest::newRow("table cells") << QByteArray(R"({\rtf1\trowd\cellx1000\cellx2000 a\cell b\cell\row c})")
                                 << QStringLiteral("a\tb\t\nc");
    QTest::newRow("shppict read, nonshppict skipped")
        << QByteArray(R"({\rtf1 a{\*\shppict{\pict\wmetafile8 0102}}{\nonshppict{\pict\wmetafile8 0304}}b})")
        << QStringLiteral("ab");
    QTest::newRow("page break after a paragraph adds no line")
        << QByteArray(R"({\rtf1 one\par \page two\par\page\pard three})")
        << QStringLiteral("one\ntwo\nthree");
    QTest::newRow("page break inside a paragraph ends it")
        << QByteArray(R"({\rtf1 one\page two})") << QStringLiteral("one\ntwo");
    QTest::newRow("unknown words ignored")
        << QByteArray(R"({\rtf1\fn-431\foo12 a\bar b})") << QStringLiteral("ab");
    QTest::newRow("text after the last brace ignored") << QByteArray(R"({\rtf1 a} b)") << QStringLiteral("a");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    RtfReader::read(QByteArrayView(rtf), &doc);
    QCOMPARE(documentText(doc), expected);
}

void TestRtfReader::formats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("check");
    const QByteArray fonts = R"({\fonttbl{\f0\fnil Arial;}{\f1\fnil Tahoma;}{\f2\fnil Courier New;}})";
    const QByteArray colors =
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;})";
    const QByteArray head = "{\\rtf1\\ansi\\deff0" + fonts + colors;
    QTest::newRow("deff") << head + "x}"
                          << "x"
                          << "family=Arial";
    QTest::newRow("plain resets") << head + R"(\b\i\f2\fs40\cf1 a\plain b})"
                                  << "b"
                                  << "family=Arial";
    QTest::newRow("plain resets bold") << head + R"(\b a\plain b})"
                                       << "b"
                                       << "!bold";
    QTest::newRow("group restores") << head + R"({\b a}b})"
                                    << "b"
                                    << "!bold";
    QTest::newRow("b0") << head + R"(\b a\b0 b})"
                        << "b"
                        << "!bold";
    QTest::newRow("ulnone") << head + R"(\ul a\ulnone b})"
                            << "a"
                            << "underline";
    QTest::newRow("ulw is underline") << head + R"(\ulw a})"
                                      << "a"
                                      << "underline";
    QTest::newRow("cf0 automatic") << head + R"(\cf1 a\cf0 b})"
                                   << "b"
                                   << "nofg";
    QTest::newRow("highlight") << head + R"(\highlight3 a\highlight0 b})"
                               << "a"
                               << "bg=#ffff00";
    QTest::newRow("highlight0") << head + R"(\highlight3 a\highlight0 b})"
                                << "b"
                                << "nobg";
    QTest::newRow("cb") << head + R"(\cb2 a})"
                        << "a"
                        << "bg=#0000ff";
    QTest::newRow("chcbpat") << head + R"(\chcbpat1 a})"
                             << "a"
                             << "bg=#ff0000";
    QTest::newRow("colour index out of range") << head + R"(\cf99 a})"
                                               << "a"
                                               << "nofg";
    QTest::newRow("fs half points") << head + R"(\fs21 a})"
                                    << "a"
                                    << "size=10.5";
    QTest::newRow("ab only for rtl letters") << head + R"(\rtlch\ab\ltrch سلام ab})"
                                             << "سلام"
                                             << "bold";
    QTest::newRow("ab leaves latin") << head + R"(\rtlch\ab\ltrch سلام ab})"
                                     << "ab"
                                     << "!bold";
    QTest::newRow("b without ab applies to persian") << head + R"(\rtlch\b سلام})"
                                                     << "سلام"
                                                     << "bold";
    QTest::newRow("af for persian") << head + R"(\rtlch\af1\ltrch\f2 سلام ab})"
                                    << "سلام"
                                    << "family=Tahoma";
    QTest::newRow("af for persian keeps latin") << head + R"(\rtlch\af1\ltrch\f2 سلام ab})"
                                                << "ab"
                                                << "family=Courier New";
    QTest::newRow("af after dbch is no rtl font") << head + R"(\rtlch\af1\dbch\af2\ltrch\f0 سلام})"
                                                  << "سلام"
                                                  << "family=Tahoma";
    QTest::newRow("rtlpar") << head + R"(\pard\rtlpar\qr سلام\par})"
                            << "سلام"
                            << "rtl";
    QTest::newRow("rtlpar qr") << head + R"(\pard\rtlpar\qr سلام\par})"
                               << "سلام"
                               << "align=1";
    QTest::newRow("rtlpar without alignment lies right") << head + R"(\pard\rtlpar سلام\par})"
                                                         << "سلام"
                                                         << "align=1";
    QTest::newRow("ltr default") << head + R"(سلام\par})"
                                 << "سلام"
                                 << "ltr";
    QTest::newRow("pard resets direction") << head + R"(\rtlpar a\par\pard b\par})"
                                           << "b"
                                           << "ltr";
    QTest::newRow("paragraph format at its end") << head + R"(a\qc\par b\par})"
                                                 << "a"
                                                 << "align=2";
    QTest::newRow("paragraph format carries on") << head + R"(\qc a\par b\par})"
                                                 << "b"
                                                 << "align=2";
    QTest::newRow("qj") << head + R"(\qj a\par})"
                        << "a"
                        << "align=3";
    QTest::newRow("li ri fi") << head + R"(\li720\ri360\fi-200 a\par})"
                              << "a"
                              << "fi=-200";
    QTest::newRow("pn bullet") << head + R"({\*\pn\pnlvlblt{\pntxtb\'b7}}a\par})"
                               << "a"
                               << "list=disc";
    QTest::newRow("pn decimal") << head + R"({\*\pn\pnlvlbody\pndec}a\par})"
                                << "a"
                                << "list=decimal";
    QTest::newRow("ls without tables") << head + R"(\ls1 a\par})"
                                       << "a"
                                       << "list=disc";
    QTest::newRow("listtable after the text")
        << head +
               R"(\ls1\ilvl0 a\par{\*\listtable{\list{\listlevel\levelnfc0}\listid7}}{\*\listoverridetable{\listoverride\listid7\ls1}}})"
        << "a"
        << "list=decimal";
    QTest::newRow("listtable decimal")
        << head +
               R"({\*\listtable{\list{\listlevel\levelnfc0}\listid7}}{\*\listoverridetable{\listoverride\listid7\ls1}}\ls1\ilvl0 a\par})"
        << "a"
        << "list=decimal";
    QTest::newRow("super sub") << head + R"(a\super 2\nosupersub b})"
                               << "2"
                               << "super";
    // Persian as code page bytes of a font with the Arabic charset, in a right-to-left paragraph.
    const QByteArray bytes = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset178 Tahoma;})"
                             R"({\f1\fnil\fcharset0 Tahoma;}}{\colortbl ;\red255\green0\blue0;})"
                             R"({\*\generator Writer 5.41;}\viewkind4\uc1)"
                             R"(\pard\rtlpar\qr\lang1065\f0\rtlch\fs20\'d3\'e1\'c7\'e3\par)"
                             R"(\pard\ltrpar\lang1033\f1\ltrch\cf1\b hello\cf0\b0\par})";
    QTest::newRow("code page bytes rtl") << bytes << "سلام"
                                         << "rtl";
    QTest::newRow("code page bytes right") << bytes << "سلام"
                                           << "align=1";
    QTest::newRow("code page bytes size") << bytes << "سلام"
                                          << "size=10";
    QTest::newRow("code page bytes next paragraph") << bytes << "hello"
                                                    << "fg=#ff0000";
    QTest::newRow("code page bytes next paragraph ltr") << bytes << "hello"
                                                        << "ltr";
}

void TestRtfReader::formats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(QString, check);
    QTextDocument doc;
    RtfReader::read(QString::fromUtf8(rtf), &doc);
    QCOMPARE(checkFormat(doc, needle, check), QString());
}

// A last \par ends the last paragraph; more than one leaves empty paragraphs.
void TestRtfReader::finalParagraphEnd()
{
    QTextDocument doc;
    RtfReader::read(QStringView(u"{\\rtf1 a\\par}"), &doc);
    QCOMPARE(doc.blockCount(), 1);
    RtfReader::read(QStringView(u"{\\rtf1 a\\par\\par}"), &doc);
    QCOMPARE(doc.blockCount(), 2);
    RtfReader::read(QStringView(u"{\\rtf1 a\\par b}"), &doc);
    QCOMPARE(doc.blockCount(), 2);
    RtfReader::read(QStringView(u"{\\rtf1}"), &doc);
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(doc.characterCount(), 1);
}

void TestRtfReader::plainTextInput()
{
    QTextDocument doc;
    RtfReader::read(QStringView(u"first\r\nsecond\rthird\nfourth {\\b x}"), &doc);
    QCOMPARE(documentText(doc), QStringLiteral("first\nsecond\nthird\nfourth {\\b x}"));
    QVERIFY(!RtfReader::isRtf(QStringView(u" {\\rtf1}")));
    QVERIFY(RtfReader::isRtf(QStringView(u"{\\rtf1}")));
}

// Inserted paragraphs that end inside the RTF keep their own format; the text after the last
// paragraph end joins the paragraph at the cursor, which keeps its format.
void TestRtfReader::insertTakesParagraphFormats()
{
    QTextDocument doc;
    RtfReader::read(QStringView(u"{\\rtf1 \\qc AB\\par}"), &doc);
    QTextCursor c(&doc);
    c.setPosition(1);
    RtfReader::insert(QStringView(u"{\\rtf1 \\pard\\rtlpar\\qr x\\par\\pard\\ql y}"), c);
    QCOMPARE(documentText(doc), QStringLiteral("Ax\nyB"));
    QCOMPARE(checkFormat(doc, QStringLiteral("Ax"), QStringLiteral("rtl")), QString());
    QCOMPARE(checkFormat(doc, QStringLiteral("Ax"), QStringLiteral("align=1")), QString());
    QCOMPARE(checkFormat(doc, QStringLiteral("yB"), QStringLiteral("align=2")), QString());
    QCOMPARE(c.position(), 4);

    // A fragment without paragraph ends changes no paragraph.
    c.setPosition(0);
    RtfReader::insert(QStringView(u"{\\rtf1 \\pard\\qr{\\b z}}"), c);
    QCOMPARE(documentText(doc), QStringLiteral("zAx\nyB"));
    QCOMPARE(checkFormat(doc, QStringLiteral("z"), QStringLiteral("bold")), QString());
    QCOMPARE(checkFormat(doc, QStringLiteral("zAx"), QStringLiteral("align=1")), QString());

    // Replacing a selection.
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    RtfReader::insert(QStringView(u"plain"), c);
    QCOMPARE(documentText(doc), QStringLiteral("zplain\nyB"));
}

void TestRtfReader::insertIntoList()
{
    QTextDocument doc;
    RtfReader::read(QStringView(u"{\\rtf1 {\\*\\pn\\pnlvlblt}one\\par{\\*\\pn\\pnlvlblt}two\\par}"), &doc);
    QTextCursor c(&doc);
    c.setPosition(3);
    RtfReader::insert(QStringView(u"{\\rtf1 A\\par B}"), c);
    QCOMPARE(documentText(doc), QStringLiteral("oneA\nB\ntwo"));
    QCOMPARE(checkFormat(doc, QStringLiteral("oneA"), QStringLiteral("nolist")), QString());
    QCOMPARE(checkFormat(doc, QStringLiteral("B"), QStringLiteral("list=disc")), QString());
    QCOMPARE(checkFormat(doc, QStringLiteral("two"), QStringLiteral("list=disc")), QString());
}

void TestRtfReader::listNumbers_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("lists"); // per paragraph: "-" no list, a letter each list
    QTest::newRow("far past the bound") << QByteArray(R"({\rtf1\ls134217728 a\par})") << "-";
    QTest::newRow("at the bound") << QByteArray(R"({\rtf1\ls2000 a\par\ls2000 b\par})") << "AA";
    QTest::newRow("past the bound") << QByteArray(R"({\rtf1\ls2001 a\par})") << "-";
    QTest::newRow("negative") << QByteArray(R"({\rtf1\ls-1 a\par})") << "-";
    // 268435457 * 16 wraps to 1 * 16 in 32 bits: the second list must not join the first.
    QTest::newRow("wrapping to another list")
        << QByteArray(R"({\rtf1\ls1 a\par\ls268435457 b\par\ls1 c\par})") << "A-A";
    QTest::newRow("levels") << QByteArray(R"({\rtf1\ls1\ilvl0 a\par\ls1\ilvl1 b\par\ls1\ilvl0 c\par})")
                            << "ABA";
    QTest::newRow("levels past the bound")
        << QByteArray(R"({\rtf1\ls1\ilvl15 a\par\ls1\ilvl2147483647 b\par\ls1\ilvl-9 c\par\ls2\ilvl0 d\par})")
        << "AABC";
    QTest::newRow("override numbers past the bound")
        << QByteArray(R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0}\listid7}})"
                      R"({\*\listoverridetable{\listoverride\listid7\ls2147483647}})"
                      R"(\ls2147483647 a\par\ls1 b\par})")
        << "-A";
}

// \ls and \ilvl from outside are bounded where they are read: a number past the bound names no
// list and never reaches another list's numbering.
void TestRtfReader::listNumbers()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, lists);
    QTextDocument doc;
    RtfReader::read(QByteArrayView(rtf), &doc);
    QString got;
    QList<QTextList *> seen;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty() && !b.next().isValid())
            break;
        QTextList *list = b.textList();
        if (list && !seen.contains(list))
            seen << list;
        got += list ? QChar(char16_t(u'A' + seen.indexOf(list))) : QChar(u'-');
    }
    QCOMPARE(got, lists);
}

void TestRtfReader::longLists_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("items");
    constexpr int Items = 2500;
    const auto repeated = [](const QByteArray &head, const QByteArray &item) {
        QByteArray rtf = head;
        for (int i = 0; i < Items; ++i)
            rtf += item + QByteArray::number(i) + "\\par\n";
        return rtf + "}";
    };
    const QByteArray tables = "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid7}"
                              "{\\list{\\listlevel\\levelnfc23}\\listid8}}{\\*\\listoverridetable"
                              "{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}";
    QTest::newRow("bullets by paragraph")
        << repeated("{\\rtf1", "\\pard{\\pntext \\'95\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'95}}item ")
        << int(QTextListFormat::ListDisc) << false << Items;
    QTest::newRow("numbers by paragraph")
        << repeated("{\\rtf1", "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}item ")
        << int(QTextListFormat::ListDecimal) << false << Items;
    QTest::newRow("numbers in a list table")
        << repeated(tables, "\\pard\\ls1 item ") << int(QTextListFormat::ListDecimal) << false << Items;
    QTest::newRow("bullets in a list table")
        << repeated(tables, "\\pard\\ls2 item ") << int(QTextListFormat::ListDisc) << false << Items;
    QByteArray html = "<ul>";
    for (int i = 0; i < Items; ++i)
        html += "<li>a";
    const QByteArray pasted = PastedHtml::toRtf(html).toLatin1();
    QTest::newRow("HTML list items") << pasted << int(QTextListFormat::ListDisc) << false << Items;
    // Pasted into text, the last paragraph takes the format of the one it lands in.
    QTest::newRow("HTML list items pasted into text")
        << pasted << int(QTextListFormat::ListDisc) << true << Items - 1;
}

// However long a list is, every paragraph of it keeps its marker and its number, and it is read
// in time linear in its length: no list of the toolkit's holds more than a thousand items (each
// item that joins one costs as much as every item it holds already).
void TestRtfReader::longLists()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, style);
    QFETCH(bool, insert);
    QFETCH(int, items);
    QTextDocument doc;
    if (insert) {
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("before"));
        RtfReader::insert(QByteArrayView(rtf), c);
    } else {
        RtfReader::read(QByteArrayView(rtf), &doc);
    }
    int listed = 0;
    int most = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (!list)
            continue;
        QCOMPARE(int(list->format().style()), style);
        if (style == QTextListFormat::ListDecimal && listed < 1000)
            QCOMPARE(list->itemText(b), QString::number(listed + 1) + QLatin1Char('.'));
        most = qMax(most, list->count());
        ++listed;
    }
    QCOMPARE(listed, items);
    QVERIFY2(most <= 1000, qPrintable(QString::number(most)));
}

void TestRtfReader::picture()
{
    // A JPEG is kept as it came; its size on the page comes from \picwgoal and \picscalex.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "JPEG"));
    const QByteArray rtf =
        "{\\rtf1 a{\\pict\\jpegblip\\picw40\\pich20\\picwgoal1200\\pichgoal300\\picscalex50 " + jpeg.toHex() +
        "}b}";
    QTextDocument doc;
    RtfReader::read(QByteArrayView(rtf), &doc);
    QCOMPARE(documentText(doc), QStringLiteral("a\uFFFCb"));
    const QTextImageFormat f = formatAt(doc, 1).toImageFormat();
    QVERIFY(f.isValid());
    QCOMPARE(f.width(), 40.0);
    QCOMPARE(f.height(), 20.0);
    QCOMPARE(TextPicture::stored(&doc, f.name()), jpeg);
    QVERIFY(RtfWriter::write(&doc).contains(QLatin1String("{\\pict\\jpegblip\\picw40\\pich20")));

    // Pictures of kinds we do not show leave no trace. One whose bytes are not of the kind it
    // says stays as they came, never decoded, and is said not to be shown.
    RtfReader::read(QByteArrayView("{\\rtf1 a{\\pict\\wmetafile8 0102}{\\pict\\pngblip 89504e47}b}"), &doc);
    QCOMPARE(documentText(doc), QStringLiteral("a\uFFFCb"));
    const QString otherKind = formatAt(doc, 1).toImageFormat().name();
    QCOMPARE(TextPicture::state(&doc, otherKind), TextPicture::State::Refused);
    QCOMPARE(TextPicture::stored(&doc, otherKind), QByteArray("\x89PNG"));
    // A progressive JPEG of a few hundred bytes claiming 16,384 by 16,384 pixels, whose
    // coefficients alone would take most of a gigabyte, is never decoded: it stays, as it came,
    // and is said not to be shown.
    const QByteArray claiming = PictureBytes::progressiveClaiming(image, 16384, 16384);
    QVERIFY(!claiming.isEmpty());
    RtfReader::read(QByteArrayView("{\\rtf1 a{\\pict\\jpegblip " + claiming.toHex() + "}b}"), &doc);
    QCOMPARE(documentText(doc), QStringLiteral("a\uFFFCb"));
    const QString refused = formatAt(doc, 1).toImageFormat().name();
    QCOMPARE(TextPicture::state(&doc, refused), TextPicture::State::Refused);
    QCOMPARE(TextPicture::stored(&doc, refused), claiming);

    // A picture is read only as the kind it says it is: another is never decoded, and says so.
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&bmpBuffer, "BMP"));
    for (const char *blip : {"pngblip", "jpegblip"}) {
        RtfReader::read(QByteArrayView("{\\rtf1 a{\\pict\\" + QByteArray(blip) + " " + bmp.toHex() + "}b}"),
                        &doc);
        QCOMPARE(documentText(doc), QStringLiteral("a\uFFFCb"));
        const QString other = formatAt(doc, 1).toImageFormat().name();
        QCOMPARE(TextPicture::state(&doc, other), TextPicture::State::Refused);
        QVERIFY(TextPicture::copy(&doc, other).isNull());
    }

    // A PNG keeps its own bytes, also one larger than a card shows, which is laid out at the size
    // a card shows it at when the text gives none.
    for (const QSize size : {QSize(30, 10), QSize(4200, 4100)}) {
        QImage grey(size, QImage::Format_Grayscale8);
        grey.fill(90);
        QByteArray own;
        QBuffer to(&own);
        to.open(QIODevice::WriteOnly);
        QVERIFY(grey.save(&to, "PNG"));
        QTextDocument big;
        RtfReader::read(QByteArrayView("{\\rtf1 {\\pict\\pngblip " + own.toHex() + "}}"), &big);
        const QTextImageFormat kept = formatAt(big, 0).toImageFormat();
        QVERIFY(kept.isValid());
        QCOMPARE(TextPicture::stored(&big, kept.name()), own);
        QCOMPARE(QSizeF(kept.width(), kept.height()), QSizeF(PictureShownSize(size)));
    }
}

void TestRtfReader::readOverEarlierText_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files =
        QDir(fixtureDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f.chopped(4);
}

// A document read over any earlier text (plain, formatted, with lists, pictures or tables) is
// the same as one read into an empty document.
void TestRtfReader::readOverEarlierText()
{
    QFETCH(QString, name);
    const QByteArray rtf = fixtureRtf(name);
    QTextDocument fresh;
    RtfReader::read(QByteArrayView(rtf), &fresh);
    const QString expected = documentSignature(fresh);
    const QStringList earlier =
        QDir(fixtureDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    for (const QString &before : earlier) {
        QTextDocument doc;
        RtfReader::read(QByteArrayView(fixtureRtf(before.chopped(4))), &doc);
        RtfReader::read(QByteArrayView(rtf), &doc);
        QVERIFY2(documentSignature(doc) == expected, qPrintable(QStringLiteral("after ") + before));
        QCOMPARE(RtfWriter::write(&doc), RtfWriter::write(&fresh));
    }
    // Plain text over formatted text takes none of its formats.
    QTextDocument doc;
    RtfReader::read(QByteArrayView(rtf), &doc);
    RtfReader::read(QStringLiteral("just text"), &doc);
    QTextDocument plain;
    RtfReader::read(QStringLiteral("just text"), &plain);
    QCOMPARE(documentSignature(doc), documentSignature(plain));
}

void TestRtfReader::malformed_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("keeps");
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {\\b abc {\\i def") << QStringLiteral("abc def");
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 abc}}}}") << QStringLiteral("abc");
    QTest::newRow("truncated escape") << QByteArray("{\\rtf1 abc\\'") << QStringLiteral("abc");
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 abc\\'4") << QStringLiteral("abc");
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 abc\\'zz}") << QStringLiteral("abc");
    QTest::newRow("truncated word") << QByteArray("{\\rtf1 abc\\") << QStringLiteral("abc");
    QTest::newRow("truncated u") << QByteArray("{\\rtf1 abc\\u") << QStringLiteral("abc");
    QTest::newRow("truncated u minus") << QByteArray("{\\rtf1 abc\\u-") << QStringLiteral("abc");
    QTest::newRow("huge numbers")
        << QByteArray("{\\rtf1\\fs999999999999999999999\\li-"
                      "99999999999999\\f99999999999\\cf4294967297\\uc99999999 abc\\u99999999999 def}")
        << QStringLiteral("abc");
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 abc\\bin99999999999 def}") << QStringLiteral("abc");
    QTest::newRow("long control word")
        << QByteArray("{\\rtf1 abc\\" + QByteArray(5000, 'x') + " def}") << QStringLiteral("abcdef");
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 abc" + QByteArray(200000, '{') + "def" +
                                                QByteArray(200000, '}') + "ghi}")
                                  << QStringLiteral("abcdefghi");
    QTest::newRow("deep closing") << QByteArray("{\\rtf1 " + QByteArray(100000, '{') + "abc")
                                  << QStringLiteral("abc");
    QTest::newRow("star everywhere") << QByteArray("{\\rtf1 a\\*\\*\\* b{\\*}c}") << QStringLiteral("a bc");
    QTest::newRow("broken font table")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 A{\\f1;}}}}\\f0 abc}") << QString();
    QTest::newRow("broken colour table")
        << QByteArray("{\\rtf1{\\colortbl;;\\red999;\\blue-5;}\\cf2 abc\\cf-1 d}") << QStringLiteral("abc");
    QTest::newRow("picture without end")
        << QByteArray("{\\rtf1 abc{\\pict\\pngblip 89504e470d0a") << QStringLiteral("abc");
    QTest::newRow("lone lead byte") << QByteArray("{\\rtf1\\ansicpg936 \\'c4abc\\'c4}")
                                    << QStringLiteral("abc");
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\0c}", 13) << QStringLiteral("abc");
    QTest::newRow("frame characters")
        << QByteArray("{\\rtf1 a\\u-560?\\u-559?\\u8233?\\u-4?b}") << QStringLiteral("ab");
    QTest::newRow("only the header") << QByteArray("{\\rtf") << QString();
}

// Broken RTF never crashes, and keeps what text it can. How fast the largest of these are read is
// bench_readers' BM_Rtf_Malformed.
void TestRtfReader::malformed()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, keeps);
    QTextDocument doc;
    RtfReader::read(QByteArrayView(rtf), &doc);
    QVERIFY2(documentText(doc).contains(keeps), qPrintable(documentText(doc)));
    // What we read we can write and read again.
    QTextDocument again;
    RtfReader::read(RtfWriter::write(&doc), &again);
    QCOMPARE(documentText(again), documentText(doc));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
