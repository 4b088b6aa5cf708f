#include "frmmsgboxadd.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmMsgBoxAdd::FrmMsgBoxAdd(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMsgBoxAdd"));
    setWindowTitle(QStringLiteral("Add flashcards"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    AddPromptResult = 0;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(twipsToPixels(6255));
    CmdYes = kitButton(this, QStringLiteral("CmdYes"), QStringLiteral("&Yes"));
    CmdYesToAll = kitButton(this, QStringLiteral("CmdYesToAll"), QStringLiteral("Yes to &All"));
    CmdNo = kitButton(this, QStringLiteral("CmdNo"), QStringLiteral("&No"));
    CmdNoToAll = kitButton(this, QStringLiteral("CmdNoToAll"), QStringLiteral("No to All"));
    CmdYes->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<QPushButton *, int> answers[] = {
        {CmdYes, 1}, {CmdYesToAll, 3}, {CmdNo, 0}, {CmdNoToAll, 2}};
    for (const auto &[button, code] : answers) {
        button->setFont(tahomaFont(9));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, code = code] {
            AddPromptResult = code;
            accept();
        });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmMsgBoxAdd"));
}

int FrmMsgBoxAdd::ask(const QString &title, QWidget *parent)
{
    // The title keeps its own direction inside a line of the other: "What?" stays so in Persian.
    const QString text = GetLangText(QStringLiteral("%15%")) + QLatin1Char('\n') + isolateDirection(title) +
                         QStringLiteral("\r\n") + GetLangText(QStringLiteral("%2%"));
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, text, QStringLiteral("Add flashcards"), 0, QStringLiteral("FrmMsgBoxAdd")},
            &answer))
        return answer.isValid() ? answer.toInt() : 0;
    FrmMsgBoxAdd box(parent);
    box.Label1->setText(labelText(text));
    centreOnScreen(&box);
    box.exec();
    return AddPromptResult;
}
