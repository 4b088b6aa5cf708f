#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/pictures/picturesource.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/textpicture.h"
#include "platform/richtext/textpicturecopies.h"
#include "platform/richtext/support_richtext.h"
#include "support/paintedtext.h"
#include "support/picturertf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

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

// The same JPEG made exactly size bytes long (at least 4 more) by comments after its start.
QByteArray paddedJpeg(const QByteArray &jpeg, qsizetype size)
{
    QByteArray padding;
    qsizetype left = size - jpeg.size();
    while (left > 0) {
        // A comment takes 4 bytes and up to 65,533 more.
        qsizetype segment = qMin<qsizetype>(left, 65537);
        if (left - segment > 0 && left - segment < 4)
            segment = left - 4;
        const qsizetype length = segment - 2;
        padding.append("\xFF\xFE", 2);
        padding.append(char(length >> 8)).append(char(length & 0xFF));
        padding.append(QByteArray(length - 2, 'x'));
        left -= segment;
    }
    return jpeg.left(2) + padding + jpeg.mid(2);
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
    void otherKindThanSaid();
    void storedAsPasted_data();
    void storedAsPasted();
    void pastedWithinTheSide_data();
    void pastedWithinTheSide();
    void widePictureAtTheBoxWidth_data();
    void widePictureAtTheBoxWidth();
    void decodedAtOncePerShowing_data();
    void decodedAtOncePerShowing();
    void noteWhereTheUserLooks();
    void noteInTheProgramsDirection();
    void heldCopiesBounded();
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
    // At the box's width, from a copy made for that place.
    const QRectF place = shown.at(0).place;
    QVERIFY(place.right() <= box.viewport()->width());
    QVERIFY(qAbs(place.height() - place.width() * 3 / 4) <= 1.5);
    // (A copy made before the scroll bar narrowed the box serves.)
    QVERIFY(shown.at(0).pixels.width() >= place.width() - 1 && shown.at(0).pixels.width() <= box.width());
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

// A picture whose bytes are of another kind than the text says (GIF bytes in a PNG picture) is
// not decoded, but it stays in the text, and says in its place that it cannot be shown.
void TestTextPicture::otherKindThanSaid()
{
    // A GIF of one red pixel.
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000"
                                               "00ff000000000021f90400000000002c"
                                               "00000000010001000002024401003b");
    QVERIFY(!QImage::fromData(gif).isNull());
    RichTextBox box;
    showBox(box);
    // Shown in a place that holds the words whatever the fonts: a smaller one keeps its box alone.
    box.setTextRTF(pictureRtf(gif, QSize(120, 90), QSize(360, 200)));
    const QString name = firstPicture(box.document());
    QVERIFY(!name.isEmpty());
    QCOMPARE(TextPicture::state(box.document(), name), TextPicture::State::Refused);
    QVERIFY(runHolding(paintedRuns(*box.viewport()), QLatin1String(NotShown)));
    QVERIFY(paintedPictures(*box.viewport()).isEmpty());
    QVERIFY(carriesPicture(box.TextRTF(), gif));
}

// What a paste stores is the picture as it came, a PNG or a JPEG, also one larger than a card
// shows, as long as it fits in a side's rich text; another kind is stored as a PNG, and so is a
// picture past that bound when the PNG fits.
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
    QVERIFY(TextPicture::writtenSize(loose.size()) > PasteLimits::MaxTextBytes);
    QTest::newRow("PNG past the bound, smaller as a PNG")
        << QByteArray("PNG") << loose << false << QStringLiteral("\\pngblip\\picw1024\\pich1024");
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
        QCOMPARE(QImage::fromData(stored).convertToFormat(QImage::Format_RGB32),
                 QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
    }
    const QString written = box.TextRTF();
    QVERIFY(written.size() <= PasteLimits::MaxTextBytes);
    QVERIFY(written.contains(blip));
    QVERIFY(carriesPicture(written, stored));

    QTextDocument back;
    RtfReader::read(QStringView(written), &back);
    QCOMPARE(TextPicture::stored(&back, firstPicture(&back)), stored);
}

