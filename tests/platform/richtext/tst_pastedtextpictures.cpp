// Rich text and HTML pasted into a card side: within what the side has left of its bound, each
// picture in them checked, drawn or made to fit, and what cannot come along said.
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/support_richtext.h"
#include "platform/richtext/textpicture.h"
#include "support/metafiles.h"
#include "support/picturertf.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

namespace {

QByteArray pictGroup(const char *kind, const QByteArray &bytes)
{
    return QByteArray("{\\pict\\") + kind + ' ' + bytes.toHex() + '}';
}

QByteArray rtfWith(const QByteArray &body)
{
    return "{\\rtf1\\ansi before " + body + " after}";
}

// A bitmap as RTF stores one: a BMP without its file header.
QByteArray dib()
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bmp.mid(14);
}

// What a paste said, as "kind unreadable noRoom linked".
QString saidOf(const PastedData::Refusal &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(int(r.kind)).arg(r.unreadable).arg(r.noRoom).arg(r.linked);
}

QString leftOut(int unreadable, int noRoom, int linked)
{
    PastedData::Refusal r;
    r.kind = PastedData::Refusal::PicturesLeftOut;
    r.unreadable = unreadable;
    r.noRoom = noRoom;
    r.linked = linked;
    return saidOf(r);
}

} // namespace

class TestPastedTextPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesComeAlongOrAreSaid_data();
    void picturesComeAlongOrAreSaid();
    void pictureKeepsItsOwnBytes();
};

