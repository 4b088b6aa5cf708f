#include "frmcapture.h"

#include "capturemodule.h"
#include "cardicons.h"

#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "inputonlyarea.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int Frame = FrmCapture::FrameTwips / TwipsPerPixel;
constexpr int ButtonHeight = 25; // 375 twips
constexpr int StripGap = 16;     // 240 twips: the strip below the hole holds the buttons
constexpr int ButtonGap = 8;     // 120 twips
constexpr int CornerSide = 24;   // 360 twips

QColor fromBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Platforms without window shapes, such as the off-screen one of the tests, show no hole.
bool holeShown()
{
    static const bool shapes = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                               QGuiApplication::platformName() != QLatin1String("minimal");
    return shapes;
}

void paintBackground(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Button, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

FrmCapture::FrmCapture(QWidget *parent, Kind kind)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_kind(kind)
{
    setObjectName(QStringLiteral("FrmCapture"));
    setWindowTitle(QStringLiteral("Capture"));
    paintBackground(this, fromBgr(0x404040));
    setMinimumSize(twipsToPixels(MinWidthTwips), twipsToPixels(MinHeightTwips));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    paintBackground(Label1, fromBgr(0xFF0000));
    Label1->setCursor(Qt::SizeAllCursor);
    Label1->installEventFilter(this);
    // The mouse passes through the hole: an invisible area over it catches it, so that the window
    // is moved and sized by its middle too.
    if (holeShown())
        new InputOnlyArea(Label1);

    const QColor buttonColor = fromBgr(16765357);
    CmdCapture = new QPushButton(this);
    CmdCapture->setObjectName(QStringLiteral("CmdCapture"));
    CmdCapture->setToolTip(QStringLiteral("Capture Image"));
    CmdCapture->setIcon(cardIcon(QStringLiteral("image")));
    paintBackground(CmdCapture, buttonColor);
    CmdCancel = new QPushButton(QStringLiteral("\u2715"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    paintBackground(CmdCancel, buttonColor);
    CmdCapture->setGeometry(8, 0, 33, ButtonHeight);
    CmdCancel->setGeometry(48, 0, 33, ButtonHeight);
    connect(CmdCapture, &QPushButton::clicked, this, &FrmCapture::CmdCapture_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmCapture::CmdCancel_Click);

    PicCapture = new QLabel(this);
    PicCapture->setObjectName(QStringLiteral("PicCapture"));
    PicCapture->hide();

    LblSize = new QLabel(this);
    LblSize->setObjectName(QStringLiteral("LblSize"));
    QPalette lp = LblSize->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    LblSize->setPalette(lp);

    LblResize = new QLabel(QStringLiteral(" "), this);
    LblResize->setObjectName(QStringLiteral("LblResize"));
    LblResize->setCursor(Qt::SizeFDiagCursor);
    LblResize->installEventFilter(this);

    // Load step: nothing captured yet; the place and size kept from the last closing.
    CapturedPicture() = QImage();
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 800, 600);
    resize(twipsToPixels(5070), twipsToPixels(3810));
    move(screen.center() - rect().center());
    const Placement &kept = Remembered[m_kind];
    if (kept.height != 0)
        setGeometry(twipsToPixels(kept.left), twipsToPixels(kept.top), twipsToPixels(kept.width),
                    twipsToPixels(kept.height));
    ApplyLanguage(this, QStringLiteral("FrmCapture"));
    Form_Resize();
}

int FrmCapture::Width() const
{
    return pixelsToTwips(width());
}

int FrmCapture::Height() const
{
    return pixelsToTwips(height());
}

void FrmCapture::setWidth(int twips)
{
    resize(twipsToPixels(twips), height());
    Form_Resize();
}

void FrmCapture::setHeight(int twips)
{
    resize(width(), twipsToPixels(twips));
    Form_Resize();
}

void FrmCapture::setAreaPixels(int w, int h)
{
    resize(w + 2 * Frame, Frame + h + StripGap + ButtonHeight);
    Form_Resize();
}

bool FrmCapture::lockedArea() const
{
    return Label1->width() == LockedPixels && Label1->height() == LockedPixels;
}

void FrmCapture::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void FrmCapture::Form_Resize()
{
    if (m_laying)
        return;
    m_laying = true;
    const int fitW = Label1->width() + 2 * Frame;
    const int fitH = Frame + Label1->height() + StripGap + ButtonHeight;
    if (lockedArea()) {
        // A hole of the locked size keeps it: the window snaps back around it.
        if (width() != fitW || height() != fitH)
            resize(fitW, fitH);
    } else {
        Label1->setGeometry(Frame, Frame, std::max(0, width() - 2 * Frame),
                            std::max(0, height() - Frame - ButtonHeight - StripGap));
    }
    PicCapture->resize(Label1->size());
    const int stripTop = Label1->y() + Label1->height() + ButtonGap;
    CmdCapture->move(CmdCapture->x(), stripTop);
    CmdCancel->move(CmdCancel->x(), stripTop);
    LblResize->setGeometry(width() - CornerSide, height() - CornerSide, CornerSide, CornerSide);
    const QString caption = QStringLiteral("(%1,%2)").arg(Label1->width()).arg(Label1->height());
    setWindowTitle(caption);
    LblSize->setText(caption);
    LblSize->adjustSize();
    LblSize->move(CmdCancel->geometry().right() + ButtonGap,
                  stripTop + (ButtonHeight - LblSize->height()) / 2);
    // A frame too narrow for the size (a picture's fixed size) shows it in its caption only.
    LblSize->setVisible(LblSize->geometry().right() < width() - CornerSide);
    // The hole: the screen beneath shows through it, with or without a compositing manager.
    if (holeShown())
        setMask(QRegion(rect()).subtracted(QRegion(Label1->geometry())));
    m_laying = false;
}

void FrmCapture::CmdCapture_Click()
{
    const QPoint at = Label1->mapToGlobal(QPoint(0, 0));
    if (CaptureScreenArea(this, pixelsToTwips(at.x()), pixelsToTwips(at.y()), pixelsToTwips(Label1->width()),
                          pixelsToTwips(Label1->height()))) {
        CapturedPicture() = PicCapture->pixmap().toImage();
    } else {
        CapturedPicture() = QImage();
        ShowMsgBox(GetLangText(QStringLiteral("capturefailed")), 0, QString());
    }
    accept();
}

void FrmCapture::CmdCancel_Click()
{
    reject();
}

void FrmCapture::done(int result)
{
    Remembered[m_kind] = {pixelsToTwips(y()), pixelsToTwips(x()), pixelsToTwips(width()),
                          pixelsToTwips(height())};
    if (result != QDialog::Accepted)
        CapturedPicture() = QImage();
    QDialog::done(result);
}

void FrmCapture::mouseDown(QObject *control, const QPoint &pos)
{
    m_anchor = pos;
    if (control == Label1) {
        FrmMain *main = FrmMain::instance();
        if (main && !main->isMinimized())
            main->showMinimized();
    }
}

void FrmCapture::mouseMove(QObject *control, const QPoint &pos, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers keys)
{
    if (!(buttons & Qt::LeftButton))
        return;
    const QPoint d = pos - m_anchor;
    if (control == this) {
        move(this->pos() + d);
    } else if (control == Label1) {
        const Qt::KeyboardModifiers k = keys & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (k == Qt::NoModifier) {
            move(this->pos() + d);
        } else if (k == Qt::ShiftModifier) {
            // The top left corner follows the mouse; the bottom right stays.
            resize(width() - d.x(), height() - d.y());
            Form_Resize();
            move(this->pos() + d);
        } else if (k == Qt::ControlModifier) {
            resize(width() + d.x(), height() + d.y());
            Form_Resize();
            m_anchor = pos;
        }
    } else if (control == LblResize) {
        if (!lockedArea()) {
            resize(width() + d.x(), height() + d.y());
            Form_Resize();
        }
    }
}

void FrmCapture::mousePressEvent(QMouseEvent *event)
{
    mouseDown(this, event->position().toPoint());
}

void FrmCapture::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(this, event->position().toPoint(), event->buttons(), event->modifiers());
}

bool FrmCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1 || watched == LblResize) {
        if (event->type() == QEvent::MouseButtonPress) {
            mouseDown(watched, static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(event);
            mouseMove(watched, m->position().toPoint(), m->buttons(), m->modifiers());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QImage FrmCapture::runModal(FrmCapture *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
    return CapturedPicture();
}

QImage FrmCapture::captureModal(QWidget *parent, int widthTwips, int heightTwips)
{
    CapturedPicture() = QImage();
    QVariant answer;
    // A test answers the window by filling CapturedPicture() itself.
    if (Prompt::intercept(
            {Prompt::Modal, QStringLiteral("FrmCapture"), QString(), 0, QSize(widthTwips, heightTwips)},
            &answer))
        return CapturedPicture();
    auto *window = new FrmCapture(parent);
    window->setWidth(widthTwips);
    window->setHeight(heightTwips);
    return runModal(window);
}

QImage FrmCapture::captureAreaModal(QWidget *parent, int w, int h)
{
    CapturedPicture() = QImage();
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QStringLiteral("FrmCapture"), QString(), 0, QSize(w, h)}, &answer))
        return CapturedPicture();
    auto *window = new FrmCapture(parent, FixedArea);
    window->setAreaPixels(w, h);
    return runModal(window);
}
