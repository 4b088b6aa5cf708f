#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/pictures/jpegreader.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/support_picturebytes.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/support_richtext.h"
#include "platform/richtext/textpicture.h"
#include "support/forgedpicture.h"
#include "support/paintedtext.h"
#include "support/picturertf.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

namespace {

const QString kTwoParagraphs = QStringLiteral(R"({\rtf1 ab{\b cd}\par ef\line gh\par ij})");

// Counts the resizes of a box's viewport that come once its text is longer than a length: each
// lays the whole text out again at the new width.
class LongTextResizes : public QObject
{
public:
    LongTextResizes(RichTextBox &box, int length) : m_box(box), m_length(length)
    {
        box.viewport()->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_box.document()->characterCount() > m_length)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    RichTextBox &m_box;
    int m_length;
};

// Opens the clipboard handlers to the test.
class ClipboardBox : public RichTextBox
{
public:
    using RichTextBox::createMimeDataFromSelection;
    using RichTextBox::insertFromMimeData;
};

} // namespace

class TestRichTextBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textUsesCrLf();
    void setText();
    void textRtfTakesPlainText();
    void selection_data();
    void selection();
    void selTextReplaces();
    void selRtf();
    void characterFormats();
    void caretFormatIsUsedForTyping();
    void colours();
    void fonts();
    void paragraphFormats();
    void bulletsAndIndents();
    void bulletsOnManyParagraphs();
    void find_data();
    void find();
    void locked();
    void events();
    void clipboard();
    void pastedDataBounds_data();
    void pastedDataBounds();
    void pasteRefusedPastItsBound_data();
    void pasteRefusedPastItsBound();
    void loadFile();
    void longWordsBreakAnywhere_data();
    void longWordsBreakAnywhere();
    void charFromPos();
    void paintText();
    void rightToLeftParagraphsLieRight();
    void pictureShownFromOneCopy_data();
    void pictureShownFromOneCopy();
    void pictureCopiedAndUndone();
    void wordsBeforeAWidePicture_data();
    void wordsBeforeAWidePicture();
    void longPasteLaidOutOnce_data();
    void longPasteLaidOutOnce();
};

void TestRichTextBox::textUsesCrLf()
{
    RichTextBox box;
    box.setTextRTF(kTwoParagraphs);
    QCOMPARE(box.Text(), QStringLiteral("abcd\r\nef\r\ngh\r\nij"));
    QCOMPARE(box.toTextPosition(5), 6);  // "e": after one paragraph end
    QCOMPARE(box.toTextPosition(8), 10); // "g": after a line break too
    QCOMPARE(box.toDocumentPosition(10), 8);
    QCOMPARE(box.toDocumentPosition(5), 4);       // between CR and LF: before the break
    QCOMPARE(box.toDocumentPosition(5, true), 5); // or after it
    QCOMPARE(box.toDocumentPosition(99), 13);
}

void TestRichTextBox::setText()
{
    RichTextBox box;
    box.setTextRTF(kTwoParagraphs);
    box.setText(QStringLiteral("one\r\ntwo\rthree\nfour {\\rtf1 x}"));
    QCOMPARE(box.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\nfour {\\rtf1 x}"));
    QCOMPARE(box.SelBold(), std::optional<bool>(false));
    QCOMPARE(box.SelStart(), 0);
}

void TestRichTextBox::textRtfTakesPlainText()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral("not {\\b rtf}\r\nline"));
    QCOMPARE(box.Text(), QStringLiteral("not {\\b rtf}\r\nline"));
    // Escapes put in as text become characters when the RTF is read back with single backslashes.
    box.setText(QStringLiteral("\\u1587?\\u1604?"));
    box.setTextRTF(box.TextRTF().replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
    QCOMPARE(box.Text(), QStringLiteral("سل"));
}

void TestRichTextBox::selection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("gotStart");
    QTest::addColumn<int>("gotLength");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside a paragraph") << 1 << 2 << 1 << 2 << QStringLiteral("bc");
    QTest::newRow("over a paragraph end") << 3 << 4 << 3 << 4 << QStringLiteral("d\r\ne");
    QTest::newRow("paragraph end alone") << 4 << 2 << 4 << 2 << QStringLiteral("\r\n");
    QTest::newRow("over a line break") << 7 << 4 << 7 << 4 << QStringLiteral("f\r\ng");
    QTest::newRow("ends inside CR LF") << 3 << 2 << 3 << 3 << QStringLiteral("d\r\n");
    QTest::newRow("starts inside CR LF") << 5 << 2 << 4 << 2 << QStringLiteral("\r\n");
    QTest::newRow("all, plus two") << 0 << 18 << 0 << 16 << QStringLiteral("abcd\r\nef\r\ngh\r\nij");
    QTest::newRow("beyond the end") << 50 << 3 << 16 << 0 << QString();
    QTest::newRow("negative") << -3 << -1 << 0 << 0 << QString();
}

