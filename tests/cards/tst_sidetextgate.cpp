// The gate into a side's stored text, where a text past the bound loses pictures: each picture is
// its own group's, however the groups around it nest, and what is stored holds the bound.
#include "cards/sidetext.h"
#include "platform/richtext/rtfpictures.h"

#include <QtTest>

namespace {
// A picture's data of so many characters, each picture's its own digit.
QString digits(qsizetype chars, char digit)
{
    return QString(chars, QLatin1Char(digit));
}
} // namespace

class TstSideTextGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachPictureIsItsOwn_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("keptDigits"); // the digit of each picture stored, in order
        QTest::addColumn<int>("leftOut");
        const qsizetype whole = SideText::MaxChars;
        const qsizetype half = SideText::MaxChars / 2 + 1000;
        const qsizetype small = 1000;
        // The larger goes; the smaller, though inside the group of the larger, stays once.
        QTest::newRow("a picture after a group holding another")
            << QStringLiteral("{\\rtf1 a{{\\pict\\pngblip %1}\\pict\\pngblip %2} b}")
                   .arg(digits(small, '1'), digits(whole, '2'))
            << QStringLiteral("1") << 1;
        QTest::newRow("the larger first")
            << QStringLiteral("{\\rtf1 a{{\\pict\\pngblip %1}\\pict\\pngblip %2} b}")
                   .arg(digits(whole, '1'), digits(small, '2'))
            << QStringLiteral("2") << 1;
        QTest::newRow("two large, one after the other's group")
            << QStringLiteral("{\\rtf1 a{{\\pict\\pngblip %1}\\pict\\pngblip %2} b}")
                   .arg(digits(half, '1'), digits(half, '2'))
            << QStringLiteral("2") << 1;
        QTest::newRow("pictures after words in their groups")
            << QStringLiteral(
                   "{\\rtf1 a{\\b bold\\pict\\pngblip %1}{\\i x\\pict\\jpegblip %2}{\\pict\\pngblip %3} b}")
                   .arg(digits(half, '1'), digits(half, '2'), digits(small, '3'))
            << QStringLiteral("13") << 1;
    }

    void eachPictureIsItsOwn()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, keptDigits);
        QFETCH(int, leftOut);
        QVERIFY(rtf.size() > SideText::MaxChars);
        SideText::Gathered said;
        const SideText::Admitted admitted = SideText::admit(rtf);
        QVERIFY2(admitted.rtf.size() <= SideText::MaxChars, qPrintable(QString::number(admitted.rtf.size())));
        QVERIFY(!admitted.textLeftOut);
        QCOMPARE(admitted.picturesLeftOut, leftOut);
        QString kept;
        for (const RtfPictures::Picture &p : RtfPictures::find(QStringView(admitted.rtf))) {
            const QStringView group = QStringView(admitted.rtf).sliced(p.begin, p.end - p.begin);
            kept += group.back() == QLatin1Char('}') ? group.at(group.size() - 2) : group.back();
        }
        QCOMPARE(kept, keptDigits);
        // The words and the groups around the pictures are as they were.
        QVERIFY(admitted.rtf.startsWith(QLatin1String("{\\rtf1 a{")));
        QVERIFY(admitted.rtf.endsWith(QLatin1String("} b}")));
        QCOMPARE(admitted.rtf.count(QLatin1Char('{')), admitted.rtf.count(QLatin1Char('}')));
    }
};

QTEST_MAIN(TstSideTextGate)
#include "tst_sidetextgate.moc"
