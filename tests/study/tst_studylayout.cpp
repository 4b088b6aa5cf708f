// The study view's places from sizes alone: the card views share the area between the ribbon,
// the group panel and the status strip without overlapping, the splitter lies between them, and
// the answer buttons stay whole and in the middle of the strip at any width.
#include "study/studylayout.h"

#include <QtTest>

namespace {
using Box = StudyLayout::Box;

// The rectangle a box gives once placed, in whole twips.
QRectF rectOf(const Box &b)
{
    return QRectF(b.kept());
}

StudyLayout::Sizes sizes(double widthPx, double heightPx)
{
    StudyLayout::Sizes s;
    s.width = widthPx * 15;
    s.height = heightPx * 15;
    s.ribbon = 24 * 15;
    s.ribbonBand = 24 * 15;
    s.picture = 84 * 15;
    return s;
}
} // namespace

class TstStudyLayout : public QObject
{
    Q_OBJECT
private slots:
    void cardViews_data()
    {
        QTest::addColumn<bool>("sideBHidden");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<int>("share");
        QTest::addColumn<bool>("group");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("side A alone") << true << false << 50 << false << 900.0 << 640.0;
        QTest::newRow("stacked, half") << false << true << 50 << false << 900.0 << 640.0;
        QTest::newRow("stacked, least share, group panel") << false << true << 20 << true << 900.0 << 640.0;
        QTest::newRow("stacked, most share, smallest") << false << true << 70 << false << 600.0 << 533.0;
        QTest::newRow("side by side, half") << false << false << 50 << false << 900.0 << 640.0;
        QTest::newRow("side by side, least share, group panel")
            << false << false << 20 << true << 600.0 << 533.0;
        QTest::newRow("side by side, most share") << false << false << 70 << true << 1280.0 << 1000.0;
    }

    void cardViews()
    {
        QFETCH(bool, sideBHidden);
        QFETCH(bool, stacked);
        QFETCH(int, share);
        QFETCH(bool, group);
        QFETCH(double, width);
        QFETCH(double, height);
        StudyLayout::Sizes s = sizes(width, height);
        s.sideBHidden = sideBHidden;
        s.stacked = stacked;
        s.shareStacked = share;
        s.shareSideBySide = share;
        s.hasGroup = group;
        s.group = group ? 2400 : 0;
        const StudyLayout::Places p = StudyLayout::places(s);

        // The area of the views: right of the group panel, below the ribbon, above the strip.
        const QRectF area(s.group, s.ribbon + 120, s.width - 120 - s.group,
                          s.height - s.ribbon - StudyLayout::StatusHeight - 120);
        QCOMPARE(p.group.has_value(), group);
        if (group) {
            QCOMPARE(p.group->left + p.group->width, area.left());
            QCOMPARE(p.group->top, area.top());
        }
        const QRectF a = rectOf(p.sideA), b = rectOf(p.sideB);
        QCOMPARE(a.topLeft(), area.topLeft());
        QVERIFY(area.adjusted(-1, -1, 1, 1).contains(a));
        QVERIFY(area.adjusted(-1, -1, 1, 1).contains(b));
        QVERIFY(rectOf(p.status).top() >= area.bottom() - 1);
        if (sideBHidden) {
            QCOMPARE(p.sideB, p.sideA);
            QVERIFY(!p.stackedSplitter && !p.sideBySideSplitter);
            QVERIFY(qAbs(a.width() - area.width()) <= 1 && qAbs(a.height() - area.height()) <= 1);
            return;
        }
        QVERIFY(!a.intersects(b));
        const QRectF bar = rectOf(p.splitter);
        QVERIFY(!bar.intersects(a) && !bar.intersects(b));
        if (stacked) {
            QVERIFY(p.stackedSplitter && !p.sideBySideSplitter);
            // Side B lies below the splitter, which lies below side A; together they fill the area.
            QCOMPARE(bar.top(), a.bottom());
            QVERIFY(b.top() >= bar.bottom());
            QVERIFY(qAbs(b.bottom() - area.bottom()) <= 1);
            QCOMPARE(b.width(), a.width());
            QVERIFY(qAbs(a.height() / (a.height() + b.height()) - share / 100.0) < 0.01);
        } else {
            QVERIFY(p.sideBySideSplitter && !p.stackedSplitter);
            QCOMPARE(bar.left(), a.right());
            QVERIFY(b.left() >= bar.right());
            QVERIFY(qAbs(b.right() - (s.width - 120)) <= 1);
            QCOMPARE(b.height(), a.height());
            QVERIFY(qAbs(a.width() / (a.width() + b.width()) - share / 100.0) < 0.01);
        }
    }