void TestRichTextBox::selection()
{
    QFETCH(int, start);
    QFETCH(int, length);
    RichTextBox box;
    box.setTextRTF(kTwoParagraphs);
    box.setSelStart(start);
    QCOMPARE(box.SelLength(), 0);
    box.setSelLength(length);
    QTEST(box.SelStart(), "gotStart");
    QTEST(box.SelLength(), "gotLength");
    QTEST(box.SelText(), "text");
}

void TestRichTextBox::selTextReplaces()
{
    RichTextBox box;
    box.setTextRTF(kTwoParagraphs);
    // The new text takes the format of the first replaced character.
    box.setSelStart(2);
    box.setSelLength(2);
    box.setSelText(QStringLiteral("XY\r\nZ"));
    QCOMPARE(box.Text(), QStringLiteral("abXY\r\nZ\r\nef\r\ngh\r\nij"));
    QCOMPARE(box.SelStart(), 7);
    QCOMPARE(box.SelLength(), 0);
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("XY"), QStringLiteral("bold")), QString());
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("Z"), QStringLiteral("bold")), QString());
    // Removing text with an empty replacement; positions beyond the end stay at the end.
    box.setSelStart(0);
    box.setSelLength(1000);
    box.setSelText(QString());
    QCOMPARE(box.Text(), QString());
}

void TestRichTextBox::selRtf()
{
    RichTextBox box;
    box.setTextRTF(kTwoParagraphs);
    box.setSelStart(2);
    box.setSelLength(2);
    const QString bold = box.SelRTF();
    QVERIFY(RtfReader::isRtf(QStringView(bold)));
    box.setSelStart(16);
    box.setSelRTF(bold);
    QCOMPARE(box.Text(), QStringLiteral("abcd\r\nef\r\ngh\r\nijcd"));
    QCOMPARE(box.SelStart(), 18);
    box.setSelStart(16);
    box.setSelLength(2);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));

    // Whole paragraphs keep their format where they go.
    box.setTextRTF(QStringLiteral(R"({\rtf1\pard\rtlpar\qr one\par\pard\ltrpar\ql two\par})"));
    box.setSelStart(0);
    box.setSelLength(5);
    const QString first = box.SelRTF();
    box.setSelStart(5);
    box.setSelRTF(first);
    QCOMPARE(box.Text(), QStringLiteral("one\r\none\r\ntwo"));
    QCOMPARE(box.document()->findBlockByNumber(1).blockFormat().layoutDirection(), Qt::RightToLeft);
    QCOMPARE(box.document()->findBlockByNumber(2).blockFormat().layoutDirection(), Qt::LeftToRight);

    // Plain text goes in as text.
    box.setSelStart(0);
    box.setSelRTF(QStringLiteral("x"));
    QVERIFY(box.Text().startsWith(QLatin1String("xone")));
}

void TestRichTextBox::characterFormats()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1 ab{\b\i\ul\strike cd}ef})"));
    box.setSelStart(2);
    box.setSelLength(2);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QCOMPARE(box.SelItalic(), std::optional<bool>(true));
    QCOMPARE(box.SelUnderline(), std::optional<bool>(true));
    QCOMPARE(box.SelStrikeThru(), std::optional<bool>(true));
    box.setSelLength(3);
    QCOMPARE(box.SelBold(), std::nullopt);
    QCOMPARE(box.SelStrikeThru(), std::nullopt);
    box.setSelBold(false);
    box.setSelItalic(false);
    box.setSelUnderline(false);
    box.setSelStrikeThru(false);
    QCOMPARE(box.SelBold(), std::optional<bool>(false));
    QCOMPARE(box.SelItalic(), std::optional<bool>(false));
    QCOMPARE(box.SelUnderline(), std::optional<bool>(false));
    QCOMPARE(box.SelStrikeThru(), std::optional<bool>(false));
    box.setSelStart(0);
    box.setSelLength(6);
    box.setSelBold(true);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\b ab")));
    // A bare caret reports the character before it.
    box.setSelStart(1);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
}

void TestRichTextBox::caretFormatIsUsedForTyping()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1 ab})"));
    box.setSelStart(1);
    box.setSelBold(true);
    box.setSelColor(255);
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    box.setSelText(QStringLiteral("X"));
    QCOMPARE(box.Text(), QStringLiteral("aXb"));
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("X"), QStringLiteral("bold")), QString());
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("X"), QStringLiteral("fg=#ff0000")), QString());
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("b"), QStringLiteral("!bold")), QString());

    // Typing into an empty box after setting a format.
    box.setText(QString());
    box.setSelFontSize(20);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(&box, QStringLiteral("hi"));
    box.setSelStart(0);
    box.setSelLength(2);
    QCOMPARE(box.SelFontSize(), std::optional<double>(20));
}

