// The format bar of a card view's edit mode: its font lists, how it shows a selection's format,
// and how its groups flow into rows.
#include "cardview/cardbutton.h"
#include "cardview/cardformatbar.h"
#include "core/appstate.h"
#include "platform/richtext/richtextbox.h"
#include "support/comboboxtext.h"

#include <QComboBox>
#include <QtTest>

class TstCardFormatBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        appState().FontList = QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")};
    }

    // The lists are filled once, with nothing shown until a format is mirrored.
    void fontLists()
    {
        QWidget view;
        CardFormatBar bar(&view);
        QVERIFY(!bar.fontListsFilled());
        bar.fillFontLists();
        bar.fillFontLists();
        QCOMPARE(bar.CmbFontSize->count(), 25);
        QCOMPARE(bar.CmbFontSize->itemText(0), QStringLiteral("6"));
        QCOMPARE(bar.CmbFontSize->itemText(24), QStringLiteral("72"));
        QCOMPARE(bar.CmbFont->count(), 2);
        QCOMPARE(bar.CmbFontSize->currentIndex(), -1);
        QCOMPARE(bar.CmbFont->currentIndex(), -1);
    }

    // Every font name shows whole in the font box once chosen, in either direction, as the
    // spreadsheet and Font Setting windows show them.
    void fontNamesWhole_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void fontNamesWhole()
    {
        QFETCH(Qt::LayoutDirection, direction);
        appState().FontList =
            QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Condensed"),
                        QStringLiteral("D050000L [URW ]"), QStringLiteral("Serif")};
        QWidget view;
        view.setLayoutDirection(direction);
        CardFormatBar bar(&view);
        bar.fillFontLists();
        for (const QString &name : appState().FontList)
            QVERIFY2(boxShowsWhole(bar.CmbFont, name), qPrintable(name));
        QCOMPARE(entryCutInList(bar.CmbFont), QString());
        // The bar's groups still flow into rows, none over another.
        bar.flow(bar.width());
        QVERIFY(!bar.CmbFont->geometry().intersects(bar.CmbFontSize->geometry()));
    }

    // The selection's format: a style or alignment that varies shows "off"; a size or font that
    // varies, or one the lists lack, leaves the list as it was.
    void mirror_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("styles"); // left, centre, right, bold, italic, underline
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("font");
        const int on = CardButton::OnStyle, off = CardButton::OffStyle;
        // "bold plain" centred in serif 14, "slanted" right-aligned in italics, 10 points, and
        // "odd" in 13.5 points (no entry of the list), underlined.
        QTest::newRow("bold word") << 0 << 4 << QList<int>{off, on, off, on, off, off} << "14"
                                   << "DejaVu Serif";
        QTest::newRow("mixed bold") << 0 << 10 << QList<int>{off, on, off, off, off, off} << "14"
                                    << "DejaVu Serif";
        QTest::newRow("italic paragraph") << 12 << 7 << QList<int>{off, off, on, off, on, off} << "10"
                                          << "DejaVu Sans";
        QTest::newRow("mixed alignment and size")
            << 2 << 14 << QList<int>{off, off, off, off, off, off} << "7"
            << "DejaVu Sans";
        QTest::newRow("size the list lacks") << 21 << 3 << QList<int>{off, off, on, off, off, on} << "7"
                                             << "DejaVu Sans";
    }

    void mirror()
    {
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QList<int>, styles);
        QFETCH(QString, size);
        QFETCH(QString, font);
        QWidget view;
        CardFormatBar bar(&view);
        bar.fillFontLists();
        // What a previous selection left in the lists.
        bar.CmbFontSize->setCurrentIndex(bar.CmbFontSize->findText(QStringLiteral("7")));
        bar.CmbFont->setCurrentIndex(0);
        RichTextBox box(&view);
        box.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}"
                                      "\\qc\\f1\\fs28 {\\b bold} plain\\par\\pard\\qr\\f0\\fs20 {\\i slanted}"
                                      "\\par\\fs27\\ul odd\\par}"));
        box.setSelStart(from);
        box.setSelLength(length);
        bar.mirror(box);
        QCOMPARE(
            (QList<int>{bar.CmdFontLeft->Style(), bar.CmdFontCenter->Style(), bar.CmdFontRight->Style(),
                        bar.CmdFontBold->Style(), bar.CmdFontItalic->Style(), bar.CmdFontUnderline->Style()}),
            styles);
        QCOMPARE(bar.CmbFontSize->currentText(), size);
        QCOMPARE(bar.CmbFont->currentText(), font);
    }

    // The groups flow into as many rows as the width needs, each whole, none over another; the
    // swatch stays under the colour button's letter.
    void flow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("wide: one row") << 600 << 1;
        QTest::newRow("default card width") << 260 << 2;
        QTest::newRow("narrow") << 120 << 5;
        QTest::newRow("narrower than a group") << 40 << 8;
    }

    void flow()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        QWidget view;
        CardFormatBar bar(&view);
        const int height = bar.flow(width);
        QCOMPARE(height, 2 + rows * (CardFormatBar::Side + 4));
        QList<QRect> places;
        for (QWidget *w : bar.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w == bar.PicFontColor || w->parentWidget() != &bar)
                continue;
            const QRect r = w->geometry();
            QVERIFY2(r.bottom() < height, qPrintable(w->objectName()));
            if (width >= 96) // only a list wider than the bar sticks out
                QVERIFY2(r.right() < width, qPrintable(w->objectName()));
            for (const QRect &other : std::as_const(places))
                QVERIFY2(!r.intersects(other), qPrintable(w->objectName()));
            places << r;
        }
        QCOMPARE(bar.PicFontColor->pos(), bar.CmdColor->pos() + QPoint(3, CardFormatBar::Side - 4));
    }

    // Right to left the bar is the left-to-right one mirrored, the font and size lists with the
    // buttons: the font list stands at the right edge.
    void flowMirroredRightToLeft_data() { flow_data(); }
    void flowMirroredRightToLeft()
    {
        QFETCH(int, width);
        QWidget ltrView;
        QWidget rtlView;
        rtlView.setLayoutDirection(Qt::RightToLeft);
        CardFormatBar ltr(&ltrView);
        CardFormatBar rtl(&rtlView);
        ltr.resize(width, 100);
        rtl.resize(width, 100);
        QCOMPARE(rtl.flow(width), ltr.flow(width));
        const auto children = [](CardFormatBar &bar) {
            return bar.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        };
        const QList<QWidget *> left = children(ltr);
        const QList<QWidget *> right = children(rtl);
        QCOMPARE(left.size(), right.size());
        for (qsizetype i = 0; i < left.size(); ++i) {
            const QRect r = left.at(i)->geometry();
            const QRect mirrored(width - r.x() - r.width(), r.y(), r.width(), r.height());
            if (left.at(i) == ltr.PicFontColor)
                continue; // it follows its button
            QCOMPARE(right.at(i)->geometry(), mirrored);
        }
        QCOMPARE(rtl.CmbFont->geometry().right(), width - 1);
        QCOMPARE(rtl.PicFontColor->pos(), rtl.CmdColor->pos() + QPoint(3, CardFormatBar::Side - 4));
    }

    void swatch()
    {
        QWidget view;
        CardFormatBar bar(&view);
        bar.setSwatch(QColor(Qt::red));
        QCOMPARE(bar.swatch(), QColor(Qt::red));
        QCOMPARE(bar.PicFontColor->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(bar.CmdColor->palette().color(QPalette::ButtonText), QColor(Qt::red));
    }
};

QTEST_MAIN(TstCardFormatBar)
#include "tst_cardformatbar.moc"
