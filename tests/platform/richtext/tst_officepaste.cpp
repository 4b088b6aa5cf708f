// Words and photos copied from word processors, browsers and presentation programs, pasted into a
// card side: the words come with the photos made to fit, however large the form they came in;
// only words that alone pass the side's bound are refused.
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfpictures.h"
#include "platform/richtext/support_richtext.h"
#include "platform/richtext/textpicture.h"
#include "support/officecopies.h"
#include "support/picturertf.h"

#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

using namespace OfficeCopies;

namespace {

QList<Photo> photos(int count, QSize size)
{
    QList<Photo> list;
    const Photo one = jpegPhoto(size);
    for (int i = 0; i < count; ++i)
        list << one;
    return list;
}

QStringList words(const QString &mark, int count = 3)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1 paragraph %2").arg(mark).arg(i);
    return list;
}

struct Offer
{
    QByteArray format;
    QByteArray bytes;
};
using Offers = QList<Offer>;

} // namespace

class TestOfficePaste : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordsAndPicturesArrive_data();
    void wordsAndPicturesArrive();
    void photoOfTwelveMegapixelsStreamed();
    void manyPhotosShareTheRoomEvenly();
    void picturesPastTheirCountLeftOut();
    void pictureAfterAGroupHoldingAnother();
};

void TestOfficePaste::wordsAndPicturesArrive_data()
{
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<int>("pictures"); // pictures in the side afterwards; -1: refused, as it was
    QTest::addColumn<int>("refusal");  // the kind said; -1: none

    const int none = -1;
    const auto office = [](const QList<Photo> &list) {
        return wordProcessorRtf(words(QStringLiteral("before")), list, words(QStringLiteral("after")));
    };
    // Each past what the side's text may take before its pictures are made smaller.
    const QByteArray small = office(photos(1, QSize(640, 480)));
    const QByteArray large =
        office({{encoded(photo(QSize(1600, 1200)), "PNG"), QSize(1600, 1200), "pngblip"}});
    const QByteArray ten = office(photos(10, QSize(1024, 768)));
    QVERIFY(small.size() > PasteLimits::MaxTextBytes / 4);
    QVERIFY(large.size() > PasteLimits::MaxTextBytes);
    QVERIFY(ten.size() > 4 * PasteLimits::MaxTextBytes);
    QTest::newRow("word processor, a photo of 640x480") << Offers{{"text/rtf", small}} << 1 << none;
    QTest::newRow("word processor, a PNG of 1600x1200") << Offers{{"text/rtf", large}} << 1 << none;
    QTest::newRow("word processor, ten photos, HTML beside")
        << Offers{{"text/rtf", ten},
                  {"text/html", browserHtml(words(QStringLiteral("before")), photos(10, QSize(1024, 768)))}}
        << 10 << none;

    const QByteArray html = browserHtml(words(QStringLiteral("before")) + words(QStringLiteral("after")),
                                        photos(10, QSize(1600, 1200)));
    QVERIFY(html.size() > PasteLimits::MaxTextBytes);
    QTest::newRow("browser, ten photos inline") << Offers{{"text/html", html}} << 10 << none;

    const QList<Photo> slide{{encoded(photo(QSize(1280, 720)), "PNG"), QSize(1280, 720), "pngblip"},
                             jpegPhoto(QSize(2000, 1500))};
    const QStringList slideWords = words(QStringLiteral("before")) + words(QStringLiteral("after"));
    QTest::newRow("presentation program, its RTF and HTML")
        << Offers{{"text/rtf", presentationRtf(slideWords, slide)},
                  {"text/html", browserHtml(slideWords, slide)}}
        << 2 << none;

    // Its words alone pass the side's bound: nothing comes, and that is said.
    QStringList many;
    for (int i = 0; i < 120'000; ++i)
        many << QStringLiteral("a paragraph of words that goes on %1").arg(i);
    QTest::newRow("word processor, words past the bound with a photo")
        << Offers{{"text/rtf",
                   wordProcessorRtf(many, photos(1, QSize(640, 480)), words(QStringLiteral("after")))}}
        << -1 << int(PastedData::Refusal::TextNoRoom);
}

void TestOfficePaste::wordsAndPicturesArrive()
{
    QFETCH(Offers, offers);
    QFETCH(int, pictures);
    QFETCH(int, refusal);
    QList<int> refused;
    PastedData::setRefusalTeller([&](const PastedData::Refusal &r) { refused << int(r.kind); });
    const auto restore = qScopeGuard([] { PastedData::setRefusalTeller({}); });
    RichTextBox box;
    box.setText(QStringLiteral("held "));
    box.moveCursor(QTextCursor::End);
    const QString before = box.TextRTF();
    QMimeData data;
    for (const Offer &offer : offers)
        data.setData(QString::fromLatin1(offer.format), offer.bytes);

    QCOMPARE(box.pasteWithin(&data), pictures >= 0);
    QCOMPARE(refused, refusal < 0 ? QList<int>() : QList<int>{refusal});
    const QString written = box.TextRTF();
    QVERIFY2(written.size() <= PasteLimits::MaxTextBytes, qPrintable(QString::number(written.size())));
    if (pictures < 0) {
        QCOMPARE(written, before);
        return;
    }
    const QString text = box.Text();
    QVERIFY(text.startsWith(QLatin1String("held before paragraph 0")));
    QVERIFY(text.contains(QLatin1String("after paragraph 2")));
    const QStringList names = pictureNames(box.document());
    QCOMPARE(names.size(), pictures);
    for (const QString &name : names) {
        const QImage shown = QImage::fromData(TextPicture::stored(box.document(), name));
        QVERIFY(!shown.isNull());
        // A photo, not the bitmap beside it for older readers.
        QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2).blue() > 60);
    }
}