void TestRichTextBox::colours()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1{\colortbl;\red0\green0\blue255;}ab\cf1 cd})"));
    box.setSelStart(0);
    box.setSelLength(2);
    QCOMPARE(box.SelColor(), std::optional<int>(0));
    box.setSelLength(3);
    QCOMPARE(box.SelColor(), std::nullopt);
    box.setSelStart(2);
    box.setSelLength(2);
    QCOMPARE(box.SelColor(), std::optional<int>(0xFF0000)); // blue is 65536 * 255
    box.setSelColor(255);
    QCOMPARE(box.SelColor(), std::optional<int>(255));
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("cd"), QStringLiteral("fg=#ff0000")), QString());

    QCOMPARE(box.SelBackColor(), -1);
    box.setSelBackColor(0x00FFFF); // yellow
    QCOMPARE(box.SelBackColor(), 0x00FFFF);
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\highlight")));
    box.setSelBackColor(0); // black is a colour too
    QCOMPARE(box.SelBackColor(), 0);
    box.setSelBackColor(-1);
    QCOMPARE(box.SelBackColor(), -1);
    QCOMPARE(checkFormat(*box.document(), QStringLiteral("cd"), QStringLiteral("nobg")), QString());

    box.setBackColor(0xF0F0F0);
    QCOMPARE(box.BackColor(), 0xF0F0F0);
}

void TestRichTextBox::fonts()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Tahoma;}}\f0\fs24 ab\f1\fs21 cd})"));
    box.setSelStart(0);
    box.setSelLength(2);
    QCOMPARE(box.SelFontName(), std::optional<QString>(QStringLiteral("Arial")));
    QCOMPARE(box.SelFontSize(), std::optional<double>(12));
    box.setSelLength(4);
    QCOMPARE(box.SelFontName(), std::nullopt);
    QCOMPARE(box.SelFontSize(), std::nullopt);
    box.setSelFontName(QStringLiteral("Courier New"));
    box.setSelFontSize(10.5);
    QCOMPARE(box.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    QCOMPARE(box.SelFontSize(), std::optional<double>(10.5));
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\fs21")));
}

void TestRichTextBox::paragraphFormats()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1\qc one\par\qr two\par three\par})"));
    box.setSelStart(0);
    QCOMPARE(box.SelAlignment(), std::optional<int>(2));
    box.setSelLength(6);
    QCOMPARE(box.SelAlignment(), std::nullopt);
    // A selection that ends just after a paragraph end does not reach the next paragraph.
    box.setSelLength(5);
    QCOMPARE(box.SelAlignment(), std::optional<int>(2));
    box.setSelLength(8);
    box.setSelAlignment(0);
    QCOMPARE(box.SelAlignment(), std::optional<int>(0));
    box.setSelStart(12);
    QCOMPARE(box.SelAlignment(), std::optional<int>(1));

    QCOMPARE(box.selRightToLeft(), std::optional<bool>(false));
    box.setSelRightToLeft(true);
    QCOMPARE(box.selRightToLeft(), std::optional<bool>(true));
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\pard\\rtlpar\\qr three")));
    // Right-to-left and aligned left: the alignment stands where it was set.
    box.setSelAlignment(0);
    QCOMPARE(box.SelAlignment(), std::optional<int>(0));
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\pard\\rtlpar\\ql three")));
}

void TestRichTextBox::bulletsAndIndents()
{
    RichTextBox box;
    box.setTextRTF(QStringLiteral(R"({\rtf1 one\par two\par three\par})"));
    box.setSelStart(0);
    box.setSelLength(6);
    QCOMPARE(box.SelBullet(), std::optional<bool>(false));
    box.setBulletIndent(240);
    box.setSelBullet(true);
    QCOMPARE(box.SelBullet(), std::optional<bool>(true));
    QCOMPARE(box.SelIndent(), std::optional<int>(0));
    QCOMPARE(box.SelHangingIndent(), std::optional<int>(240));
    const QTextBlock first = box.document()->firstBlock();
    QVERIFY(first.textList());
    QCOMPARE(first.textList(), first.next().textList());
    QCOMPARE(first.textList()->count(), 2);
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\pnlvlblt")));
    box.setSelIndent(240);
    QCOMPARE(box.SelIndent(), std::optional<int>(240));
    QCOMPARE(box.SelHangingIndent(), std::optional<int>(240));
    QVERIFY(box.TextRTF().contains(QStringLiteral("\\fi-240\\li480")));

    box.setSelStart(11);
    QCOMPARE(box.SelBullet(), std::optional<bool>(false));
    box.setSelStart(0);
    box.setSelLength(20);
    QCOMPARE(box.SelBullet(), std::nullopt);
    box.setSelBullet(false);
    QCOMPARE(box.SelBullet(), std::optional<bool>(false));
    box.setSelLength(3);
    QCOMPARE(box.SelIndent(), std::optional<int>(240));
    box.setSelRightIndent(567);
    QCOMPARE(box.SelRightIndent(), std::optional<int>(567));
    box.setSelHangingIndent(0);
    QCOMPARE(box.SelHangingIndent(), std::optional<int>(0));
    QCOMPARE(box.SelIndent(), std::optional<int>(240));
}

