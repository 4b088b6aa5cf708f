#include "platform/picturesource.h"
#include "platform/refusedpictures.h"
#include "platform/richtextbox.h"
#include "platform/rtfreader.h"
#include "platform/textpicture.h"
#include "platform/textpicturecopies.h"
#include "support/paintedtext.h"
#include "support/picturertf.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

// The name of the first picture of the document; empty when it has none.
QString firstPicture(const QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat().name();
        }
    }
    return QString();
}

// Counts the paintings of a widget from its start.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

void showBox(RichTextBox &box)
{
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
}

const char *const Drawing = "Drawing";
const char *const NotShown = "cannot";

} // namespace

// A picture in a card's text that takes long to decode is decoded aside: the text box, and the
// window, go on while it is, its place showing that it is being drawn at the size it takes, and the
// copy made for it replaces that when done. The side's text written meanwhile holds the picture as
// it was pasted.
class TestTextPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void largePictureDrawnAside_data();
    void largePictureDrawnAside();
    void movedOnMeanwhile_data();
    void movedOnMeanwhile();
    void cannotBeShown_data();
    void cannotBeShown();
    void storedAsPasted_data();
    void storedAsPasted();
};

void TestTextPicture::largePictureDrawnAside_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("blip");
    QTest::newRow("PNG") << QByteArray("PNG") << QStringLiteral("\\pngblip\\picw2400\\pich1800");
    QTest::newRow("JPEG") << QByteArray("JPEG") << QStringLiteral("\\jpegblip\\picw2400\\pich1800");
}

void TestTextPicture::largePictureDrawnAside()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, blip);
    CopyGate gate;
    const QByteArray bytes = flatPicture(QSize(2400, 1800), QColor(30, 140, 60), format.constData());
    RichTextBox box;
    showBox(box);
    QMimeData data;
    data.setData(QStringLiteral("image/") + QString::fromLatin1(format.toLower()), bytes);
    QVERIFY(box.pasteWithin(&data));
    const QString name = firstPicture(box.document());
    QVERIFY(!name.isEmpty());

    // Painted first, it is being drawn in its place; the worker that makes its copy has started.
    QVERIFY(runHolding(paintedRuns(*box.viewport()), QLatin1String(Drawing)));
    QVERIFY(paintedPictures(*box.viewport()).isEmpty());
    QVERIFY(gate.entered());
    QCOMPARE(TextPicture::state(box.document(), name), TextPicture::State::Drawing);
    // The text written meanwhile holds the picture as it came.
    const QString written = box.TextRTF();
    QVERIFY(written.contains(blip));
    QVERIFY(carriesPicture(written, bytes));
    // Typing goes on beside it.
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral("xy"));
    QVERIFY(box.Text().endsWith(QLatin1String("xy")));

    const PaintCounter paints(box.viewport());
    gate.open();
    QTRY_VERIFY(!TextPicture::copy(box.document(), name).isNull());
    QCOMPARE(TextPicture::state(box.document(), name), TextPicture::State::Shown);
    QTRY_VERIFY(paints.count > 0); // the box paints again when the copy comes
    const QList<PaintedPicture> shown = paintedPictures(*box.viewport());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).pixels, QSize(2400, 1800));
    QCOMPARE(shown.at(0).place.size(), QSizeF(2400, 1800));
    QVERIFY(!runHolding(paintedRuns(*box.viewport()), QLatin1String(Drawing)));
}

// The box that asked shows another text by the time the copy is done (the next card), or is gone:
// the copy touches neither, and is kept for the next time the picture is shown.
void TestTextPicture::movedOnMeanwhile_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("another text") << false;
    QTest::newRow("box closed") << true;
}

void TestTextPicture::movedOnMeanwhile()
{
    QFETCH(bool, closed);
    CopyGate gate;
    const QByteArray bytes =
        flatPicture(QSize(2400, 1800), closed ? QColor(200, 20, 20) : QColor(20, 20, 200));
    const QString rtf = pictureRtf(bytes, QSize(2400, 1800), QSize(240, 180));
    auto box = std::make_unique<RichTextBox>();
    showBox(*box);
    box->setTextRTF(rtf);
    QVERIFY(runHolding(paintedRuns(*box->viewport()), QLatin1String(Drawing)));
    QVERIFY(gate.entered());
    if (closed)
        box.reset();
    else
        box->setTextRTF(QStringLiteral("{\\rtf1 the next card\\par}"));
    gate.open();
    QTRY_COMPARE(TextPictureCopies::look(bytes, QSize(240, 180), {}).state, TextPictureCopies::State::Made);
    if (!closed) {
        QCOMPARE(box->Text(), QStringLiteral("the next card"));
        QVERIFY(firstPicture(box->document()).isEmpty());
    }

    RichTextBox again;
    again.resize(400, 300);
    again.setTextRTF(rtf);
    const QList<PaintedPicture> shown = paintedPictures(*again.viewport());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).pixels, QSize(240, 180));
    QCOMPARE(gate.passes(), 0);
}

