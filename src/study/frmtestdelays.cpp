#include "frmtestdelays.h"

#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/numberboxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

QString FrmTestDelays::TestDelaysText;

FrmTestDelays::FrmTestDelays(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmTestDelays"));
    setWindowTitle(QStringLiteral("Test Delays"));
    setFixedSizeTwips(this, 3645, 1365);
    TxtDays = new QLineEdit(QStringLiteral(".083,2,4,8,16"), this);
    TxtDays->setObjectName(QStringLiteral("TxtDays"));
    TxtDays->setAlignment(Qt::AlignCenter);
    TxtDays->setFont(tahomaFont(11.25));
    NumberBoxes::mark(TxtDays);
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);

    // Form_Load
    applyFormBackColor(this);
    TestDelaysText.clear();
    ApplyLanguage(this, QStringLiteral("FrmTestDelays"));
    placeTwips(TxtDays, 120, 90, 3375, 495);
    placeTwips(CmdOK, 420, 780, 1335, 375);
    placeTwips(CmdCancel, 1890, 780, 1335, 375);

    connect(TxtDays, &QLineEdit::textChanged, this, &FrmTestDelays::TxtDays_Change);
    connect(CmdOK, &QPushButton::clicked, this, &FrmTestDelays::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmTestDelays::CmdCancel_Click);
}

QString FrmTestDelays::filterDays(const QString &text)
{
    QString kept;
    int commas = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') && ++commas == 9)
            break; // at most nine numbers
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
            c == QLatin1Char(','))
            kept += c;
    }
    kept.replace(QStringLiteral(",,"), QStringLiteral(","));
    kept.replace(QStringLiteral(".,"), QStringLiteral(","));
    kept.replace(QStringLiteral(",."), QStringLiteral(",0."));
    kept.replace(QStringLiteral(".."), QStringLiteral("."));
    if (kept.startsWith(QLatin1Char(',')))
        kept.prepend(QLatin1Char('0'));
    return kept;
}

void FrmTestDelays::TxtDays_Change()
{
    // Setting the text raises the change again, as typing does, until the text holds still.
    const QString text = TxtDays->text();
    const int caret = TxtDays->cursorPosition();
    const QString filtered = filterDays(text);
    if (filtered == text)
        return;
    TxtDays->setText(filtered);
    TxtDays->setCursorPosition(filtered.size() < text.size() ? int(filtered.size()) : caret);
}

bool FrmTestDelays::validDays(const QString &list)
{
    // A day count is a positive decimal number: "2", "0.5", ".083"; a 0 would retire every card
    // that reaches its box, and "." or "1.2.3" are no numbers at all.
    static const QRegularExpression number(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    for (const QString &entry : list.split(QLatin1Char(','))) {
        if (!number.match(entry).hasMatch() || entry.toDouble() <= 0)
            return false;
    }
    return true;
}

void FrmTestDelays::CmdOK_Click()
{
    QString text = TxtDays->text();
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    if (!text.isEmpty() && !validDays(text)) {
        ShowMsgBox(GetLangText(QStringLiteral("delaysinvalid")), 0, QString());
        TxtDays->setFocus();
        return;
    }
    TestDelaysText = text;
    accept();
}

void FrmTestDelays::CmdCancel_Click()
{
    reject();
}

QString FrmTestDelays::ask(const QString &startText, QWidget *parent)
{
    FrmTestDelays window(parent);
    window.TxtDays->setText(startText);
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, QStringLiteral("FrmTestDelays"), QString(), 0, QStringLiteral("FrmTestDelays")},
            &answer)) {
        if (answer.isNull() || !answer.isValid()) {
            window.CmdCancel_Click();
        } else {
            window.TxtDays->setText(answer.toString());
            window.CmdOK_Click();
        }
        return TestDelaysText;
    }
    window.exec();
    return TestDelaysText;
}
