// Screen capture: the copy of a screen rectangle and the capture window's frame rules.
#include "cardview/capturemodule.h"
#include "cardview/frmcapture.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

namespace {
// A window painted red on its left half and blue on its right half.
class PaintedWindow : public QWidget
{
public:
    PaintedWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(40, 50, 200, 150);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 100, 150, Qt::red);
        p.fillRect(100, 0, 100, 150, Qt::blue);
    }
};

void drag(QWidget *control, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
{
    QMouseEvent press(QEvent::MouseButtonPress, from, control->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, keys);
    QApplication::sendEvent(control, &press);
    QMouseEvent move(QEvent::MouseMove, to, control->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
    QApplication::sendEvent(control, &move);
}

// Presses the left button at one place of the screen, moves it to another with the keys held and
// lets go, as a user's hand does on the display (defined at the end: Xlib's names clash with Qt's).
bool handDrag(QPoint from, QPoint to, bool shift);

// Shows a painted window and waits until its pixels can be read; false when the display gives
// no pictures of the screen.
bool showPainted(PaintedWindow &w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.repaint();
    QWidget holder;
    auto *box = new QLabel(&holder);
    box->setObjectName(QStringLiteral("PicCapture"));
    return CaptureScreenArea(&holder, pixelsToTwips(w.x() + 1), pixelsToTwips(w.y() + 1), 150, 150);
}
} // namespace

class TstCapture : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data; // the message box reads the interface texts

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
    }

    void cleanupTestCase()
    {
        Prompt::setAnswerer({});
        m_data.reset();
    }

    void init()
    {
        for (FrmCapture::Placement &kept : FrmCapture::Remembered)
            kept = {};
        Prompt::setAnswerer({});
        Prompt::queueAnswers({});
        Prompt::clear();
    }

    // The copy takes whole pixels of the rectangle, the remainder of the twips dropped.
    void captureScreenArea()
    {
        PaintedWindow painted;
        if (!showPainted(painted))
            QSKIP("this display gives no pictures of the screen");
        QWidget holder;
        auto *box = new QLabel(&holder);
        box->setObjectName(QStringLiteral("PicCapture"));
        box->hide();
        const int left = painted.x() + 90;
        const int top = painted.y() + 10;
        QVERIFY(CaptureScreenArea(&holder, pixelsToTwips(left), pixelsToTwips(top), pixelsToTwips(20) + 7,
                                  pixelsToTwips(30) + 14));
        const QImage shot = box->pixmap().toImage();
        QCOMPARE(shot.size(), QSize(20, 30));
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(9, 29)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(10, 0)), QColor(Qt::blue));
        QCOMPARE(QColor(shot.pixel(19, 29)), QColor(Qt::blue));

        QWidget noBox;
        QVERIFY(!CaptureScreenArea(&noBox, 0, 0, 300, 300));
    }

    // Capture copies exactly the pixels under the see-through area, and closes the window.
    void captureWindow()
    {
        // The hole is a window shape: only a real display shows what lies beneath it.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (run with DISPLAY set, for instance under xvfb-run)");
        PaintedWindow painted; // made first: it lies beneath the capture window
        if (!showPainted(painted))
            QSKIP("this display gives no pictures of the screen");
        FrmCapture window;
        window.setAreaPixels(60, 50);
        const QPoint holeOffset = window.Label1->pos();
        window.move(painted.pos() + QPoint(80, 20) - holeOffset);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Label1->size(), QSize(60, 50));
        window.CmdCapture->click();
        QVERIFY(!window.isVisible());
        const QImage shot = CapturedPicture();
        QCOMPARE(shot.size(), QSize(60, 50));
        QCOMPARE(QColor(shot.pixel(19, 0)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(20, 49)), QColor(Qt::blue));
        QVERIFY(Prompt::asked().isEmpty());
    }

    // Opening the window empties the last capture; Cancel leaves it empty.
    void cancelLeavesNothing()
    {
        QImage earlier(5, 5, QImage::Format_RGB32);
        earlier.fill(Qt::green);
        CapturedPicture() = earlier;
        FrmCapture window;
        QVERIFY(CapturedPicture().isNull());
        CapturedPicture() = earlier;
        window.show();
        window.CmdCancel->click();
        QVERIFY(CapturedPicture().isNull());
    }

    // No sizing way makes the window smaller than 1000 x 1300 twips; the hole follows every size
    // and the caption shows it in pixels.
    void sizeRules()
    {
        FrmCapture window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWidth(300);
        window.setHeight(300);
        QVERIFY(window.Width() >= FrmCapture::MinWidthTwips - TwipsPerPixel);
        QVERIFY(window.Height() >= FrmCapture::MinHeightTwips - TwipsPerPixel);

        window.setWidth(6000);
        window.setHeight(5000);
        const QSize hole = window.Label1->size();
        QCOMPARE(window.windowTitle(), QStringLiteral("(%1,%2)").arg(hole.width()).arg(hole.height()));
        drag(window.LblResize, QPoint(5, 5), QPoint(35, 25));
        QTRY_COMPARE(window.Label1->size(), hole + QSize(30, 20));
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("(%1,%2)").arg(hole.width() + 30).arg(hole.height() + 20));
        drag(window.LblResize, QPoint(5, 5), QPoint(-2000, -2000));
        QTRY_VERIFY(window.Width() >= FrmCapture::MinWidthTwips - TwipsPerPixel);
        QVERIFY(window.Height() >= FrmCapture::MinHeightTwips - TwipsPerPixel);
    }

    // A hole of 84 x 84 pixels keeps its size: the corner does nothing, Ctrl-drag changes
    // nothing, Shift-drag only moves the window.
    void lockedArea()
    {
        FrmCapture window;
        window.setAreaPixels(84, 84);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("(84,84)"));
        const QSize size = window.size();
        drag(window.LblResize, QPoint(5, 5), QPoint(40, 40));
        QCOMPARE(window.size(), size);
        drag(window.Label1, QPoint(10, 10), QPoint(30, 30), Qt::ControlModifier);
        QTRY_COMPARE(window.size(), size);
        const QPoint at = window.pos();
        drag(window.Label1, QPoint(10, 10), QPoint(15, 18), Qt::ShiftModifier);
        QTRY_COMPARE(window.pos(), at + QPoint(5, 8));
        QTRY_COMPARE(window.size(), size);
        QCOMPARE(window.Label1->size(), QSize(84, 84));
    }

    // The mouse on the see-through middle moves the window, and with Shift or Ctrl sizes it, though
    // the screen shows through there.
    void middleMovesAndSizes()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (run with DISPLAY set, for instance under xvfb-run)");
        FrmCapture window;
        window.setWidth(6000);
        window.setHeight(5000);
        window.move(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.pos(), QPoint(200, 150));
        const QPoint middle = window.Label1->mapToGlobal(window.Label1->rect().center());
        QVERIFY(handDrag(middle, middle + QPoint(40, 25), false));
        QTRY_COMPARE(window.pos(), QPoint(240, 175));
        const QSize size = window.size();
        const QPoint moved = window.Label1->mapToGlobal(window.Label1->rect().center());
        QVERIFY(handDrag(moved, moved + QPoint(-30, -20), true));
        QTRY_COMPARE(window.size(), size + QSize(30, 20));
        QTRY_COMPARE(window.pos(), QPoint(210, 155));
    }

    // The next opening starts where the last one closed.
    void rememberedPlace()
    {
        QPoint closedAt;
        {
            FrmCapture first;
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.move(123, 77);
            QTRY_COMPARE(first.pos(), QPoint(123, 77));
            closedAt = first.pos();
            first.CmdCancel->click();
        }
        QCOMPARE(FrmCapture::Remembered[FrmCapture::AnySize].left, closedAt.x() * TwipsPerPixel);
        FrmCapture second;
        QCOMPARE(second.pos(), closedAt);
    }

    // A user picture's fixed area leaves a card's capture as it was: the card's window opens at
    // the size its caller asks and can be sized, and the next user picture's at its own place.
    void eachKindKeepsItsOwnSize()
    {
        QPoint fixedAt;
        {
            FrmCapture fixed(nullptr, FrmCapture::FixedArea);
            fixed.setAreaPixels(84, 84);
            fixed.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fixed));
            fixed.move(150, 90);
            QTRY_COMPARE(fixed.pos(), QPoint(150, 90));
            fixedAt = fixed.pos();
            fixed.CmdCancel->click();
        }

        FrmCapture card;
        card.setWidth(6000);
        card.setHeight(5000);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.Width(), 6000);
        QVERIFY(card.Label1->width() > 84);
        const QSize before = card.size();
        drag(card.LblResize, QPoint(5, 5), QPoint(35, 25));
        QTRY_COMPARE(card.size(), before + QSize(30, 20));
        card.CmdCancel->click();

        FrmCapture again(nullptr, FrmCapture::FixedArea);
        QCOMPARE(again.pos(), fixedAt);
        QCOMPARE(again.Label1->size(), QSize(84, 84));
    }
};

// With an X display the tests run on it (a capture through the window's hole needs one); without
// one, or when it cannot be reached, off screen.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication app(argc, argv);
    TstCapture test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_capture.moc"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
bool handDrag(QPoint from, QPoint to, bool shift)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
    XTestFakeMotionEvent(d, -1, from.x(), from.y(), CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftKey, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    QTest::qWait(50);
    // In steps, as a hand moves: each step moves the window under the button.
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = from + (to - from) * i / 4;
        XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
        XSync(d, False);
        QTest::qWait(50);
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftKey, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    QTest::qWait(50);
    return true;
}
} // namespace