// A picture that cannot be decoded stays in the text as it came and says so in its place, at once
// or once a worker has found out; it is not decoded again at its next showing.
void TestTextPicture::cannotBeShown_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small, found out at once") << QSize(120, 90);
    QTest::newRow("large, found out aside") << QSize(2400, 1800);
}

void TestTextPicture::cannotBeShown()
{
    QFETCH(QSize, size);
    CopyGate gate;
    gate.open();
    const QByteArray whole = flatPicture(size, QColor(size.width() % 256, 90, 10));
    const QByteArray broken = whole.left(whole.size() * 2 / 3);
    const QString rtf = pictureRtf(broken, size, QSize(360, 200));
    RichTextBox box;
    showBox(box);
    box.setTextRTF(rtf);
    paintedRuns(*box.viewport());
    const QString name = firstPicture(box.document());
    QTRY_COMPARE(TextPicture::state(box.document(), name), TextPicture::State::Refused);
    QVERIFY(runHolding(paintedRuns(*box.viewport()), QLatin1String(NotShown)));
    QVERIFY(paintedPictures(*box.viewport()).isEmpty());
    QVERIFY(carriesPicture(box.TextRTF(), broken));
    QVERIFY(RefusedPictures::contains(PictureSource::ofBytes(broken)));

    const int passes = gate.passes();
    box.setTextRTF(rtf);
    QVERIFY(runHolding(paintedRuns(*box.viewport()), QLatin1String(NotShown)));
    QCOMPARE(gate.passes(), passes);
}

// What a paste stores is the picture as it came, a PNG or a JPEG, also one larger than a card
// shows, as long as it fits in a side's rich text; another kind is stored as a PNG, and so is a
// picture past that bound when the PNG is smaller.
void TestTextPicture::storedAsPasted_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asItCame");
    QTest::addColumn<QString>("blip");
    const QColor colour(120, 60, 200);
    QTest::newRow("PNG larger than a card shows")
        << QByteArray("PNG") << flatPicture(QSize(4200, 4100), colour) << true
        << QStringLiteral("\\pngblip\\picw4200\\pich4100");
    QTest::newRow("JPEG") << QByteArray("JPEG") << flatPicture(QSize(300, 200), colour, "JPEG") << true
                          << QStringLiteral("\\jpegblip\\picw300\\pich200");
    QTest::newRow("BMP, as a PNG") << QByteArray("BMP") << flatPicture(QSize(300, 200), colour, "BMP")
                                   << false << QStringLiteral("\\pngblip\\picw300\\pich200");

    // Past the bound: a PNG stored uncompressed, and a JPEG of noise, which as a PNG is larger.
    QImage flat(1024, 1024, QImage::Format_RGB32);
    flat.fill(colour);
    QByteArray loose;
    QBuffer looseBuffer(&loose);
    QImageWriter writer(&looseBuffer, "PNG");
    writer.setCompression(0);
    QVERIFY(writer.write(flat));
    QVERIFY(loose.size() > TextPicture::MaxStoredBytes);
    QTest::newRow("PNG past the bound, smaller as a PNG")
        << QByteArray("PNG") << loose << false << QStringLiteral("\\pngblip\\picw1024\\pich1024");
    QImage noise(1400, 1400, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
    QByteArray jpeg;
    QBuffer jpegBuffer(&jpeg);
    QVERIFY(noise.save(&jpegBuffer, "JPEG", 100));
    QVERIFY(jpeg.size() > TextPicture::MaxStoredBytes);
    QTest::newRow("JPEG past the bound, larger as a PNG")
        << QByteArray("JPEG") << jpeg << true << QStringLiteral("\\jpegblip\\picw1400\\pich1400");
}

void TestTextPicture::storedAsPasted()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asItCame);
    QFETCH(QString, blip);
    RichTextBox box;
    QMimeData data;
    data.setData(QStringLiteral("image/") + QString::fromLatin1(format.toLower()), bytes);
    QVERIFY(box.pasteWithin(&data));
    const QByteArray stored = TextPicture::stored(box.document(), firstPicture(box.document()));
    if (asItCame) {
        QCOMPARE(stored, bytes);
    } else {
        QVERIFY(stored.startsWith("\x89PNG"));
        QVERIFY(stored.size() <= TextPicture::MaxStoredBytes);
        QCOMPARE(QImage::fromData(stored).convertToFormat(QImage::Format_RGB32),
                 QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
    }
    const QString written = box.TextRTF();
    QVERIFY(written.contains(blip));
    QVERIFY(carriesPicture(written, stored));

    QTextDocument back;
    RtfReader::read(QStringView(written), &back);
    QCOMPARE(TextPicture::stored(&back, firstPicture(&back)), stored);
}

QTEST_MAIN(TestTextPicture)
#include "tst_textpicture.moc"