// Whatever a paste stores stays within the bound of the side's text, with the text the side holds
// already: a picture whose own bytes, written in the text, would pass it is stored as a JPEG
// that fits, smaller when it must be; one for which nothing fits is refused and said. A picture
// that cannot be decoded is kept only within a small bound, else refused as unreadable.
void TestTextPicture::pastedWithinTheSide_data()
{
    QTest::addColumn<int>("held");          // characters of text the side holds
    QTest::addColumn<QByteArray>("format"); // of the paste
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stored"); // "as it came", "JPEG", or the refusal
    const int none = 0;
    // Under the bound a picture's bytes once had, but not once written as hexadecimal digits.
    const QByteArray jpeg = paddedJpeg(noisePicture(QSize(500, 400), "JPEG", 90), 2'090'000);
    QVERIFY(TextPicture::writtenSize(jpeg.size()) > PasteLimits::MaxTextBytes);
    QTest::newRow("JPEG of 2,090,000 bytes") << none << QByteArray("JPEG") << jpeg << "JPEG";
    const QByteArray photo = noisePicture(QSize(1400, 1400), "JPEG", 100);
    QVERIFY(photo.size() > PasteLimits::MaxTextBytes / 2);
    QTest::newRow("photo past the bound, larger as a PNG") << none << QByteArray("JPEG") << photo << "JPEG";
    const QByteArray png = noisePicture(QSize(300, 300), "PNG");
    QTest::newRow("PNG into a side nearly full")
        << int(PasteLimits::MaxTextBytes - 400'000) << QByteArray("PNG") << png << "JPEG";
    QTest::newRow("PNG into a side with room for it") << 100'000 << QByteArray("PNG") << png << "as it came";
    QTest::newRow("picture into a full side") << int(PasteLimits::MaxTextBytes - 300) << QByteArray("PNG")
                                              << flatPicture(QSize(64, 64), Qt::red) << "no room";
    const QByteArray broken = png.left(png.size() * 2 / 3);
    QVERIFY(broken.size() > TextPicture::MaxUncheckedBytes);
    QTest::newRow("broken PNG") << none << QByteArray("PNG") << broken << "unreadable";
    const QByteArray large = noisePicture(QSize(1200, 1200), "PNG");
    QTest::newRow("broken PNG past the bound")
        << none << QByteArray("PNG") << large.left(large.size() * 2 / 3) << "unreadable";
    const QByteArray small = noisePicture(QSize(60, 60), "PNG");
    QTest::newRow("small broken PNG")
        << none << QByteArray("PNG") << small.left(small.size() / 2) << "as it came";
}

void TestTextPicture::pastedWithinTheSide()
{
    QFETCH(int, held);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stored);
    QList<PastedData::Refusal> refused;
    PastedData::setRefusalTeller([&](const PastedData::Refusal &r) { refused << r; });
    const auto restore = qScopeGuard([] { PastedData::setRefusalTeller({}); });
    RichTextBox box;
    fillSide(box, held);
    const QString before = box.TextRTF();
    QMimeData data;
    data.setData(QStringLiteral("image/") + QString::fromLatin1(format.toLower()), bytes);
    const bool refusal = stored == QLatin1String("no room") || stored == QLatin1String("unreadable");
    QCOMPARE(box.pasteWithin(&data), !refusal);
    const QString written = box.TextRTF();
    QVERIFY2(written.size() <= PasteLimits::MaxTextBytes, qPrintable(QString::number(written.size())));
    if (refusal) {
        QCOMPARE(written, before);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(int(refused.first().kind),
                 int(stored == QLatin1String("no room") ? PastedData::Refusal::PictureNoRoom
                                                        : PastedData::Refusal::PictureUnreadable));
        return;
    }
    QVERIFY(refused.isEmpty());
    const QString name = firstPicture(box.document());
    const QByteArray kept = TextPicture::stored(box.document(), name);
    if (stored == QLatin1String("as it came")) {
        QCOMPARE(kept, bytes);
    } else {
        QVERIFY(kept.startsWith("\xFF\xD8\xFF"));
        QVERIFY(!QImage::fromData(kept).isNull());
        // Shown at the size the picture came at, whatever size it is stored at.
        const QImage came = QImage::fromData(bytes);
        QTextCursor c(box.document());
        c.setPosition(held > 0 ? box.document()->characterCount() - 2 : 0);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextImageFormat shown = c.charFormat().toImageFormat();
        QCOMPARE(shown.name(), name);
        QCOMPARE(QSizeF(shown.width(), shown.height()), QSizeF(came.size()));
    }
    QVERIFY(carriesPicture(written, kept));
}

// A picture wider than the box is laid out at the box's width, its height in proportion, so that
// the words after it show; the picture is stored as it came.
void TestTextPicture::widePictureAtTheBoxWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("4000 x 3000") << QSize(4000, 3000);
    QTest::newRow("600 x 450") << QSize(600, 450);
}

