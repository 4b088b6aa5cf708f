#include "frmmsgbox.h"

#include "languagetext.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/messagelayout.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/windowutils.h"
#include "windowlook.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {
// Design places in twips.
constexpr int ClientWidth = 5340;
constexpr int TextLeft = 120;
constexpr int TextTop = 120;
constexpr int TextWidth = 5115;
constexpr int TextHeight = 1575;
constexpr int ButtonTop = 1860;
constexpr int ButtonWidth = 1335;
constexpr int ButtonHeight = 375;
constexpr int BottomMargin = 120;
constexpr int LeftSlot = 2460;
constexpr int RightSlot = 3900;
// Room for the title bar and the frame, which the window manager adds around the client area.
constexpr int FrameAllowance = 48;

} // namespace

FrmMsgBox::FrmMsgBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    // The client area holds every control of the design with its margin.
    setFixedSizeTwips(this, ClientWidth, ButtonTop + ButtonHeight + BottomMargin);

    // The text scrolls in its area when even a box as tall as the screen cannot show it whole.
    LblMsg = new QLabel(this);
    LblMsg->setObjectName(QStringLiteral("LblMsg"));
    LblMsg->setFont(tahomaFont(11.25));
    LblMsg->setWordWrap(true);
    LblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblMsg->setTextFormat(Qt::PlainText);
    LblMsg->setAutoFillBackground(false);
    m_textArea = textScrollArea(this, QStringLiteral("TextArea"), LblMsg, Qt::ScrollBarAsNeeded);
    // A text too long for the box is scrolled from the keyboard too: Tab reaches it after the
    // buttons, which keep the first focus.
    m_textArea->setFocusPolicy(Qt::TabFocus);

    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdYes = kitButton(this, QStringLiteral("CmdYes"), QStringLiteral("&Yes"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdNo = kitButton(this, QStringLiteral("CmdNo"), QStringLiteral("&No"));
    for (QPushButton *b : {CmdOK, CmdYes, CmdCancel, CmdNo})
        b->hide();
    connect(CmdOK, &QPushButton::clicked, this, [this] { answer(1); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { answer(2); });
    connect(CmdYes, &QPushButton::clicked, this, [this] { answer(6); });
    connect(CmdNo, &QPushButton::clicked, this, [this] { answer(7); });

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmMsgBox"));
    placeTwips(m_textArea, TextLeft, TextTop, TextWidth, TextHeight);
}

void FrmMsgBox::Setmsgbo1(const QString &prompt1, int buttons, const QString &title)
{
    // A path stands on a line of its own, which the box is made wide enough for.
    LblMsg->setText(pathsOnOwnLines(labelText(prompt1)));
    fitText();
    // An error or a warning icon marks a message that warns.
    const int icon = buttons & 0x70;
    if (icon == 16 || icon == 48)
        readAsAlert(this);
    QPushButton *defaultButton = CmdOK;
    // Left edges in twips as the design has them; a box made wider keeps the row at its right.
    const int top = pixelsToTwips(m_buttonTop);
    const int shift = pixelsToTwips(width()) - ClientWidth;
    auto show = [&](QPushButton *b, int left) {
        placeTwips(b, left + shift, top, ButtonWidth, ButtonHeight);
        b->show();
    };
    switch (buttons) {
    case 1:
        show(CmdOK, LeftSlot);
        show(CmdCancel, RightSlot);
        m_cancelAnswer = 2;
        break;
    case 3:
        show(CmdNo, LeftSlot);
        show(CmdYes, LeftSlot - 120 - ButtonWidth);
        show(CmdCancel, RightSlot);
        defaultButton = CmdYes;
        m_cancelAnswer = 2;
        break;
    case 4:
        show(CmdYes, LeftSlot);
        show(CmdNo, RightSlot);
        defaultButton = CmdYes;
        m_cancelAnswer = 7;
        break;
    default:
        show(CmdOK, RightSlot);
        m_cancelAnswer = 1;
        break;
    }
    defaultButton->setDefault(true);
    defaultButton->setFocus();
    setWindowTitle(title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title);
}

void FrmMsgBox::fitText()
{
    const int designWidth = twipsToPixels(TextWidth);
    const int designHeight = twipsToPixels(TextHeight);
    const QString text = LblMsg->text();
    // A pixel to spare: the layout may round a line's width up.
    const int longest = widestUnbrokenPiece(LblMsg->fontMetrics(), text) + 1;
    int width = designWidth;
    int height = designHeight;
    bool scrolls = false;
    if (longest > designWidth || LblMsg->heightForWidth(designWidth) > designHeight) {
        // The box grows: as wide as its longest word needs and as tall as its text, both as far
        // as the screen allows; what is left scrolls.
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const int around = twipsToPixels(ClientWidth - TextWidth);
        const int aboveAndBelow =
            twipsToPixels(TextTop + (ButtonTop - TextTop - TextHeight) + ButtonHeight + BottomMargin);
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int maxWidth = available.width() - around - FrameAllowance;
        const int maxHeight = available.height() - aboveAndBelow - FrameAllowance;
        const int widest = std::max(designWidth, maxWidth - scrollBar);
        width = std::clamp(longest, designWidth, widest);
        height = LblMsg->heightForWidth(width);
        // A text too tall for the screen gets a wider box, up to twice the design's width.
        for (int step = 1; height > maxHeight && step <= 4 && width < std::min(widest, 2 * designWidth);
             ++step) {
            width = std::min(widest, std::max(width, designWidth + designWidth * step / 4));
            height = LblMsg->heightForWidth(width);
        }
        if (longest > width) {
            // The text is as wide as its longest word and scrolls sideways.
            height = LblMsg->heightForWidth(longest) + scrollBar;
        }
        if (height > maxHeight) {
            scrolls = true;
            height = std::max(designHeight, maxHeight);
        }
        height = std::max(height, designHeight);
    }
    // A word wider than the widest box scrolls sideways rather than being cut.
    LblMsg->setMinimumWidth(longest > width ? longest : 0);
    const int areaWidth = width + (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    const int extraWidth = areaWidth - designWidth;
    const int extraHeight = height - designHeight;
    setFixedSize(twipsToPixels(ClientWidth) + extraWidth,
                 twipsToPixels(ButtonTop + ButtonHeight + BottomMargin) + extraHeight);
    placeTwips(m_textArea, TextLeft, TextTop, pixelsToTwips(areaWidth), pixelsToTwips(height));
    m_buttonTop = twipsToPixels(ButtonTop) + extraHeight;
}

void FrmMsgBox::answer(int code)
{
    MsgBoxResult = code;
    m_answered = true;
    accept();
}

void FrmMsgBox::reject()
{
    // Esc and the close box answer as the cancel button of the shown set would.
    MsgBoxResult = m_cancelAnswer;
    m_answered = true;
    QDialog::reject();
}

namespace {
int showBox(const QString &text, int buttons, const QString &title)
{
    FrmMsgBox box;
    box.Setmsgbo1(text, buttons, title);
    centreOnScreen(&box);
    box.exec();
    if (!box.answered())
        FrmMsgBox::MsgBoxResult = box.cancelAnswer();
    return FrmMsgBox::MsgBoxResult;
}
} // namespace

int ShowMsgBox(const QString &prompt, int buttons, const QString &title)
{
    const QString caption = title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title;
    const QString text = Prompt::shownText(prompt);
    QVariant answer;
    if (Prompt::intercept({Prompt::MessageBox, text, caption, buttons, {}}, &answer))
        return answer.toInt();
    return showBox(text, buttons, title);
}

void InstallProgramMessages()
{
    Prompt::setTextFilter(&InInterfaceDigits);
    Prompt::setMessageBox(
        [](const QString &text, const QString &title, int buttons) { return showBox(text, buttons, title); });
}

bool RefuseSpecialFile(const QString &path)
{
    if (!IsSpecialFile(path))
        return false;
    ShowMsgBox(GetLangText(QStringLiteral("notafile")) + QLatin1Char('\n') + GetFilename(path), 0, QString());
    return true;
}