// A word processor's paragraph with a photo of 4000x3000: some 80 MB of RTF, most of it the
// bitmap beside the photo for older readers, settled as it comes, piece by piece.
void TestOfficePaste::photoOfTwelveMegapixelsStreamed()
{
    const Photo big = jpegPhoto(QSize(4000, 3000));
    RtfPictures::Settling settling(PasteLimits::MaxTextBytes);
    qint64 given = 0;
    wordProcessorRtf(words(QStringLiteral("before")), {big}, words(QStringLiteral("after")),
                     [&](QByteArrayView piece) {
                         given += piece.size();
                         QVERIFY(settling.add(piece));
                     });
    QVERIFY2(given > 70 * PasteLimits::MiB, qPrintable(QString::number(given)));
    const RtfPictures::Settled settled = settling.finish();
    QVERIFY(!settled.textTooLarge);
    QCOMPARE(settled.unreadable, 0);
    QCOMPARE(settled.noRoom, 0);
    QVERIFY2(settled.rtf.size() <= PasteLimits::MaxTextBytes,
             qPrintable(QString::number(settled.rtf.size())));
    QVERIFY(!settled.rtf.contains("dibitmap"));

    RichTextBox box;
    box.setTextRTF(QString::fromLatin1(settled.rtf));
    QVERIFY(box.Text().startsWith(QLatin1String("before paragraph 0")));
    QVERIFY(box.Text().contains(QLatin1String("after paragraph 2")));
    QCOMPARE(pictureNames(box.document()).size(), 1);
    const QImage kept = QImage::fromData(TextPicture::stored(box.document(), firstPicture(box.document())));
    QVERIFY(!kept.isNull());
    QCOMPARE(qRound(kept.width() * 3.0 / kept.height()), 4);
}

// Many photos, more than the room holds several times over: each time the pictures held pass it,
// they are made smaller to equal shares of the room, and a second time as well, so that each
// keeps a share of the room, not a share of one picture's share.
void TestOfficePaste::manyPhotosShareTheRoomEvenly()
{
    const Photo one = jpegPhoto(QSize(320, 240), 95);
    constexpr int Count = 300;
    const qint64 room = 10 * TextPicture::writtenSize(one.bytes.size());
    QByteArray group = QByteArrayLiteral("{\\pict\\jpegblip\\picw320\\pich240 ") + one.bytes.toHex() + "}";
    RtfPictures::Settling settling(room);
    QVERIFY(settling.add("{\\rtf1\\ansi "));
    for (int i = 0; i < Count; ++i)
        QVERIFY(settling.add(group));
    QVERIFY(settling.add("}"));
    const RtfPictures::Settled settled = settling.finish();
    QCOMPARE(settled.unreadable, 0);
    QCOMPARE(settled.noRoom, 0);
    QVERIFY2(settled.rtf.size() <= room, qPrintable(QString::number(settled.rtf.size())));
    // Together they take most of the room: a second share of one share would leave crumbs.
    QVERIFY2(settled.rtf.size() > room / 2, qPrintable(QString::number(settled.rtf.size())));
    QCOMPARE(RtfPictures::find(QByteArrayView(settled.rtf)).size(), Count);
}

// A paste of more pictures than one paste reads: those past the count are left out and counted,
// never decoded; the text around them stays.
void TestOfficePaste::picturesPastTheirCountLeftOut()
{
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    const QByteArray group = QByteArrayLiteral("{\\pict\\pngblip ") + encoded(dot, "PNG", -1).toHex() + "}";
    RtfPictures::Settling settling(PasteLimits::MaxTextBytes);
    QVERIFY(settling.add("{\\rtf1\\ansi first "));
    for (int i = 0; i < PasteLimits::MaxPictures + 5; ++i)
        QVERIFY(settling.add(group));
    QVERIFY(settling.add(" last}"));
    const RtfPictures::Settled settled = settling.finish();
    QCOMPARE(settled.unreadable, 0);
    QCOMPARE(settled.noRoom, 5);
    QCOMPARE(RtfPictures::find(QByteArrayView(settled.rtf)).size(), PasteLimits::MaxPictures);
    QVERIFY(settled.rtf.contains("last"));
}

// A picture whose group follows another's inside the same group is a picture of its own: each
// comes once, and together they hold the side's bound.
void TestOfficePaste::pictureAfterAGroupHoldingAnother()
{
    const QByteArray red = flatPicture(QSize(40, 30), Qt::red);
    const QByteArray blue = flatPicture(QSize(20, 10), Qt::blue);
    const QByteArray rtf =
        "{\\rtf1\\ansi a{{\\pict\\pngblip " + red.toHex() + "}\\pict\\pngblip " + blue.toHex() + "} b}";
    const QList<RtfPictures::Picture> found = RtfPictures::find(QByteArrayView(rtf), true);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).bytes, red);
    QCOMPARE(found.at(1).bytes, blue);
    QVERIFY(found.at(1).begin >= found.at(0).end);

    RichTextBox box;
    QMimeData data;
    data.setData(QStringLiteral("text/rtf"), rtf);
    QVERIFY(box.pasteWithin(&data));
    QList<QSize> sizes;
    for (const QString &name : pictureNames(box.document()))
        sizes << QImage::fromData(TextPicture::stored(box.document(), name)).size();
    QCOMPARE(sizes, (QList<QSize>{QSize(40, 30), QSize(20, 10)}));
}

QTEST_MAIN(TestOfficePaste)
#include "tst_officepaste.moc"