// Bullets set on a long selection: every paragraph has one, set in time linear in their number
// (no list of the toolkit's holds more than a thousand items, each one that joins costs as much as
// every item it holds).
void TestRichTextBox::bulletsOnManyParagraphs()
{
    RichTextBox box;
    QString rtf = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < 2500; ++i)
        rtf += QStringLiteral("line %1\\par ").arg(i);
    box.setTextRTF(rtf + QLatin1Char('}'));
    box.selectAll();
    box.setSelBullet(true);
    QCOMPARE(box.SelBullet(), std::optional<bool>(true));
    int most = 0;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        if (const QTextList *list = b.textList())
            most = qMax(most, list->count());
    }
    QVERIFY2(most <= 1000, qPrintable(QString::number(most)));
    box.setSelBullet(false);
    QCOMPARE(box.SelBullet(), std::optional<bool>(false));
}

void TestRichTextBox::find_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");
    QTest::newRow("any case") << QStringLiteral("CAT") << 0 << -1 << 0 << 0;
    QTest::newRow("inside words") << QStringLiteral("cat") << 1 << -1 << 0 << 5;
    QTest::newRow("match case") << QStringLiteral("Cat") << 0 << -1 << int(RichTextBox::FindMatchCase) << 19;
    QTest::newRow("whole word") << QStringLiteral("cat") << 1 << -1 << int(RichTextBox::FindWholeWord) << 19;
    QTest::newRow("after the paragraph end") << QStringLiteral("dog") << 0 << -1 << 0 << 24;
    QTest::newRow("before end") << QStringLiteral("dog") << 0 << 25 << 0 << -1;
    QTest::newRow("missing") << QStringLiteral("cow") << 0 << -1 << 0 << -1;
}

void TestRichTextBox::find()
{
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, options);
    QFETCH(int, found);
    RichTextBox box;
    box.setText(QStringLiteral("cat scatter cattle Cat\r\ndog"));
    QCOMPARE(box.Find(what, start, end, options), found);
    if (found >= 0) {
        QCOMPARE(box.SelStart(), found);
        QCOMPARE(box.SelLength(), int(what.size()));
    }
    box.setSelStart(1);
    box.Find(what, start, end, options | RichTextBox::FindNoHighlight);
    QCOMPARE(box.SelStart(), 1);
}

void TestRichTextBox::locked()
{
    RichTextBox box;
    box.setText(QStringLiteral("read"));
    box.setLocked(true);
    QVERIFY(box.Locked());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClicks(&box, QStringLiteral("xy"));
    QCOMPARE(box.Text(), QStringLiteral("read"));
    // The caret still moves, and code still changes the text.
    QCOMPARE(box.SelStart(), 4);
    box.setSelText(QStringLiteral("!"));
    QCOMPARE(box.Text(), QStringLiteral("read!"));
    box.setLocked(false);
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.Text(), QStringLiteral("read!x"));
}

void TestRichTextBox::events()
{
    RichTextBox box;
    QSignalSpy change(&box, &RichTextBox::Change);
    QSignalSpy sel(&box, &RichTextBox::SelChange);
    box.setTextRTF(kTwoParagraphs);
    QCOMPARE(change.count(), 1);
    change.clear();
    box.setSelStart(3);
    QCOMPARE(change.count(), 0);
    QVERIFY(sel.count() >= 1);
    sel.clear();
    box.setSelStart(3);
    QCOMPARE(sel.count(), 0);
    box.setSelLength(2);
    QCOMPARE(sel.count(), 1);
    box.setSelBold(true);
    QCOMPARE(change.count(), 1);
    box.setSelText(QStringLiteral("z"));
    QVERIFY(change.count() >= 2);
}

