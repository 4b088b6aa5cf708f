#include "frmlibraryname.h"

#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/delaywords.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/namedcontrols.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"
#include "setstore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmLibraryName::FrmLibraryName(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmLibraryName"));
    setWindowTitle(QStringLiteral("Add FlashCard Set"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFixedSizeTwips(this, 5775, 3015);

    auto label = [this](const char *name, const QString &text) {
        return namedLabel(this, QLatin1String(name), text, tahomaFont(9.75));
    };
    QLabel *label1 = label("Label1", QStringLiteral("Name:"));
    QLabel *label2 = label("Label2", QStringLiteral("Creator Name:"));
    QLabel *label3 = label("Label3", QStringLiteral("Test Delays:"));

    TxtName = new QLineEdit(this);
    TxtName->setObjectName(QStringLiteral("TxtName"));
    TxtName->setFont(tahomaFont(11.25));
    TxtCreator = new QLineEdit(this);
    TxtCreator->setObjectName(QStringLiteral("TxtCreator"));
    TxtCreator->setFont(tahomaFont(11.25));
    // The labels name the boxes for screen readers.
    label1->setBuddy(TxtName);
    label2->setBuddy(TxtCreator);

    LblDays = newDelaysLabel(this);
    CmdDelay = newDelaysButton(this);
    CmdDelay->setToolTip(QStringLiteral("Change Delays"));
    connect(CmdDelay, &QPushButton::clicked, this, &FrmLibraryName::CmdDelay_Click);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(tahomaFont(8.25));
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    CmdOk = kitButton(this, QStringLiteral("CmdOk"), QStringLiteral("&Ok"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOk->setDefault(true);
    connect(CmdOk, &QPushButton::clicked, this, &FrmLibraryName::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmLibraryName::reject);

    const QString hint = GetLangText(QStringLiteral("%106%"));
    if (hint != QLatin1String("??"))
        Label4->setText(hint);
    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmLibraryName"));

    placeTwips(label1, 120, 180, 1560, 375);
    placeTwips(TxtName, 1740, 150, 3900, 405);
    placeTwips(label2, 120, 720, 1560, 375);
    placeTwips(TxtCreator, 1740, 690, 3900, 405);
    placeTwips(label3, 120, 1260, 1560, 375);
    placeTwips(LblDays, 1740, 1260, 3375, 510);
    placeTwips(CmdDelay, 5175, 1260, 465, 375);
    placeTwips(Label4, 120, 1800, 5520, 555);
    placeTwips(CmdOk, 2865, 2520, 1335, 375);
    placeTwips(CmdCancel, 4305, 2520, 1335, 375);
    setTabOrder(TxtName, TxtCreator);
    setTabOrder(TxtCreator, CmdDelay);
    setTabOrder(CmdDelay, CmdOk);
    setTabOrder(CmdOk, CmdCancel);
    TxtName->setFocus();
}

QLabel *FrmLibraryName::newDelaysLabel(QWidget *parent)
{
    auto *days = new QLabel(parent);
    days->setObjectName(QStringLiteral("LblDays"));
    days->setFont(tahomaFont(9.75));
    days->setAlignment(Qt::AlignCenter);
    days->setFrameShape(QFrame::Box);
    // The delays in words take two lines where one is too short for them.
    days->setWordWrap(true);
    setDelays(days, QString::fromLatin1(SetStore::DefaultDelays));
    return days;
}

void FrmLibraryName::setDelays(QLabel *days, const QString &list)
{
    days->setProperty("delays", list);
    days->setText(DelaysInWords(list));
}

QString FrmLibraryName::delaysOf(const QLabel *days)
{
    return days->property("delays").toString();
}

QPushButton *FrmLibraryName::newDelaysButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QStringLiteral("CmdDelay"));
    button->setEnabled(bool(coreHooks().showTestDelays));
    return button;
}

void FrmLibraryName::editDelays(QLabel *days)
{
    if (!coreHooks().showTestDelays)
        return;
    const QString list = coreHooks().showTestDelays(delaysOf(days), days->window());
    if (!list.isEmpty())
        setDelays(days, QStringLiteral("Day{") + list + QLatin1Char('}'));
}

void FrmLibraryName::CmdDelay_Click()
{
    editDelays(LblDays);
}

void FrmLibraryName::CmdOK_Click()
{
    if (m_check) {
        const QString fault = m_check(TxtName->text());
        if (!fault.isEmpty()) {
            ShowMsgBox(fault);
            TxtName->setFocus();
            TxtName->selectAll();
            return;
        }
    }
    m_entries = Entries{TxtName->text(), TxtCreator->text(), delaysOf(LblDays)};
    NewSetDelays = m_entries->delays;
    NewSetName = m_entries->name;
    NewSetCreator = m_entries->creator;
    accept();
}

std::optional<FrmLibraryName::Entries> FrmLibraryName::ask(QWidget *parent, const QString &name,
                                                           const QString &creator, bool creatorEnabled,
                                                           const QString &delays, const Check &check)
{
    NewSetName.clear();
    NewSetCreator.clear();
    NewSetDelays.clear();
    FrmLibraryName dialog(parent);
    dialog.TxtName->setText(name);
    dialog.TxtCreator->setText(creator);
    dialog.TxtCreator->setEnabled(creatorEnabled);
    if (!delays.isEmpty())
        setDelays(dialog.LblDays, delays);
    dialog.m_check = check;
    // A test answers with the entries it types ("name", "creator", "delays"); no answer is Cancel.
    // An OK that the check refuses leaves the dialog open for the next answer.
    QVariant answer;
    while (Prompt::intercept(
        {Prompt::Modal, dialog.TxtName->text(), dialog.windowTitle(), 0, QStringLiteral("FrmLibraryName")},
        &answer)) {
        if (!answer.isValid())
            return std::nullopt;
        const QVariantMap typed = answer.toMap();
        if (typed.contains(QStringLiteral("name")))
            dialog.TxtName->setText(typed.value(QStringLiteral("name")).toString());
        if (typed.contains(QStringLiteral("creator")))
            dialog.TxtCreator->setText(typed.value(QStringLiteral("creator")).toString());
        if (typed.contains(QStringLiteral("delays")))
            setDelays(dialog.LblDays, typed.value(QStringLiteral("delays")).toString());
        dialog.CmdOK_Click();
        if (dialog.result() == QDialog::Accepted)
            return dialog.m_entries;
    }
    centreOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_entries;
}