void TestPastedTextPictures::picturesComeAlongOrAreSaid_data()
{
    QTest::addColumn<int>("held");          // characters of text the side holds
    QTest::addColumn<QByteArray>("format"); // of the paste
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept"); // pictures in the side afterwards; -1: the side as it was
    QTest::addColumn<QString>("said");

    const QByteArray png = noisePicture(QSize(300, 300), "PNG");
    QVERIFY(png.size() > TextPicture::MaxUncheckedBytes);
    const int none = 0;
    QTest::newRow("RTF with a PNG") << none << QByteArray("text/rtf") << rtfWith(pictGroup("pngblip", png))
                                    << 1 << QString();
    QTest::newRow("RTF with a PNG cut in half")
        << none << QByteArray("text/rtf") << rtfWith(pictGroup("pngblip", png.left(png.size() / 2))) << 0
        << leftOut(1, 0, 0);
    // The second paste of the same PNG: made smaller to fit what the first left.
    QTest::newRow("RTF with a PNG into a side nearly full")
        << int(PasteLimits::MaxTextBytes - 400'000) << QByteArray("text/rtf")
        << rtfWith(pictGroup("pngblip", png)) << 1 << QString();
    QTest::newRow("RTF with a picture into a full side")
        << int(PasteLimits::MaxTextBytes - 600) << QByteArray("text/rtf")
        << rtfWith(pictGroup("pngblip", flatPicture(QSize(64, 64), Qt::red))) << 0 << leftOut(0, 1, 0);
    using namespace Metafiles;
    QTest::newRow("RTF with an EMF alone")
        << none << QByteArray("text/rtf")
        << rtfWith(pictGroup("emfblip", emf(QRect(0, 0, 40, 30), emfColours(40, 30)))) << 1 << QString();
    QTest::newRow("RTF with a WMF alone")
        << none << QByteArray("text/rtf") << rtfWith(pictGroup("wmetafile8", standardWmf(wmfColours(40, 30))))
        << 1 << QString();
    QTest::newRow("RTF with a bitmap alone")
        << none << QByteArray("text/rtf") << rtfWith(pictGroup("dibitmap0", dib())) << 1 << QString();
    QTest::newRow("RTF with a picture of a kind not read")
        << none << QByteArray("text/rtf") << rtfWith(pictGroup("macpict", png)) << 0 << leftOut(1, 0, 0);
    // The words after it, as deep, are no part of it.
    QTest::newRow("RTF with a picture inside 20,000 groups")
        << none << QByteArray("text/rtf")
        << "{\\rtf1\\ansi before " + QByteArray(20000, '{') + pictGroup("pngblip", png) + " after" +
               QByteArray(20000, '}') + '}'
        << 1 << QString();
    // The stand-in for older readers is no second picture.
    QTest::newRow("RTF with a picture and its stand-in")
        << none << QByteArray("text/rtf")
        << rtfWith("{\\*\\shppict" + pictGroup("pngblip", png) + "}{\\nonshppict" +
                   pictGroup("wmetafile8", standardWmf(wmfColours(40, 30))) + "}")
        << 1 << QString();
    QTest::newRow("HTML with a picture inside")
        << none << QByteArray("text/html")
        << "<p>before <img width=\"30\" height=\"30\" src=\"data:image/png;base64," + png.toBase64() +
               "\"> after</p>"
        << 1 << QString();
    QTest::newRow("HTML with a BMP inside")
        << none << QByteArray("text/html")
        << "<p>before <img src=\"data:image/bmp;base64," +
               flatPicture(QSize(20, 20), Qt::blue, "BMP").toBase64() + "\"> after</p>"
        << 1 << QString();
    // A page's picture loaded later has no address of its own; its sizes may be anything.
    QTest::newRow("HTML with a picture without an address")
        << none << QByteArray("text/html")
        << QByteArray("<p>before <img data-src=\"a.png\" width=\"2147483647\" height=\"9\"> after</p>") << 0
        << QString();
    QTest::newRow("HTML with a picture linked")
        << none << QByteArray("text/html")
        << QByteArray("<p>before <img src=\"https://example.org/a.png\"> after</p>") << 0 << leftOut(0, 0, 1);
    PastedData::Refusal noRoom;
    noRoom.kind = PastedData::Refusal::TextNoRoom;
    QTest::newRow("RTF past what the side has left")
        << int(PasteLimits::MaxTextBytes - 500) << QByteArray("text/rtf") << rtfWith(QByteArray(2000, 'w'))
        << -1 << saidOf(noRoom);
    QTest::newRow("text past what the side has left")
        << int(PasteLimits::MaxTextBytes - 500) << QByteArray("text/plain") << QByteArray(2000, 'w') << -1
        << saidOf(noRoom);
    // Each letter takes several characters in the rich text.
    QTest::newRow("Persian text past what the side has left")
        << int(PasteLimits::MaxTextBytes - 20'000) << QByteArray("text/plain")
        << QString(4000, QChar(0x0641)).toUtf8() << -1 << saidOf(noRoom);
}

void TestPastedTextPictures::picturesComeAlongOrAreSaid()
{
    QFETCH(int, held);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    QFETCH(QString, said);
    QStringList refused;
    PastedData::setRefusalTeller([&](const PastedData::Refusal &r) { refused << saidOf(r); });
    const auto restore = qScopeGuard([] { PastedData::setRefusalTeller({}); });
    RichTextBox box;
    fillSide(box, held);
    const QString before = box.TextRTF();
    QMimeData data;
    data.setData(QString::fromLatin1(format), bytes);

    QCOMPARE(box.pasteWithin(&data), kept >= 0);
    QCOMPARE(refused, said.isEmpty() ? QStringList() : QStringList{said});
    const QString written = box.TextRTF();
    QVERIFY2(written.size() <= PasteLimits::MaxTextBytes, qPrintable(QString::number(written.size())));
    if (kept < 0) {
        QCOMPARE(written, before);
        // Nor can a redo put it back.
        QVERIFY(!box.document()->isRedoAvailable());
        return;
    }
    QVERIFY(box.Text().contains(QLatin1String("after")));
    const QStringList pictures = pictureNames(box.document());
    QCOMPARE(pictures.size(), kept);
    // What is kept is a picture that can be shown, stored as its text writes it.
    for (const QString &name : pictures) {
        const QByteArray stored = TextPicture::stored(box.document(), name);
        QVERIFY(!QImage::fromData(stored).isNull());
        QVERIFY(carriesPicture(written, stored));
    }
}

// A photo put in with the bytes it was read from is stored as those bytes, a JPEG, not as a PNG
// of its pixels several times larger.
void TestPastedTextPictures::pictureKeepsItsOwnBytes()
{
    const QByteArray jpeg = noisePicture(QSize(200, 150), "JPEG", 80);
    const QImage picture = QImage::fromData(jpeg);
    RichTextBox box;
    QVERIFY(box.insertPicture(picture, jpeg));
    QCOMPARE(TextPicture::stored(box.document(), firstPicture(box.document())), jpeg);
}

QTEST_MAIN(TestPastedTextPictures)
#include "tst_pastedtextpictures.moc"