void TestRichTextBox::clipboard()
{
    ClipboardBox from;
    from.setTextRTF(QStringLiteral(R"({\rtf1 a{\b bold}\par})"));
    from.setSelStart(1);
    from.setSelLength(4);
    std::unique_ptr<QMimeData> data(from.createMimeDataFromSelection());
    QCOMPARE(data->text(), QStringLiteral("bold"));
    QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));

    ClipboardBox to;
    to.setText(QStringLiteral("xy"));
    to.setSelStart(1);
    to.insertFromMimeData(data.get());
    QCOMPARE(to.Text(), QStringLiteral("xboldy"));
    QCOMPARE(checkFormat(*to.document(), QStringLiteral("bold"), QStringLiteral("bold")), QString());

    // RTF from another program, and a picture.
    QMimeData other;
    other.setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}"));
    other.setText(QStringLiteral("ignored"));
    to.insertFromMimeData(&other);
    QCOMPARE(to.Text(), QStringLiteral("xboldcaféy"));
    QMimeData picture;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    picture.setImageData(image);
    to.insertFromMimeData(&picture);
    QCOMPARE(to.Text(), QStringLiteral("xboldcafé\uFFFCy"));
    QVERIFY(to.TextRTF().contains(QStringLiteral("\\pngblip")));

    // A pasted picture larger than a card shows is kept at the shown size.
    QMimeData large;
    QImage screen(4200, 4100, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    large.setImageData(screen);
    ClipboardBox side;
    side.insertFromMimeData(&large);
    const QTextImageFormat kept = side.document()->begin().begin().fragment().charFormat().toImageFormat();
    QVERIFY(kept.isValid());
    QCOMPARE(PictureClaimOf(TextPicture::stored(side.document(), kept.name())).size,
             PictureShownSize(screen.size()));
}

// What a paste takes is measured against its bound before it is used: at the bound it is read,
// a byte past it is not; a picture's header is read for its size before it is decoded.
void TestRichTextBox::pastedDataBounds_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    constexpr qint64 bound = 1000;
    QTest::newRow("text, empty") << QByteArray("text/plain") << QByteArray() << int(PastedData::Read)
                                 << qint64(0);
    QTest::newRow("text at the bound")
        << QByteArray("text/plain") << QByteArray(bound, 'a') << int(PastedData::Read) << bound;
    QTest::newRow("text a byte past it")
        << QByteArray("text/plain") << QByteArray(bound + 1, 'a') << int(PastedData::TooLarge) << bound + 1;
    QTest::newRow("rich text a byte past it")
        << QByteArray("text/rtf") << QByteArray(bound + 1, 'a') << int(PastedData::TooLarge) << bound + 1;
    QTest::newRow("not offered") << QByteArray("text/html") << QByteArray("<b>a</b>")
                                 << int(PastedData::Missing) << qint64(-1);
}

void TestRichTextBox::pastedDataBounds()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(qint64, size);
    QMimeData data;
    data.setData(QString::fromLatin1(format), bytes);
    const PastedData::Bytes read =
        PastedData::read(&data, {QStringLiteral("text/rtf"), QStringLiteral("text/plain")}, 1000);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.size, size);
    QCOMPARE(read.bytes, status == PastedData::Read ? bytes : QByteArray());
}

// A paste past its bound puts nothing into the box and says which bound it met: text and rich
// text by their bytes, a picture by the pixels its header claims, by its bytes, or by the memory
// its decoding would take; a picture that cannot be read is said as such.
void TestRichTextBox::pasteRefusedPastItsBound_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("size"); // -1: none said; 0: more than the bound
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QSize>("pixels");
    const qint64 text = PasteLimits::MaxTextBytes + 1;
    QTest::newRow("plain text") << "text/plain" << QByteArray(text, 'a')
                                << int(PastedData::Refusal::TextBytes) << text << PasteLimits::MaxTextBytes
                                << QSize();
    // Rich text is judged by what it keeps once its pictures are made to fit: words alone past the
    // bound.
    QTest::newRow("rich text") << "text/rtf"
                               << "{\\rtf1 " + QByteArray(text - 8, 'a') + "}"
                               << int(PastedData::Refusal::TextNoRoom) << qint64(-1)
                               << PasteLimits::MaxTextBytes << QSize();
    QTest::newRow("picture of 20,000 x 20,000")
        << "image/png" << pngClaiming(20000, 20000) << int(PastedData::Refusal::PicturePixels) << qint64(-1)
        << MaxPicturePixels << QSize(20000, 20000);
    QTest::newRow("picture wider than the bound")
        << "image/png" << pngClaiming(MaxPictureSide + 1, 8) << int(PastedData::Refusal::PicturePixels)
        << qint64(-1) << MaxPicturePixels << QSize(MaxPictureSide + 1, 8);
    const qint64 picture = PasteLimits::MaxPictureBytes + 1;
    QByteArray large = pngClaiming(64, 64);
    large.append(QByteArray(picture - large.size(), '\0'));
    QTest::newRow("picture past its bytes") << "image/png" << large << int(PastedData::Refusal::PictureBytes)
                                            << picture << PasteLimits::MaxPictureBytes << QSize();
    // 16 x 16 pixels in 122 bytes: neither its size nor its pixels are the cause.
    QTest::newRow("TIFF whose strip lies past its end")
        << "image/tiff" << PictureBytes::tiffWithStrip(4096, 32, 1, 16, 16)
        << int(PastedData::Refusal::PictureUnreadable) << qint64(-1) << qint64(0) << QSize();
    // Held whole as its coefficients, some 200 MB, though within the pixels a JPEG may have.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    QTest::newRow("progressive JPEG past its memory")
        << "image/jpeg" << PictureBytes::progressiveClaiming(red, 12000, 9000)
        << int(PastedData::Refusal::PictureMemory) << qint64(0) << JpegReader::MaxCoefficientBytes << QSize();
}