void TestTextPicture::widePictureAtTheBoxWidth()
{
    QFETCH(QSize, size);
    CopyGate gate;
    gate.open();
    const QByteArray bytes = flatPicture(size, QColor(20, 160, 90));
    RichTextBox box;
    box.resize(400, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setTextRTF(pictureRtf(bytes, size, size));
    const QString name = firstPicture(box.document());
    paintedRuns(*box.viewport());
    QTRY_VERIFY(!TextPicture::copy(box.document(), name).isNull());
    const QList<PaintedPicture> shown = paintedPictures(*box.viewport());
    QCOMPARE(shown.size(), 1);
    const QRectF place = shown.at(0).place;
    QVERIFY2(place.right() <= box.viewport()->width() && place.width() >= box.viewport()->width() - 20,
             qPrintable(QStringLiteral("%1 wide at %2").arg(place.width()).arg(place.left())));
    QVERIFY(qAbs(place.height() - place.width() * size.height() / size.width()) <= 1.5);
    // Painted from a copy made for its place, not at its own size.
    QVERIFY(shown.at(0).pixels.width() <= place.width() + 1);
    // The words after it show below it.
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    box.setTextCursor(end);
    QVERIFY(box.cursorRect().bottom() <= box.viewport()->height());
    QVERIFY(runHolding(paintedRuns(*box.viewport()), QStringLiteral("b")));
    // Stored as it came, at the size it came at.
    QCOMPARE(TextPicture::stored(box.document(), name), bytes);
    QVERIFY(box.TextRTF().contains(
        QStringLiteral("\\picwgoal%1\\pichgoal%2").arg(size.width() * 15).arg(size.height() * 15)));
}

// A side of many cheap pictures decodes at once, on the window's thread, only what one showing
// may: by their pixels, by their number. The others are made aside and come when done.
void TestTextPicture::decodedAtOncePerShowing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("atOnce"); // at most
    QTest::newRow("40 of 640 x 480") << QSize(640, 480) << 40
                                     << int(TextPictureCopies::MaxPixelsPerShowing / (640 * 480));
    QTest::newRow("100 of 16 x 16") << QSize(16, 16) << 100 << TextPictureCopies::MaxPicturesPerShowing;
}

void TestTextPicture::decodedAtOncePerShowing()
{
    QFETCH(QSize, size);
    QFETCH(int, count);
    QFETCH(int, atOnce);
    CopyGate gate;
    QString rtf = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < count; ++i) {
        // Each of its own: none is found among the copies kept.
        const QByteArray png = flatPicture(size, QColor(i, 255 - i, (i * 37 + size.width()) % 256));
        rtf += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal300\\pichgoal225 %3}")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(QString::fromLatin1(png.toHex()));
    }
    rtf += QLatin1Char('}');
    RichTextBox box;
    box.resize(600, 800);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setTextRTF(rtf);
    paintedRuns(*box.viewport());
    QStringList names;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            names << it.fragment().charFormat().toImageFormat().name();
    }
    QCOMPARE(names.size(), count);
    const auto made = [&] {
        return std::count_if(names.cbegin(), names.cend(), [&](const QString &name) {
            return !TextPicture::copy(box.document(), name).isNull();
        });
    };
    QVERIFY2(made() > 0 && made() <= atOnce, qPrintable(QString::number(made())));
    QVERIFY(gate.entered());
    gate.open();
    QTRY_COMPARE(made(), count);
}

// What a picture that cannot be shown says stands where the user looks: in any part of a picture
// far taller than the box that the box shows; a place too small for the words keeps its box alone.
void TestTextPicture::noteWhereTheUserLooks()
{
    const QByteArray tall = flatPicture(QSize(380, 3000), QColor(10, 20, 30));
    RichTextBox box;
    showBox(box);
    box.setTextRTF(
        QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picw380\\pich3000\\picwgoal5700\\pichgoal45000 %1}}")
            .arg(QString::fromLatin1(tall.left(tall.size() / 2).toHex())));
    paintedRuns(*box.viewport());
    QCOMPARE(TextPicture::state(box.document(), firstPicture(box.document())), TextPicture::State::Refused);
    for (const int scrolled : {0, 1000, 1900}) {
        box.verticalScrollBar()->setValue(scrolled);
        const QList<PaintedRun> runs = paintedRuns(*box.viewport());
        const bool seen = std::any_of(runs.cbegin(), runs.cend(), [&](const PaintedRun &run) {
            return run.text.contains(QLatin1String(NotShown)) && run.baseline > 0 &&
                   run.baseline < box.viewport()->height();
        });
        QVERIFY2(seen, qPrintable(QString::number(scrolled)));
    }

    const QByteArray tiny = flatPicture(QSize(12, 12), QColor(10, 20, 30));
    box.setTextRTF(pictureRtf(tiny.left(tiny.size() / 2), QSize(12, 12), QSize(12, 12)));
    paintedRuns(*box.viewport());
    QCOMPARE(TextPicture::state(box.document(), firstPicture(box.document())), TextPicture::State::Refused);
    for (const PaintedRun &run : paintedRuns(*box.viewport()))
        QVERIFY2(run.width < 20, qPrintable(run.text));
}