    // A window too low for the views leaves side A where it stood, and side B is placed from
    // there, as a placement with a negative size is skipped.
    void tooLowKeepsSideA()
    {
        StudyLayout::Sizes s = sizes(600, 60);
        s.stacked = true;
        s.sideAKept = QRect(0, 480, 8000, 3000);
        const StudyLayout::Places p = StudyLayout::places(s);
        QVERIFY(!p.sideA.placeable());
        QCOMPARE(p.splitter.top, 480.0 + 3000.0);
    }

    // The answer buttons stay whole in the middle of the strip; the user button and the card
    // counter give way to them in a narrow window instead of lying over them.
    void statusStrip_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("wide") << 1280.0;
        QTest::newRow("default") << 900.0;
        QTest::newRow("smallest") << 600.0;
        QTest::newRow("narrower than the buttons and both neighbours") << 320.0;
    }

    void statusStrip()
    {
        QFETCH(double, width);
        const StudyLayout::Places p = StudyLayout::places(sizes(width, 533));
        const QRectF strip = rectOf(p.status);
        const QRectF buttons = rectOf(p.buttons);
        QCOMPARE(buttons.width(), StudyLayout::ButtonsWidth);
        QVERIFY(qAbs(buttons.center().x() - strip.width() / 2) <= 1);
        for (const Box &b : {p.iKnow, p.dontKnow, p.more, p.undo})
            QVERIFY(QRectF(0, 0, buttons.width(), buttons.height()).contains(rectOf(b)));
        QVERIFY(!rectOf(p.iKnow).intersects(rectOf(p.dontKnow)));
        QVERIFY(p.user.width >= 0 && p.user.width <= 2400);
        QVERIFY(p.user.width == 0 || rectOf(p.user).right() < buttons.left());
        QVERIFY(p.counter.width == 0 || rectOf(p.counter).left() > buttons.right());
        QCOMPARE(p.audio.left, p.counter.left);
        // The key sink lies above what can be seen.
        QVERIFY(rectOf(p.keySink).bottom() < 0);
    }

    // The counters stand at the band's trailing end, the set name between the tabs and them:
    // centred on the view while it fits there, else pushed aside, and cut only to its room.
    void band_data()
    {
        QTest::addColumn<double>("tabsEnd");
        QTest::addColumn<double>("nameWidth");
        QTest::addColumn<QString>("expect");
        QTest::newRow("short name, centred") << 3000.0 << 1500.0 << "centred";
        QTest::newRow("tabs reach the middle") << 6000.0 << 2000.0 << "after tabs";
        QTest::newRow("name longer than its room") << 3000.0 << 20000.0 << "room";
    }

    void band()
    {
        QFETCH(double, tabsEnd);
        QFETCH(double, nameWidth);
        QFETCH(QString, expect);
        const double w = 900 * 15;
        const StudyLayout::Band band = StudyLayout::band(w, 360, 300, 200, tabsEnd);
        QCOMPARE(band.dontKnow.left + band.dontKnow.width, w - 120);
        QCOMPARE(band.know.left + band.know.width, band.dontKnow.left - 120);
        QCOMPARE(band.nameRoom, band.know.left - 120 - (tabsEnd + 120));
        const Box name = StudyLayout::nameBox(band, w, nameWidth);
        QVERIFY(name.left >= tabsEnd + 120);
        QVERIFY(name.left + name.width <= band.know.left - 120 + 0.001);
        if (expect == "centred")
            QCOMPARE(name.left + name.width / 2, w / 2);
        else if (expect == "after tabs")
            QCOMPARE(name.left, tabsEnd + 120);
        else
            QCOMPARE(name.width, band.nameRoom);
    }
};

QTEST_MAIN(TstStudyLayout)
#include "tst_studylayout.moc"
