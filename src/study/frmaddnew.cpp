#include "frmaddnew.h"

#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/numberboxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

FrmAddNew::FrmAddNew(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAddNew"));
    setWindowTitle(QStringLiteral("Morvik Quendal"));
    setFixedSizeTwips(this, 5160, 2610);
    Label1 = new QLabel(QStringLiteral("There is no more FlashCards for test now!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("You can set some FlashCards to Box 1."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Num FlashCards:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    TxtNum = new QLineEdit(interfaceNumber(10), this);
    TxtNum->setObjectName(QStringLiteral("TxtNum"));
    TxtNum->setAlignment(Qt::AlignCenter);
    NumberBoxes::mark(TxtNum);
    Label3->setBuddy(TxtNum); // names the box for screen readers
    OptOrder = new QRadioButton(QStringLiteral("Order of arrival"), this);
    OptOrder->setObjectName(QStringLiteral("OptOrder"));
    OptOrder->setChecked(true);
    OptRandom = new QRadioButton(QStringLiteral("Random"), this);
    OptRandom->setObjectName(QStringLiteral("OptRandom"));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmAddNew"));
    placeTwips(Label1, 120, 120, 4900, 300);
    placeTwips(Label2, 120, 480, 4900, 300);
    placeTwips(Label3, 120, 960, 1800, 300);
    placeTwips(TxtNum, 1980, 900, 1000, 360);
    placeTwips(OptOrder, 120, 1440, 2400, 300);
    placeTwips(OptRandom, 2640, 1440, 2400, 300);
    placeTwips(CmdOK, 2280, 2040, 1335, 375);
    placeTwips(CmdCancel, 3720, 2040, 1335, 375);
    TxtNum->selectAll();

    // Only digits stay, shown in the interface language's however they were typed; the caret
    // keeps its place among them.
    connect(TxtNum, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString latin = NumberBoxes::latinDigits(text);
        QString digits;
        int caret = 0;
        for (qsizetype i = 0; i < latin.size(); ++i) {
            const QChar c = latin.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                continue;
            digits += c;
            if (i < TxtNum->cursorPosition())
                ++caret;
        }
        const QString shown = InInterfaceDigits(digits);
        if (shown == text)
            return;
        TxtNum->setText(shown);
        TxtNum->setCursorPosition(caret);
    });
    connect(CmdOK, &QPushButton::clicked, this, &FrmAddNew::onOk);
    connect(CmdCancel, &QPushButton::clicked, this, [this] {
        m_answer = Answer();
        reject();
    });
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { TxtNum->setFocus(); });
    Timer1.start();
}

int FrmAddNew::takeCount(const QString &typed)
{
    bool ok = false;
    const int n = NumberBoxes::latinDigits(typed).toInt(&ok);
    if (ok)
        s_lastCount = n;
    return s_lastCount;
}

void FrmAddNew::onOk()
{
    m_answer = {OptOrder->isChecked() ? OrderOfArrival : Random, takeCount(TxtNum->text())};
    accept();
}

FrmAddNew::Answer FrmAddNew::ask(QWidget *parent)
{
    QVariant answer;
    if (Prompt::intercept(
            {Prompt::Modal, QStringLiteral("FrmAddNew"), QString(), 0, QStringLiteral("FrmAddNew")},
            &answer)) {
        const QVariantList values = answer.toList();
        const int choice = values.value(0, int(Cancelled)).toInt();
        if (choice != OrderOfArrival && choice != Random)
            return {};
        return {Choice(choice), takeCount(values.value(1).toString())};
    }
    FrmAddNew window(parent);
    window.exec();
    return window.answer();
}