// The words said in a picture's place are the program's: in its language's direction, whatever
// the paragraph's, so that a Persian message on an English side ends where Persian ends.
void TestTextPicture::noteInTheProgramsDirection()
{
    const QString persian = QStringLiteral("این تصویر را نمی‌توان نشان داد.");
    TextPicture::setNameTranslator([&](const QString &) { return persian; });
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const auto restore = qScopeGuard([] {
        TextPicture::setNameTranslator({});
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    const QByteArray whole = flatPicture(QSize(300, 120), QColor(10, 20, 30));
    QTextDocument doc;
    RtfReader::read(
        QStringView(QStringLiteral("{\\rtf1 \\ltrpar English ") +
                    pictureRtf(whole.left(whole.size() / 2), QSize(300, 120), QSize(300, 120)).mid(7)),
        &doc);
    doc.setTextWidth(400);
    // As a box of an English side paints: its painter starts in the box's direction.
    const QList<PaintedRun> runs = paintedRuns(QSize(400, 300), [&](QPainter &painter) {
        painter.setLayoutDirection(Qt::LeftToRight);
        doc.documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
    });
    const PaintedRun *said = runHolding(runs, QStringLiteral("تصویر"));
    QVERIFY(said);
    // The full stop goes with the words, at their end on the left, not on a run of its own.
    QVERIFY2(said->text.contains(QLatin1Char('.')), qPrintable(said->text));
}

// The copies all documents hold stay within one bound together: those of a box no longer shown
// are given back, the longest unseen first, and made again when it is shown again.
void TestTextPicture::heldCopiesBounded()
{
    const qint64 copyBytes = 300 * 225 * 4;
    TextPicture::setHeldBound(4 * copyBytes);
    const auto restore = qScopeGuard([] { TextPicture::setHeldBound(TextPicture::MaxHeldBytes); });
    std::vector<std::unique_ptr<RichTextBox>> boxes;
    QList<QStringList> names;
    for (int b = 0; b < 3; ++b) {
        QString rtf = QStringLiteral("{\\rtf1 ");
        for (int i = 0; i < 3; ++i) {
            const QByteArray png = flatPicture(QSize(300, 225), QColor(40 * b + i, 90, 200 - i));
            rtf += QStringLiteral("{\\pict\\pngblip\\picw300\\pich225 %1}\\par ")
                       .arg(QString::fromLatin1(png.toHex()));
        }
        auto box = std::make_unique<RichTextBox>();
        box->resize(400, 800);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        box->setTextRTF(rtf + QLatin1Char('}'));
        paintedRuns(*box->viewport());
        QStringList shown;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    shown << it.fragment().charFormat().toImageFormat().name();
            }
        }
        QCOMPARE(shown.size(), 3);
        for (const QString &name : std::as_const(shown))
            QVERIFY(!TextPicture::copy(box->document(), name).isNull());
        names << shown;
        boxes.push_back(std::move(box));
        QCoreApplication::processEvents(); // the next box is another showing
        QVERIFY2(TextPicture::heldBytes() <= 6 * copyBytes,
                 qPrintable(QString::number(TextPicture::heldBytes())));
    }
    QVERIFY(TextPicture::heldBytes() <= 4 * copyBytes);
    // The first box's copies went back; the last box's are held.
    for (const QString &name : std::as_const(names.first()))
        QVERIFY(TextPicture::copy(boxes.front()->document(), name).isNull());
    for (const QString &name : std::as_const(names.last()))
        QVERIFY(!TextPicture::copy(boxes.back()->document(), name).isNull());
    // Shown again, the first box has them again.
    paintedRuns(*boxes.front()->viewport());
    for (const QString &name : std::as_const(names.first()))
        QTRY_VERIFY(!TextPicture::copy(boxes.front()->document(), name).isNull());
}

QTEST_MAIN(TestTextPicture)
#include "tst_textpicture.moc"
