// Where a card view's parts go, from sizes alone.
#include "cardview/cardgeometry.h"

#include <QtTest>

class TstCardGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two panes split by a share of the content's height; the splitter's room comes off the
    // upper pane. One pane takes the whole height whatever the share.
    void panes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("twoPanes");
        QTest::addColumn<QList<double>>("expected"); // text top, height, media top, height, splitter top
        QTest::newRow("text only") << 1 << -30 << false << QList<double>{780, 6000, 780, 6000, 780};
        QTest::newRow("picture only") << 4 << 70 << false << QList<double>{780, 6000, 780, 6000, 780};
        QTest::newRow("text above picture") << 5 << -30 << true << QList<double>{780, 1695, 2580, 4200, 2475};
        QTest::newRow("picture above text") << 5 << 70 << true << QList<double>{4980, 1800, 780, 4095, 4875};
        QTest::newRow("text above video") << 3 << -50 << true << QList<double>{780, 2895, 3780, 3000, 3675};
        QTest::newRow("picture test beside text")
            << 9 << 20 << true << QList<double>{1980, 4800, 780, 1095, 1875};
    }

    void panes()
    {
        QFETCH(int, type);
        QFETCH(int, percent);
        QFETCH(bool, twoPanes);
        QFETCH(QList<double>, expected);
        const CardGeometry::Panes p = CardGeometry::panes(type, percent, 780, 6000);
        QCOMPARE(p.twoPanes, twoPanes);
        QCOMPARE((QList<double>{p.textTop, p.textHeight, p.mediaTop, p.mediaHeight, p.splitTop}), expected);
    }

    // The command strip sits beside the box button, steps down for a long side label, and in a
    // narrow view takes rows of its own below the button.
    void header_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("label");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QRectF>("strip");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("labelsEnd");
        QTest::newRow("wide") << 15000.0 << 1000.0 << true << QRectF(11325, 60, 3555, 675) << 780.0
                              << 11205.0;
        QTest::newRow("long label") << 15000.0 << 11100.0 << true << QRectF(11325, 300, 3555, 675) << 1020.0
                                    << 11205.0;
        QTest::newRow("narrow") << 3000.0 << 0.0 << false << QRectF(120, 735, 2760, 1350) << 2130.0 << 2880.0;
        QTest::newRow("very narrow") << 1200.0 << 0.0 << false << QRectF(120, 735, 960, 3375) << 4155.0
                                     << 1080.0;
    }

    void header()
    {
        QFETCH(double, width);
        QFETCH(double, label);
        QFETCH(bool, beside);
        QFETCH(QRectF, strip);
        QFETCH(double, bottom);
        QFETCH(double, labelsEnd);
        const CardGeometry::Header h = CardGeometry::header(width, label);
        QCOMPARE(h.stripBeside, beside);
        QCOMPARE(h.strip, strip);
        QCOMPARE(h.bottom, bottom);
        QCOMPARE(h.labelsEnd, labelsEnd);
        QCOMPARE(h.flowWidth, strip.width());
    }

    // The strip's places keep the design's places on one row and wrap in a narrow strip.
    void stripPlaces()
    {
        const CardGeometry::StripPlaces full = CardGeometry::stripPlaces(3555);
        QCOMPARE(full.rows, 1);
        QCOMPARE(full.origins, (QList<QPointF>{{0, 0}, {600, 0}, {1200, 0}, {2010, 0}, {2820, 0}}));
        const CardGeometry::StripPlaces two = CardGeometry::stripPlaces(2760);
        QCOMPARE(two.rows, 2);
        QCOMPARE(two.origins, (QList<QPointF>{{0, 0}, {585, 0}, {1185, 0}, {1995, 0}, {0, 675}}));
    }

    void flowGroups()
    {
        const CardGeometry::Flow one = CardGeometry::flowGroups({96, 54, 60}, 300, 24, 6, 2);
        QCOMPARE(one.origins, (QList<QPoint>{{0, 2}, {102, 2}, {162, 2}}));
        QCOMPARE(one.height, 26);
        // A group that does not fit starts a row; a group wider than a row still takes one.
        const CardGeometry::Flow wrapped = CardGeometry::flowGroups({96, 54, 200}, 160, 24, 6, 2);
        QCOMPARE(wrapped.origins, (QList<QPoint>{{0, 2}, {102, 2}, {0, 26}}));
        QCOMPARE(wrapped.height, 50);
    }

    void pictures()
    {
        // Fitted: as large as fits, centred across the spare room.
        QCOMPARE(CardGeometry::fitted({200, 100}, {100, 100}), QRect(0, 25, 100, 50));
        QCOMPARE(CardGeometry::fitted({100, 200}, {100, 100}), QRect(25, 0, 50, 100));
        QCOMPARE(CardGeometry::fitted({10, 10}, {300, 100}), QRect(100, 0, 100, 100));
        // At its own size: centred, sticking out on both sides.
        QCOMPARE(CardGeometry::centred({300, 200}, {100, 100}), QRect(-100, -50, 300, 200));
        // Six cells of a test in three columns of two, 8 pixels apart.
        QCOMPARE(CardGeometry::testPicture(0, {100, 100}, {316, 208}), QRect(0, 0, 100, 100));
        QCOMPARE(CardGeometry::testPicture(3, {200, 100}, {316, 208}), QRect(108, 133, 100, 50));
        QCOMPARE(CardGeometry::testPicture(4, {50, 100}, {316, 208}), QRect(241, 0, 50, 100));
    }

    // A dragged picture leaves no gap at any edge; a small move changes nothing.
    void panned()
    {
        const QRect panel(0, 0, 3000, 3000);
        const QRect picture(-1500, -1500, 6000, 6000);
        QCOMPARE(CardGeometry::panned(picture, panel, {300, -150}, {-100, -100}), QPoint(-80, -110));
        QCOMPARE(CardGeometry::panned(picture, panel, {3000, -6000}, {-100, -100}), QPoint(0, -200));
        QCOMPARE(CardGeometry::panned(picture, panel, {10, -10}, {-100, -100}), QPoint(-100, -100));
        // A picture no larger than its panel stays where it is.
        QCOMPARE(CardGeometry::panned(QRect(0, 0, 3000, 3000), panel, {600, 600}, {0, 0}), QPoint(0, 0));
    }

    void shares()
    {
        QCOMPARE(CardGeometry::share(0), 0);
        QCOMPARE(CardGeometry::share(10), 20);
        QCOMPARE(CardGeometry::share(-95), -80);
        QCOMPARE(CardGeometry::share(-55), -55);
        QCOMPARE(CardGeometry::swappedShare(-30), 70);
        QCOMPARE(CardGeometry::swappedShare(70), -30);
        // A splitter dragged in a view 6,900 twips high: the share follows its lower edge, in
        // steps of two, with the sign of the side's share.
        const QRect split(0, 2475, 9000, 105);
        QCOMPARE(CardGeometry::draggedShare(6900, split, 600, -30), std::optional<int>(-40));
        QCOMPARE(CardGeometry::draggedShare(6900, split, 600, 70), std::optional<int>(40));
        QCOMPARE(CardGeometry::draggedShare(6900, split, 1, -30), std::nullopt);
        QCOMPARE(CardGeometry::draggedShare(800, split, 600, -30), std::nullopt);
    }

    void pixelsAndTwips()
    {
        // Edges round, so panes that meet in twips meet in pixels.
        QCOMPARE(CardGeometry::toPixels(120, 780, 1000, 1000), QRect(8, 52, 67, 67));
        QCOMPARE(CardGeometry::toPixels(1120, 780, 1000, 1000), QRect(75, 52, 66, 67));
        QCOMPARE(CardGeometry::toPixels(0, 0, -50, 10), QRect(0, 0, 0, 1));
        QCOMPARE(CardGeometry::toTwips(QRect(2, 3, 4, 5)), QRect(30, 45, 60, 75));
    }

    void sideTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("number") << "5" << 5;
        QTest::newRow("half") << "0.5" << 1;
        QTest::newRow("rounded") << "4.6" << 5;
        QTest::newRow("number before text") << " 9 pictures" << 9;
        QTest::newRow("no number") << "x" << 1;
        QTest::newRow("negative") << "-4" << 1;
    }

    void sideTypes()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QCOMPARE(CardGeometry::sideType(text), type);
    }
};

QTEST_GUILESS_MAIN(TstCardGeometry)
#include "tst_cardgeometry.moc"
