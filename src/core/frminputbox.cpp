#include "frminputbox.h"

#include "languagetext.h"
#include "platform/widgets/prompt.h"
#include "windowlook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmInputBox::FrmInputBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmInputBox"));
    setFixedSizeTwips(this, 4305, 1800 + 375 + 120);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(tahomaFont(9.75));
    Label1->setBuddy(Text1); // the prompt names the box for screen readers

    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, [this] {
        InputBoxResult = Text1->text();
        accept();
    });
    connect(CmdCancel, &QPushButton::clicked, this, &FrmInputBox::reject);

    Timer1.setSingleShot(true);
    Timer1.setInterval(50);
    connect(&Timer1, &QTimer::timeout, this, [this] { Text1->setSelection(0, int(Text1->text().size())); });

    applyFormBackColor(this);
    InputBoxResult.clear();
    ApplyLanguage(this, QStringLiteral("FrmInputBox"));

    placeTwips(Label1, 120, 120, 4095, 975);
    placeTwips(Text1, 120, 1200, 4095, 375);
    placeTwips(CmdOK, 1440, 1800, 1335, 375);
    placeTwips(CmdCancel, 2880, 1800, 1335, 375);
    setTabOrder(Text1, CmdOK);
    setTabOrder(CmdOK, CmdCancel);
    Text1->setFocus();
    Timer1.start();
}

void FrmInputBox::reject()
{
    InputBoxResult.clear();
    QDialog::reject();
}

QString ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    const QString caption = title.isEmpty() ? GetLangText(QStringLiteral("%242%")) : title;
    const QString text = Prompt::shownText(prompt);
    QVariant answer;
    if (Prompt::intercept({Prompt::InputBox, text, caption, 0, defaultText}, &answer))
        return answer.toString();
    FrmInputBox box;
    box.Label1->setText(labelText(text));
    box.setWindowTitle(caption);
    box.Text1->setText(defaultText);
    FrmInputBox::InputBoxResult.clear();
    centreOnScreen(&box);
    box.exec();
    return FrmInputBox::InputBoxResult;
}