void TestRichTextBox::pasteRefusedPastItsBound()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(qint64, size);
    QFETCH(qint64, bound);
    QFETCH(QSize, pixels);
    QList<PastedData::Refusal> refused;
    PastedData::setRefusalTeller([&](const PastedData::Refusal &r) { refused << r; });
    auto restore = qScopeGuard([] { PastedData::setRefusalTeller({}); });
    QMimeData data;
    data.setText(QStringLiteral("small text beside it")); // not taken in place of what is refused
    data.setData(format, bytes);
    ClipboardBox box;
    box.setText(QStringLiteral("xy"));
    box.setSelStart(1);
    box.insertFromMimeData(&data);
    QCOMPARE(box.Text(), QStringLiteral("xy"));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(int(refused.first().kind), kind);
    QCOMPARE(refused.first().pixels, pixels);
    QCOMPARE(refused.first().bound, bound);
    if (size == 0)
        QVERIFY2(refused.first().size > bound, qPrintable(QString::number(refused.first().size)));
    else
        QCOMPARE(refused.first().size, size);
    if (kind == PastedData::Refusal::PicturePixels)
        QCOMPARE(refused.first().side, MaxPictureSide);
}

void TestRichTextBox::loadFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rtf = dir.filePath(QStringLiteral("a.rtf"));
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    const QString utf16 = dir.filePath(QStringLiteral("b.txt"));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(write(rtf, QByteArray("{\\rtf1\\ansi\\ansicpg1256 \\'d3\\'e1\\par x}")));
    QVERIFY(write(txt, QStringLiteral("سلام\r\n{\\rtf}").toUtf8()));
    QVERIFY(write(utf16, QByteArray("\xFF\xFE"
                                    "a\0\n\0b\0",
                                    8)));
    RichTextBox box;
    QVERIFY(box.LoadFile(rtf, 1024));
    QCOMPARE(box.Text(), QStringLiteral("سل\r\nx"));
    QVERIFY(box.LoadFile(txt, 1024));
    QCOMPARE(box.Text(), QStringLiteral("سلام\r\n{\\rtf}"));
    QVERIFY(box.LoadFile(utf16, 8));
    QCOMPARE(box.Text(), QStringLiteral("a\r\nb"));
    QVERIFY(!box.LoadFile(dir.filePath(QStringLiteral("missing")), 1024));
    // A file past the bound is not read at all.
    QVERIFY(!box.LoadFile(utf16, 7));
    QCOMPARE(box.Text(), QStringLiteral("a\r\nb"));
}

// A word longer than the bound is broken anywhere, so that laying it out takes time that grows
// with its length alone; the box goes back to breaking between words once no such word is left.
void TestRichTextBox::longWordsBreakAnywhere_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("anywhere");
    const int bound = RichTextBox::MaxWrappedWord;
    for (const char *how : {"set", "typed", "rtf", "pasted"}) {
        QTest::addRow("%s, a word at the bound", how) << how << bound << false;
        QTest::addRow("%s, a word past the bound", how) << how << bound + 1 << true;
        if (QByteArrayView(how) != "typed")
            QTest::addRow("%s, a 1 MB word", how) << how << 1024 * 1024 << true;
    }
}

