#include "frmmsgbox.h"

#include "languagetext.h"
#include "platform/prompt.h"
#include "windowlook.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Design places in twips.
constexpr int ButtonTop = 1860;
constexpr int ButtonWidth = 1335;
constexpr int ButtonHeight = 375;
constexpr int LeftSlot = 2460;
constexpr int RightSlot = 3900;
} // namespace

FrmMsgBox::FrmMsgBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    // The client area holds every control of the design with its margin.
    setFixedSizeTwips(this, 5340, ButtonTop + ButtonHeight + 120);

    LblMsg = new QLabel(this);
    LblMsg->setObjectName(QStringLiteral("LblMsg"));
    LblMsg->setFont(tahomaFont(11.25));
    LblMsg->setWordWrap(true);
    LblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblMsg->setTextFormat(Qt::PlainText);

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
    placeTwips(LblMsg, 120, 120, 5115, 1575);
}

void FrmMsgBox::Setmsgbo1(const QString &prompt1, int buttons, const QString &title)
{
    QPushButton *defaultButton = CmdOK;
    auto show = [](QPushButton *b, int left) {
        placeTwips(b, left, ButtonTop, ButtonWidth, ButtonHeight);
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
    LblMsg->setText(labelText(prompt1));
    setWindowTitle(title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title);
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

int ShowMsgBox(const QString &prompt, int buttons, const QString &title)
{
    const QString caption = title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title;
    QVariant answer;
    if (Prompt::intercept({Prompt::MessageBox, prompt, caption, buttons, {}}, &answer))
        return answer.toInt();
    FrmMsgBox box;
    box.Setmsgbo1(prompt, buttons, title);
    centreOnScreen(&box);
    box.exec();
    if (!box.answered())
        FrmMsgBox::MsgBoxResult = box.cancelAnswer();
    return FrmMsgBox::MsgBoxResult;
}
