// The rules of printed sheets that need no database: where every card goes, how a side is split
// between its text and its picture, its label lines, and the product-name mark.
#include "print/cardsiderenderer.h"
#include "print/labellines.h"
#include "print/printoptions.h"
#include "print/printrun.h"
#include "print/printselection.h"
#include "print/productmark.h"
#include "print/sheetlayout.h"
#include "print/sheetslots.h"

#include "platform/pictures/picture.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/textpicture.h"
#include "support/paintedtext.h"
#include "support/picturertf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

Q_DECLARE_METATYPE(PrintSide)

namespace {
// "1 3 5 0|2 4 0 0": each page's slots, pages split by "|".
QString slotText(const SheetSlots &map)
{
    QStringList pages;
    for (int p = 1; p <= map.pages(); ++p) {
        QStringList cards;
        for (int j = 1; j <= map.perPage(); ++j)
            cards << QString::number(map.card(p, j));
        pages << cards.join(QLatin1Char(' '));
    }
    return pages.join(QLatin1Char('|'));
}

QRect inkBounds(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// How many of the image's pixels are of a pure colour (each channel 0 or 255): its full channels
// above 200, the others below 40, so that a picture's edges blended with the white around it
// count as none.
int pixelsOf(const QImage &image, QColor pure)
{
    const auto near = [](int channel, int wanted) { return wanted > 127 ? channel > 200 : channel < 40; };
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += near(c.red(), pure.red()) && near(c.green(), pure.green()) && near(c.blue(), pure.blue());
        }
    }
    return n;
}
} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void slotMap_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("20 at 8") << 8 << 1 << 20
                                 << "1 4 7 10 13 16 19 0|2 5 8 11 14 17 20 0|3 6 9 12 15 18 0 0";
        QTest::newRow("8 at 8") << 8 << 1 << 8 << "1 2 3 4 5 6 7 8";
        QTest::newRow("9 at 8") << 8 << 1 << 9 << "1 3 5 7 9 0 0 0|2 4 6 8 0 0 0 0";
        QTest::newRow("5 to 12") << 8 << 5 << 12 << "5 6 7 8 9 10 11 12";
        QTest::newRow("1 at 15") << 15 << 1 << 1 << "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
        QTest::newRow("16 at 15") << 15 << 1 << 16
                                  << "1 3 5 7 9 11 13 15 0 0 0 0 0 0 0|2 4 6 8 10 12 14 16 0 0 0 0 0 0 0";
    }

    void slotMap()
    {
        QFETCH(int, perPage);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QCOMPARE(slotText(SheetSlots(start, end, perPage)), expected);
    }

    // Cut and stacked position by position, the pieces give the cards in selection order, for any
    // number of cards; and the growable map holds more than the old limit of 30,000 cards.
    void cutStacksComeOutInOrder()
    {
        for (int perPage : {8, 15}) {
            for (int m = 1; m <= 70; ++m) {
                const SheetSlots map(3, m + 2, perPage);
                QCOMPARE(map.pages(), (m - 1) / perPage + 1);
                QList<int> stacked;
                for (int j = 1; j <= perPage; ++j)
                    for (int p = 1; p <= map.pages(); ++p)
                        if (map.card(p, j) != 0)
                            stacked << map.card(p, j);
                QList<int> expected;
                for (int k = 3; k <= m + 2; ++k)
                    expected << k;
                QCOMPARE(stacked, expected);
            }
        }
        const SheetSlots big(1, 40000, 15);
        QCOMPARE(big.pages(), 2667);
        QCOMPARE(big.card(2662, 15), 40000); // card 40,000 is the 2,662nd of position 15
        QCOMPARE(big.card(2663, 15), 0);
    }

    void range_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << 1 << 15 << 40 << "1-15";
        QTest::newRow("to beyond the cards") << 1 << 15 << 9 << "1-9";
        QTest::newRow("5 to 12") << 5 << 12 << 20 << "5-12";
        QTest::newRow("from 0") << 0 << 15 << 20 << "error";
        QTest::newRow("from above to") << 8 << 4 << 20 << "error";
        QTest::newRow("from beyond the cards") << 12 << 15 << 10 << "error";
    }

    void range()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, cards);
        QFETCH(QString, expected);
        PrintOptions o;
        o.start = start;
        o.end = end;
        const auto r = PrintRun::range(o, cards);
        QCOMPARE(r ? QStringLiteral("%1-%2").arg(r->first).arg(r->second) : QStringLiteral("error"),
                 expected);
    }

    void pictureShare_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("share");
        QTest::newRow("picture on top, 70 %") << 5 << 70 << 70;
        QTest::newRow("text on top, 30 %") << 5 << -30 << -70;
        QTest::newRow("view default") << 5 << 0 << -100;
        QTest::newRow("no text, on top") << 4 << 70 << 100;
        QTest::newRow("no text, below") << 4 << -30 << -100;
        QTest::newRow("no text, default") << 4 << 0 << -100;
        QTest::newRow("no text, stored -100") << 4 << -100 << 0;
        QTest::newRow("text, stored -100") << 5 << -100 << 0;
        QTest::newRow("no text, stored 100") << 4 << 100 << 100;
    }

    void pictureShare()
    {
        QFETCH(int, type);
        QFETCH(int, stored);
        QFETCH(int, share);
        QCOMPARE(PrintSelection::pictureShare(type, stored), share);
    }

    void groupLabel_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("g");
        QTest::addColumn<QString>("label");
        QTest::newRow("card number") << 12 << 1 << "#12";
        QTest::newRow("units of 5, card 12") << 12 << 5 << "Unit 3 #2";
        QTest::newRow("units of 5, card 5") << 5 << 5 << "Unit 1 #5";
        QTest::newRow("units of 5, card 6") << 6 << 5 << "Unit 2 #1";
        QTest::newRow("units of 100") << 12 << 100 << "Unit 1 #12";
        QTest::newRow("negative size") << 12 << -5 << "Unit -2 #2";
    }

    void groupLabel()
    {
        QFETCH(int, n);
        QFETCH(int, g);
        QFETCH(QString, label);
        QCOMPARE(GroupLabel(n, g), label);
    }

    void detailLine_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("line");
        QTest::newRow("not asked for") << false << "Words"
                                       << "Ali"
                                       << "";
        QTest::newRow("long set name") << true << "Vocabulary Unit 4"
                                       << "Ali"
                                       << "Morvik Quendal - Vocabul..._Ali";
        QTest::newRow("names at their limits") << true << "ABCDEFGHIJ"
                                               << "Abcdefgh"
                                               << "Morvik Quendal - ABCDEFGHIJ_Abcdefgh";
        QTest::newRow("one character more") << true << "ABCDEFGHIJK"
                                            << "Abcdefghi"
                                            << "Morvik Quendal - ABCDEFG..._Abcdef...";
        QTest::newRow("Persian names") << true << "واژه‌های درس یک"
                                       << "مریم"
                                       << "Morvik Quendal - واژه‌ها..._مریم";
    }

    void detailLine()
    {
        QFETCH(bool, wanted);
        QFETCH(QString, set);
        QFETCH(QString, user);
        QFETCH(QString, line);
        QCOMPARE(DetailLine(wanted, set, user), line);
    }

    void labelLines_data()
    {
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("e");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("nothing") << 0 << 0 << "";
        QTest::newRow("three empty lines") << 0 << 3 << "\n\n\n";
        QTest::newRow("number") << 1 << 0 << "#12\n";
        QTest::newRow("number and two lines") << 1 << 2 << "#12\n\n\n";
        QTest::newRow("units of 100") << 100 << 0 << "Unit 1 #12\n";
        QTest::newRow("negative size alone") << -5 << 0 << "";
        QTest::newRow("negative size with a line") << -5 << 1 << "Unit -2 #2\n\n";
    }

    // The prefix stands before the text in the label font with a plain paragraph; the text's own
    // first paragraph (right to left, centred, 14 pt) keeps its format.
    void labelLines()
    {
        QFETCH(int, g);
        QFETCH(int, e);
        QFETCH(QString, prefix);
        QTextDocument doc;
        RtfReader::read(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\rtlpar\\qc\\f0\\fs28 "
                                       "\\u1587?\\u1604?\\u1575?\\u1605?\\par second\\par}"),
                        &doc);
        const QString text = doc.toPlainText();
        AddLabelLines(doc, 12, g, e);
        QCOMPARE(doc.toPlainText(), prefix + text);

        const int prefixLines = int(prefix.count(QLatin1Char('\n')));
        QTextBlock block = doc.begin();
        for (int i = 0; i < prefixLines; ++i, block = block.next()) {
            QCOMPARE(block.blockFormat().layoutDirection(), Qt::LeftToRight);
            QCOMPARE(block.charFormat().fontPointSize(), 8.25);
            QCOMPARE(block.charFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
            if (!block.text().isEmpty())
                QCOMPARE(block.begin().fragment().charFormat().fontPointSize(), 8.25);
        }
        QCOMPARE(block.text(), text.section(QLatin1Char('\n'), 0, 0));
        QCOMPARE(block.blockFormat().layoutDirection(), Qt::RightToLeft);
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(block.begin().fragment().charFormat().fontPointSize(), 14.0);
    }

    void cardRects_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<PrintSide>("side");
        QTest::addColumn<int>("position");
        QTest::addColumn<QRectF>("card");
        // Eight a page: side B 99 x 68.25 units, side A 98.5 x 68, in mirrored columns.
        QTest::newRow("8 B 1") << 8 << PrintSide::B << 1 << QRectF(108, 3, 99, 68.25);
        QTest::newRow("8 B 2") << 8 << PrintSide::B << 2 << QRectF(3, 3, 99, 68.25);
        QTest::newRow("8 B 8") << 8 << PrintSide::B << 8 << QRectF(3, 225.75, 99, 68.25);
        QTest::newRow("8 A 1") << 8 << PrintSide::A << 1 << QRectF(3, 3, 98.5, 68);
        QTest::newRow("8 A 6") << 8 << PrintSide::A << 6 << QRectF(107.5, 151, 98.5, 68);
        // Fifteen a page: 64 x 53.4 units, the middle column kept.
        QTest::newRow("15 A 1") << 15 << PrintSide::A << 1 << QRectF(3, 3, 64, 53.4);
        QTest::newRow("15 B 1") << 15 << PrintSide::B << 1 << QRectF(143, 3, 64, 53.4);
        QTest::newRow("15 B 3") << 15 << PrintSide::B << 3 << QRectF(3, 3, 64, 53.4);
        QTest::newRow("15 B 5") << 15 << PrintSide::B << 5 << QRectF(73, 62.4, 64, 53.4);
        QTest::newRow("15 A 15") << 15 << PrintSide::A << 15 << QRectF(143, 240.6, 64, 53.4);
    }

    void cardRects()
    {
        QFETCH(int, perPage);
        QFETCH(PrintSide, side);
        QFETCH(int, position);
        QFETCH(QRectF, card);
        const QRectF r = SheetLayout(perPage).cardRect(side, position);
        QVERIFY2(
            qAbs(r.left() - card.left()) < 1e-9 && qAbs(r.top() - card.top()) < 1e-9 &&
                qAbs(r.width() - card.width()) < 1e-9 && qAbs(r.height() - card.height()) < 1e-9,
            qPrintable(
                QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height())));
    }

    // Marks at the corners of the grid rectangle, 0.7 unit long, and the detail line's corner.
    void cutMarksAndDetailLine()
    {
        const SheetLayout eight(8);
        const QList<QLineF> marks = eight.cutMarks(1); // right column, top row
        QCOMPARE(marks.size(), 8);
        QCOMPARE(marks.at(0), QLineF(105.8, 0.1, 105.1, 0.1));
        QCOMPARE(marks.at(1).p2(), QPointF(209.9, 74.15));
        QCOMPARE(marks.at(7), QLineF(105.1, 74.15 - 0.7, 105.1, 74.15));
        for (const QLineF &l : marks)
            QVERIFY(qAbs(l.length() - 0.7) < 1e-9);
        QCOMPARE(eight.detailPoint(1), QPointF(2, 67));
        QCOMPARE(eight.detailPoint(4), QPointF(106.5, 141));

        const SheetLayout fifteen(15);
        const QList<QLineF> marks15 = fifteen.cutMarks(1);
        QCOMPARE(marks15.at(0), QLineF(140.7, 0, 140, 0));
        QCOMPARE(marks15.at(3), QLineF(209.9, 59.4 - 0.1 - 0.7, 209.9, 59.4 - 0.1));
        QCOMPARE(fifteen.detailPoint(1), QPointF(2, 59.4 - 7));
    }

    void split_data()
    {
        QTest::addColumn<int>("share");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QRectF>("text");
        QTest::addColumn<QRectF>("pictureRect");
        const QRectF card(143, 3, 64, 53.4);
        QTest::newRow("no picture") << 0 << false << card << QRectF();
        QTest::newRow("text above, -30")
            << -30 << true << QRectF(143, 3, 64, 53.4 * 0.7) << QRectF(143, 3 + 53.4 * 0.7, 64, 53.4 * 0.3);
        QTest::newRow("picture above, 40")
            << 40 << true << QRectF(143, 3 + 53.4 * 0.4, 64, 53.4 * 0.6) << QRectF(143, 3, 64, 53.4 * 0.4);
        QTest::newRow("picture only, 100") << 100 << true << QRectF() << card;
        QTest::newRow("picture only, -100") << -100 << true << QRectF() << card;
    }

    void split()
    {
        QFETCH(int, share);
        QFETCH(bool, picture);
        QFETCH(QRectF, text);
        QFETCH(QRectF, pictureRect);
        const SheetLayout::Split s = SheetLayout::split(QRectF(143, 3, 64, 53.4), picture, share);
        QCOMPARE(s.text.isEmpty(), text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(s.text, text);
        QCOMPARE(s.picture.isEmpty(), pictureRect.isEmpty());
        if (!pictureRect.isEmpty())
            QCOMPARE(s.picture, pictureRect);
    }

    void bitmapSizes_data()
    {
        QTest::addColumn<int>("q");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("base");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("share");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("q3, eight, no picture")
            << 3 << "100" << 282 << false << 0 << QSize(1200, 846) << QSize();
        QTest::newRow("q3, fifteen, no picture")
            << 3 << "100" << 339 << false << 0 << QSize(1200, 1017) << QSize();
        QTest::newRow("q4, fifteen") << 4 << "100" << 339 << false << 0 << QSize(1600, 1356) << QSize();
        QTest::newRow("share -70, q1")
            << 1 << "100" << 282 << true << -70 << QSize(400, 85) << QSize(400, 197);
        QTest::newRow("picture only")
            << 3 << "100" << 339 << true << 100 << QSize(1200, 0) << QSize(1200, 1017);
        QTest::newRow("scale 90") << 3 << "90" << 282 << false << 0 << QSize(1080, 761) << QSize();
        QTest::newRow("scale 110") << 3 << "110" << 282 << false << 0 << QSize(1320, 931) << QSize();
        QTest::newRow("scale 150") << 3 << "150" << 282 << false << 0 << QSize(1200, 846) << QSize();
        QTest::newRow("scale no number") << 3 << "big" << 282 << false << 0 << QSize(1200, 846) << QSize();
        QTest::newRow("scale 0") << 3 << "0" << 282 << false << 0 << QSize(1200, 846) << QSize();
    }

    void bitmapSizes()
    {
        QFETCH(int, q);
        QFETCH(QString, scale);
        QFETCH(int, base);
        QFETCH(bool, picture);
        QFETCH(int, share);
        QFETCH(QSize, text);
        QFETCH(QSize, pictureSize);
        const auto s = CardSideRenderer::sizes(q, PrintOptions::readScale(scale), base, picture, share);
        QCOMPARE(s.text, text);
        QCOMPARE(s.picture, pictureSize);
    }

    void pictureFit_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("drawn");
        QTest::newRow("width binds") << QSizeF(400, 100) << QRectF(0, 146, 1200, 300);
        QTest::newRow("height binds") << QSizeF(100, 400) << QRectF(526, 0, 148, 592);
        QTest::newRow("enlarged") << QSizeF(12, 5.92) << QRectF(0, 0, 1200, 592);
    }

    void pictureFit()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, drawn);
        const QRectF r = CardSideRenderer::fit(picture, QSizeF(1200, 592));
        QVERIFY2(
            qAbs(r.x() - drawn.x()) < 1e-6 && qAbs(r.y() - drawn.y()) < 1e-6 &&
                qAbs(r.width() - drawn.width()) < 1e-6 && qAbs(r.height() - drawn.height()) < 1e-6,
            qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    void markLetterPositions()
    {
        const QSize size(1200, 423);
        QList<int> xs;
        for (const QPoint &p : ProductMark::letterPositions(size)) {
            QCOMPARE(p.y(), 201);
            xs << p.x();
        }
        QCOMPARE(xs, QList<int>({450, 471, 493, 514, 536, 557, 579, 600, 621, 643, 664, 686, 707, 729}));
        QCOMPARE(ProductMark::colourRow(size), 211);
    }

    // The letters take the colour of the picture at its middle row: on a picture of one colour the
    // mark cannot be seen; where the colour changes below the middle, it shows in the colour above
    // the change, and only in the mark's band.
    void markTakesThePictureColours()
    {
        auto differs = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) > 2 || qAbs(a.green() - b.green()) > 2 ||
                   qAbs(a.blue() - b.blue()) > 2;
        };
        QImage plain = CardSideRenderer::bitmap(QSize(1200, 423));
        plain.fill(QColor(30, 120, 200));
        const QImage before = plain;
        ProductMark::InsertMorvik(plain, 3);
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                QVERIFY(!differs(plain.pixelColor(x, y), before.pixelColor(x, y)));

        QImage split = CardSideRenderer::bitmap(QSize(1200, 423));
        {
            QPainter painter(&split);
            painter.fillRect(0, 0, 1200, 215, QColor(255, 0, 0));
            painter.fillRect(0, 215, 1200, 208, QColor(0, 0, 255));
        }
        const QImage original = split;
        ProductMark::InsertMorvik(split, 3);
        QRect changed;
        int redOnBlue = 0;
        for (int y = 0; y < split.height(); ++y) {
            for (int x = 0; x < split.width(); ++x) {
                const QColor c = split.pixelColor(x, y);
                if (!differs(c, original.pixelColor(x, y)))
                    continue;
                changed |= QRect(x, y, 1, 1);
                if (y >= 215 && c.red() > c.blue())
                    ++redOnBlue;
            }
        }
        QVERIFY(redOnBlue > 100);
        QVERIFY2(changed.left() >= 420 && changed.right() < 800 && changed.top() >= 201,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(changed.x())
                                .arg(changed.y())
                                .arg(changed.width())
                                .arg(changed.height())));
    }

    // Card texts in Arial and Times New Roman print in their metric twins; the mark's chancery
    // italic, which the machine lacks, in the italic that stands in for it.
    void installedFonts()
    {
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(),
                 QStringLiteral("Liberation Serif"));
        const QFontInfo mark(ProductMark::font(3));
        QVERIFY2(mark.family().startsWith(QLatin1String("Z003")), qPrintable(mark.family()));
        QVERIFY(mark.italic());
    }

    // The text is laid out as at quality 1 and painted q times larger; black turns coloured text
    // black; the eight-a-page side B drops the sound markers; side A gets its label lines.
    void sideText()
    {
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.baseHeight = 282;
        s.quality = 1;
        const QString rtf =
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
                           "\\pard\\ltrpar\\cf1\\f0\\fs24 Hello <01) world\\par}");
        const RenderedSide q1 = renderer.render(rtf, QString(), 0, 12, 0, s);
        QCOMPARE(q1.textSize, QSize(400, 282));
        QCOMPARE(q1.text.width(), 400);
        QVERIFY(q1.text.height() > 16 && q1.text.height() < 40); // one line of 12 points
        QVERIFY(!q1.hasPicture());
        QCOMPARE(renderer.lastPlainText(), QStringLiteral("Hello <01) world"));
        s.quality = 3;
        const RenderedSide q3 = renderer.render(rtf, QString(), 0, 12, 0, s);
        QCOMPARE(q3.textSize, QSize(1200, 846));
        // A text longer than its bitmap is cut off at the bitmap's lower edge.
        const RenderedSide full =
            renderer.render(QString(60, QLatin1Char('\n')) + QStringLiteral("end"), QString(), 0, 12, 0, s);
        QCOMPARE(full.text.size(), full.textSize);
        const QRect ink1 = inkBounds(q1.text);
        const QRect ink3 = inkBounds(q3.text);
        QVERIFY(ink1.height() > 8);
        QVERIFY2(qAbs(ink3.height() - 3 * ink1.height()) <= 4 && qAbs(ink3.width() - 3 * ink1.width()) <= 6,
                 qPrintable(QStringLiteral("%1x%2 against %3x%4")
                                .arg(ink3.width())
                                .arg(ink3.height())
                                .arg(ink1.width())
                                .arg(ink1.height())));

        auto hasRed = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 80)
                        return true;
                }
            return false;
        };
        QVERIFY(hasRed(q3.text));
        s.black = true;
        QVERIFY(!hasRed(renderer.render(rtf, QString(), 0, 12, 0, s).text));

        s.removeMarkers = true;
        renderer.render(rtf, QString(), 0, 12, 0, s);
        QCOMPARE(renderer.lastPlainText(), QStringLiteral("Hello  world"));

        s.removeMarkers = false;
        s.labels = true;
        s.groupSize = 5;
        s.addEnters = 1;
        renderer.render(rtf, QString(), 0, 12, 0, s);
        QCOMPARE(renderer.lastPlainText(), QStringLiteral("Unit 3 #2\n\nHello <01) world"));
    }

    // The last two characters of a side print at the size of the run before them, on side A
    // after its label lines too.
    void lastTwoCharacters()
    {
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.baseHeight = 282;
        s.quality = 2;
        const auto rtf = [](const QString &body) {
            return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\ltrpar\\f0 %1\\par}")
                .arg(body);
        };
        const QString larger = rtf(QStringLiteral("\\fs20 word\\fs96 XY"));
        const QString alike = rtf(QStringLiteral("\\fs20 wordXY"));
        QCOMPARE(renderer.render(larger, QString(), 0, 12, 0, s).text,
                 renderer.render(alike, QString(), 0, 12, 0, s).text);
        s.labels = true;
        s.groupSize = 5;
        QCOMPARE(renderer.render(larger, QString(), 0, 12, 0, s).text,
                 renderer.render(alike, QString(), 0, 12, 0, s).text);
    }

    // A picture in a side's text is painted q times larger than the text is laid out, from one
    // copy made at that size from the picture as stored and never larger than it: as sharp as
    // its pixels allow.
    void textPicture_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QSize>("copy");
        QTest::newRow("quality 1") << 1 << QSize(100, 20);
        QTest::newRow("quality 3: the picture's own pixels") << 3 << QSize(300, 60);
        QTest::newRow("quality 5: no more than the picture's") << 5 << QSize(300, 60);
    }

    void textPicture()
    {
        QFETCH(int, quality);
        QFETCH(QSize, copy);
        // Black and white stripes one pixel wide, shown a third of their size.
        QImage stripes(300, 60, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x) {
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(stripes.save(&buffer, "PNG"));
        const QString rtf =
            QStringLiteral("{\\rtf1{\\pict\\pngblip\\picw300\\pich60\\picwgoal1500\\pichgoal300 ") +
            QString::fromLatin1(png.toHex()) + QStringLiteral("}\\par}");
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.baseHeight = 282;
        s.quality = quality;
        const RenderedSide side = renderer.render(rtf, QString(), 0, 1, 0, s);
        const QTextDocument *laidOut = renderer.lastLayout();
        QVERIFY(laidOut);
        const auto paintLayout = [&] {
            return paintedPictures(side.textSize, [&](QPainter &painter) {
                painter.scale(quality, quality);
                laidOut->documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
            });
        };
        const QList<PaintedPicture> painted = paintLayout();
        QCOMPARE(painted.size(), 1);
        QCOMPARE(painted.at(0).pixels, copy);
        QCOMPARE(painted.at(0).place.size(), QSizeF(100 * quality, 20 * quality));
        QCOMPARE(paintLayout().at(0).key, painted.at(0).key);

        // Where each of the copy's pixels takes one of the bitmap's, the stripes print as they are.
        if (quality == 3) {
            int sharpRows = 0;
            for (int y = 0; y < side.text.height(); ++y) {
                int edges = 0;
                for (int x = 1; x < side.text.width(); ++x)
                    edges += qAbs(qGray(side.text.pixel(x, y)) - qGray(side.text.pixel(x - 1, y))) > 200;
                sharpRows += edges >= 290;
            }
            QVERIFY2(sharpRows >= 50, qPrintable(QString::number(sharpRows)));
        }
    }

    // A picture wider than the side, with words before it on its line or not, is printed and
    // exported laid out at the side's width, its height in proportion, and the words after it
    // show: as the card's box shows it.
    void widePictureAtTheSideWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wordsBefore");
        QTest::addColumn<bool>("fitted"); // as the export renders it, else as the print
        for (const bool fitted : {false, true}) {
            const char *how = fitted ? "exported" : "printed";
            QTest::addRow("600 x 450 after words, %s", how) << QSize(600, 450) << true << fitted;
            QTest::addRow("4000 x 3000 after words, %s", how) << QSize(4000, 3000) << true << fitted;
            QTest::addRow("4000 x 3000 alone on its line, %s", how) << QSize(4000, 3000) << false << fitted;
        }
    }

    void widePictureAtTheSideWidth()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wordsBefore);
        QFETCH(bool, fitted);
        CopyGate gate;
        gate.open();
        const QByteArray png = flatPicture(size, QColor(0, 0, 255));
        const QString rtf =
            QStringLiteral("{\\rtf1 %1{\\pict\\pngblip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5 %6}"
                           " words after}")
                .arg(wordsBefore ? QStringLiteral("words before ") : QString())
                .arg(size.width())
                .arg(size.height())
                .arg(size.width() * 15)
                .arg(size.height() * 15)
                .arg(QString::fromLatin1(png.toHex()));
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.quality = 1;
        const int width =
            fitted ? 300 : CardSideRenderer::sizes(1, s.scale, s.baseHeight, false, 0).text.width();
        QImage image;
        if (fitted) {
            image = renderer.renderFitted(rtf, width, 1);
        } else {
            const RenderedSide side = renderer.render(rtf, QString(), 0, 1, 0, s);
            QVERIFY(!side.text.isNull());
            image = side.text;
            // The words after the picture lie within the side.
            QVERIFY2(renderer.lastLayout()->size().height() <= side.textSize.height(),
                     qPrintable(QString::number(renderer.lastLayout()->size().height())));
        }
        QCOMPARE(image.width(), width);
        const int blue = pixelsOf(image, QColor(0, 0, 255));
        // The picture at the width inside the side's margins, but for its edges: whole, or as far
        // as the side goes, never a blank side.
        const double laidWidth = width - 6;
        const double laidHeight = laidWidth * size.height() / size.width();
        QVERIFY2(blue >= laidWidth * laidHeight * 0.95 && blue <= width * (laidHeight + 2),
                 qPrintable(QString::number(blue)));
        if (fitted)
            QVERIFY2(image.height() < laidHeight + 100, qPrintable(QString::number(image.height())));
    }

    // The export's bitmap of a side is no higher than a picture of the program may be, however
    // many pictures its text holds: what reaches further is cut off, never made.
    void fittedBitmapBounded()
    {
        CopyGate gate;
        gate.open();
        QString rtf = QStringLiteral("{\\rtf1 ");
        for (int i = 0; i < 12; ++i) {
            const QByteArray png = flatPicture(QSize(300, 2000), QColor(0, 0, 255 - i));
            rtf += QStringLiteral("{\\pict\\pngblip\\picw300\\pich2000 %1}\\par ")
                       .arg(QString::fromLatin1(png.toHex()));
        }
        CardSideRenderer renderer;
        const QImage image = renderer.renderFitted(rtf + QLatin1Char('}'), 300, 1);
        QVERIFY(renderer.lastLayout()->size().height() > MaxPictureSide);
        QCOMPARE(image.size(), QSize(300, MaxPictureSide));
        QVERIFY(gate.passes() < 12);
    }

    // A picture in a side's text below what its bitmap shows is never made for the print.
    void pictureBelowTheSideNotMade()
    {
        CopyGate gate;
        gate.open();
        const auto pict = [](const QByteArray &png) {
            return QStringLiteral("{\\pict\\pngblip\\picw240\\pich180\\picwgoal3000\\pichgoal2250 %1}")
                .arg(QString::fromLatin1(png.toHex()));
        };
        QString rtf = QStringLiteral("{\\rtf1 ") + pict(flatPicture(QSize(240, 180), QColor(0, 0, 255)));
        for (int i = 0; i < 60; ++i)
            rtf += QStringLiteral("\\par line %1").arg(i);
        rtf += QStringLiteral("\\par ") + pict(flatPicture(QSize(240, 180), QColor(0, 255, 0))) +
               QLatin1Char('}');
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.quality = 1;
        const RenderedSide side = renderer.render(rtf, QString(), 0, 1, 0, s);
        QVERIFY(renderer.lastLayout()->size().height() > 2 * side.textSize.height());
        QCOMPARE(gate.passes(), 1);
    }

    // A picture whose copy the page made ahead is printed, however little the copies held for
    // the screen may take while the side's other pictures are made: a print's copies are given
    // back by the print once painted, never by the screen's bound in the middle of its painting.
    void pageCopyPrintedWhileOthersAreMade()
    {
        TextPicture::setHeldBound(1);
        const auto restore = qScopeGuard([] { TextPicture::setHeldBound(TextPicture::MaxHeldBytes); });
        // Too large to be made again on the window's thread while the side is painted.
        const auto pict = [](QColor colour) {
            return QStringLiteral("{\\pict\\pngblip\\picw2000\\pich2000\\picwgoal1500\\pichgoal1500 %1}")
                .arg(QString::fromLatin1(flatPicture(QSize(2000, 2000), colour).toHex()));
        };
        const QString ahead = pict(QColor(0, 0, 255));
        const QString other = pict(QColor(0, 255, 0));
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.quality = 1;
        const double width = CardSideRenderer::sizes(1, s.scale, s.baseHeight, false, 0).text.width();
        renderer.prefetch({}, 0, {QStringLiteral("{\\rtf1 ") + ahead + QLatin1Char('}')}, 1, width);
        const QImage image =
            renderer
                .render(QStringLiteral("{\\rtf1 ") + ahead + other + QLatin1Char('}'), QString(), 0, 1, 0, s)
                .text;
        const int blue = pixelsOf(image, QColor(0, 0, 255));
        const int green = pixelsOf(image, QColor(0, 255, 0));
        // 100 x 100 pixels each, but for their edges.
        QVERIFY2(blue > 95 * 95, qPrintable(QString::number(blue)));
        QVERIFY2(green > 95 * 95, qPrintable(QString::number(green)));
    }

    // A picture in the text that cannot be shown leaves its place blank in the print and the
    // export: what the box says in its place is the program's, not the card's.
    void unshownPictureLeftBlank_data()
    {
        QTest::addColumn<bool>("fitted");
        QTest::newRow("printed") << false;
        QTest::newRow("exported") << true;
    }

    void unshownPictureLeftBlank()
    {
        QFETCH(bool, fitted);
        const QByteArray whole = flatPicture(QSize(240, 180), QColor(0, 0, 255));
        const QString rtf =
            blipRtf("png", whole.left(whole.size() * 2 / 3), QSize(240, 180), QSize(200, 150));
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.quality = 1;
        const QImage image =
            fitted ? renderer.renderFitted(rtf, 300, 1) : renderer.render(rtf, QString(), 0, 1, 0, s).text;
        QVERIFY(image.height() >= 150);
        int marked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                marked += image.pixel(x, y) == qRgb(0xEC, 0xEC, 0xEC); // the note's grey
        }
        // A letter's edge may take that grey here and there; the note fills its box with it.
        QVERIFY2(marked < 100, qPrintable(QString::number(marked)));
    }

    // A large picture in a side's text, a PNG or a JPEG, is decoded for the print on a worker
    // while the window's events run, and printed.
    void textPictureMadeAside_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << QByteArray("PNG");
        QTest::newRow("JPEG") << QByteArray("JPEG");
    }

    void textPictureMadeAside()
    {
        QFETCH(QByteArray, format);
        CopyGate gate;
        const QByteArray bytes = flatPicture(QSize(2400, 1800), QColor(0, 0, 255), format.constData());
        const QString rtf =
            blipRtf(format == "PNG" ? "png" : "jpeg", bytes, QSize(2400, 1800), QSize(200, 150));
        CardSideRenderer renderer;
        CardSideRenderer::Settings s;
        s.baseHeight = 282;
        s.quality = 3;
        bool ranMeanwhile = false;
        QTimer::singleShot(0, [&] {
            ranMeanwhile = gate.entered(2000);
            gate.open();
        });
        const RenderedSide side = renderer.render(rtf, QString(), 0, 1, 0, s);
        QVERIFY(ranMeanwhile);
        const int blue = pixelsOf(side.text, QColor(0, 0, 255));
        // 600 x 450 pixels of the bitmap, but for the picture's edges.
        QVERIFY2(blue > 590 * 440, qPrintable(QString::number(blue)));
    }
};

QTEST_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