void TestRichTextBox::longWordsBreakAnywhere()
{
    QFETCH(QString, how);
    QFETCH(int, length);
    QFETCH(bool, anywhere);
    RichTextBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(QStringLiteral("a few words\r\nbefore it"));
    const QString word(length, QLatin1Char('x'));
    if (how == QLatin1String("set")) {
        box.setText(QStringLiteral("a few words\r\n") + word + QStringLiteral(" and after"));
    } else if (how == QLatin1String("typed")) {
        // The word grows a letter at a time at the end of the text; the first letter after the
        // bound changes how lines break.
        box.setSelStart(box.Text().size());
        box.setSelText(QStringLiteral(" ") + word.left(length - 1));
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTest::keyClick(&box, Qt::Key_X);
    } else if (how == QLatin1String("rtf")) {
        box.setTextRTF(QStringLiteral("{\\rtf1 first\\par ") + word + QStringLiteral("\\par}"));
    } else {
        QMimeData data;
        data.setText(word + QLatin1Char(' '));
        box.setSelStart(0);
        QVERIFY(box.pasteWithin(&data));
    }
    QCOMPARE(box.wordWrapMode(),
             anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    QVERIFY(box.Text().contains(word));
    // Taking the long word out again leaves only short ones.
    box.Find(word, 0, box.Text().size(), 0);
    box.setSelText(QStringLiteral("short"));
    QVERIFY(!box.Text().contains(word));
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TestRichTextBox::charFromPos()
{
    RichTextBox box;
    box.resize(300, 200);
    box.setText(QStringLiteral("first\r\nsecond line"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect second = box.cursorRect(QTextCursor(box.document()->findBlockByNumber(1)));
    QCOMPARE(box.charFromPos(QPoint(1, 1)), 0);
    QCOMPARE(box.charFromPos(QPoint(second.left() + 1, second.center().y())), 7);
}

// A hidden box paints its text wrapped at its own width.
void TestRichTextBox::paintText()
{
    RichTextBox box;
    box.resize(120, 100);
    box.setText(QStringLiteral("many short words that do not fit on one line of this box"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    box.paintText(painter);
    painter.end();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY(right > 0);
    QVERIFY2(right < 120, qPrintable(QString::number(right)));
    QVERIFY(bottom > 2 * box.fontMetrics().height());
}

// Persian paragraphs lie right to left against the right edge, English ones against the left.
void TestRichTextBox::rightToLeftParagraphsLieRight()
{
    RichTextBox box;
    box.resize(500, 160);
    box.setTextRTF(QString::fromLatin1(fixtureRtf(QStringLiteral("mixed-english-persian"))));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.viewport()->grab().toImage();
    // The horizontal extent of the ink of paragraph n.
    auto inkOf = [&](int n) {
        const QRect line = box.cursorRect(QTextCursor(box.document()->findBlockByNumber(n)));
        int left = shot.width();
        int right = -1;
        for (int y = line.top(); y <= line.bottom() && y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (qGray(shot.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::make_pair(left, right);
    };
    const auto english = inkOf(2); // "Hello, world!"
    const auto persian = inkOf(3); // "سلام دنیا!"
    QVERIFY(english.second > 0 && persian.second > 0);
    QVERIFY2(english.first < 20, qPrintable(QString::number(english.first)));
    QVERIFY2(persian.second > shot.width() - 30, qPrintable(QString::number(persian.second)));
    QVERIFY(persian.first > shot.width() / 2);
}

// A picture in the text is laid out and painted from one copy made at the size it is shown at,
// never larger than the picture: typing beside it, moving the caret and resizing the box paint
// that same copy again. What is written back is the picture as it was stored.
void TestRichTextBox::pictureShownFromOneCopy_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("copy");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("read, shown smaller") << QSize(600, 400) << QSize(150, 100) << QSize(150, 100) << false;
    QTest::newRow("read, shown at its size")
        << QSize(300, 200) << QSize(300, 200) << QSize(300, 200) << false;
    QTest::newRow("read, shown larger") << QSize(40, 20) << QSize(80, 40) << QSize(40, 20) << false;
    QTest::newRow("pasted") << QSize(300, 200) << QSize(300, 200) << QSize(300, 200) << true;
}

void TestRichTextBox::pictureShownFromOneCopy()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QFETCH(QSize, copy);
    QFETCH(bool, pasted);
    const QByteArray png = pngOf(picture);
    ClipboardBox box;
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (pasted) {
        QMimeData data;
        data.setData(QStringLiteral("image/png"), png);
        box.insertFromMimeData(&data);
    } else {
        box.setTextRTF(pictureRtf(png, picture, shown));
    }
    const QList<PaintedPicture> first = paintedPictures(*box.viewport());
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.at(0).pixels, copy);
    QCOMPARE(first.at(0).place.size(), QSizeF(shown));

    box.setFocus();
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    box.moveCursor(QTextCursor::Start);
    box.resize(250, 350);
    QApplication::processEvents();
    const QList<PaintedPicture> again = paintedPictures(*box.viewport());
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.at(0).key, first.at(0).key);
    QVERIFY(box.Text().endsWith(QLatin1String("xyz")));

    const QString written = box.TextRTF();
    QVERIFY(carriesPicture(written, png));
    QVERIFY(written.contains(QStringLiteral("\\picw%1\\pich%2").arg(picture.width()).arg(picture.height())));
}

// A picture copied into another box, and one brought back by undo, are painted at the size they
// are shown at and written as they were stored.
// Words before a picture wider than their line: a locked box shows them as the print does, in a
// line of their own height with the picture below, however it came to be locked, filled and sized.
// The break is its layout's alone: the text, its positions, its RTF and a copy of it hold none,
// and the box unlocked holds none at all.
void TestRichTextBox::wordsBeforeAWidePicture_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("locked, then filled") << "lock fill";
    QTest::newRow("filled, then locked") << "fill lock";
    QTest::newRow("filled narrow, locked, widened") << "narrow fill lock widen";
}

void TestRichTextBox::wordsBeforeAWidePicture()
{
    QFETCH(QString, order);
    const QString rtf = QStringLiteral("{\\rtf1 big photo {\\pict\\pngblip\\picw40\\pich30\\picwgoal60000"
                                       "\\pichgoal45000 %1} after}")
                            .arg(QString::fromLatin1(pngOf(QSize(40, 30)).toHex()));
    RichTextBox box;
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (const QString &step : order.split(QLatin1Char(' '))) {
        if (step == QLatin1String("lock"))
            box.setLocked(true);
        else if (step == QLatin1String("fill"))
            box.setTextRTF(rtf);
        else if (step == QLatin1String("narrow"))
            box.resize(250, 300);
        else if (step == QLatin1String("widen"))
            box.resize(450, 300);
    }
    QTRY_COMPARE(box.document()->firstBlock().layout()->lineCount(), 3);
    const QTextLayout *layout = box.document()->firstBlock().layout();
    const QTextLine words = layout->lineAt(0);
    QVERIFY2(words.height() < 3 * box.fontMetrics().height(), qPrintable(QString::number(words.height())));
    QVERIFY(layout->lineAt(1).height() > 100); // the picture, laid out at the box's width

    const QString text = QStringLiteral("big photo \uFFFC after");
    QCOMPARE(box.Text(), text);
    QVERIFY(!box.TextRTF().contains(QLatin1String("\\line")));
    box.setSelStart(10);
    box.setSelLength(1);
    QCOMPARE(box.SelText(), QString(QChar::ObjectReplacementCharacter));
    QCOMPARE(box.SelStart(), 10);
    box.selectAll();
    QCOMPARE(box.SelText(), text);
    QCOMPARE(box.SelLength(), int(text.size()));
    QCOMPARE(box.Find(QStringLiteral("after")), 12);

    box.setLocked(false);
    QVERIFY(!box.document()->toRawText().contains(QChar::LineSeparator));
    QCOMPARE(box.Text(), text);
    QVERIFY(!box.document()->isUndoAvailable());
}

void TestRichTextBox::pictureCopiedAndUndone()
{
    const QByteArray png = pngOf(QSize(600, 400));
    ClipboardBox from;
    from.resize(400, 300);
    from.setTextRTF(pictureRtf(png, QSize(600, 400), QSize(150, 100)));
    from.selectAll();
    std::unique_ptr<QMimeData> data(from.createMimeDataFromSelection());
    ClipboardBox to;
    to.resize(400, 300);
    to.insertFromMimeData(data.get());
    const QList<PaintedPicture> copied = paintedPictures(*to.viewport());
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.at(0).pixels, QSize(150, 100));
    QVERIFY(carriesPicture(to.TextRTF(), png));

    from.setSelStart(0); // a selected picture is painted twice: itself, then the selection's tint
    const QList<PaintedPicture> before = paintedPictures(*from.viewport());
    QCOMPARE(before.size(), 1);
    from.setSelStart(1);
    from.setSelLength(1);
    QTest::keyClick(&from, Qt::Key_Delete);
    QCOMPARE(from.Text(), QStringLiteral("a b"));
    QVERIFY(paintedPictures(*from.viewport()).isEmpty());
    from.undo();
    const QList<PaintedPicture> undone = paintedPictures(*from.viewport());
    QCOMPARE(undone.size(), 1);
    QCOMPARE(undone.at(0).key, before.at(0).key);
    QVERIFY(carriesPicture(from.TextRTF(), png));
}

void TestRichTextBox::longPasteLaidOutOnce_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray html, rtf("{\\rtf1 "), text;
    for (int i = 0; i < 3000; ++i) {
        html += "<p><b>word</b> word</p>";
        rtf += "{\\b word} word\\par ";
        text += "word word\n";
    }
    rtf += '}';
    QTest::newRow("HTML alone") << QByteArray("text/html") << html;
    QTest::newRow("rich text") << QByteArray("text/rtf") << rtf;
    QTest::newRow("text") << QByteArray("text/plain") << text;
}

// A pasted text far higher than the box is laid out once, at the width the box's scroll bar
// leaves, not laid out and then again when the bar shows: the box is not resized once it is in.
void TestRichTextBox::longPasteLaidOutOnce()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    ClipboardBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!box.verticalScrollBar()->isVisible());
    const LongTextResizes resizes(box, 1000);
    QMimeData data;
    data.setData(QString::fromLatin1(format), bytes);
    box.insertFromMimeData(&data);
    QCoreApplication::processEvents();
    QCOMPARE(box.Text().count(QStringLiteral("word")), 6000);
    QVERIFY(box.verticalScrollBar()->isVisible());
    QCOMPARE(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(resizes.count, 0);
    box.undo();
    QCOMPARE(box.Text(), QString());
}

QTEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
