#include "frmlanguage.h"

#include "appstate.h"
#include "languagecodes.h"
#include "languagetext.h"
#include "platform/widgets/prompt.h"
#include "windowlook.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

FrmLanguage::FrmLanguage(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmLanguage"));
    setWindowTitle(QStringLiteral("Language"));
    setFixedSizeTwips(this, 3705, 1890);

    Label1 = new QLabel(QStringLiteral("Select a language:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));

    CmbLang = new QComboBox(this);
    Label1->setBuddy(CmbLang); // names the list for screen readers
    CmbLang->setObjectName(QStringLiteral("CmbLang"));
    CmbLang->setFont(tahomaFont(9.75));

    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, [this] {
        appState().ChosenLanguage = LanguageListName(CmbLang);
        accept();
    });
    connect(CmdCancel, &QPushButton::clicked, this, &FrmLanguage::reject);

    applyFormBackColor(this);
    appState().ChosenLanguage.clear();
    FillLanguageList(CmbLang);
    ApplyLanguage(this, QStringLiteral("FrmLanguage"));

    placeTwips(Label1, 120, 120, 3465, 375);
    placeTwips(CmbLang, 660, 660, 2385, 375);
    placeTwips(CmdOK, 900, 1320, 1335, 375);
    placeTwips(CmdCancel, 2280, 1320, 1335, 375);
    CmbLang->setFocus();
}

void FrmLanguage::reject()
{
    appState().ChosenLanguage.clear();
    QDialog::reject();
}

QString FrmLanguage::choose(const QString &current)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, current, QString(), 0, QStringLiteral("FrmLanguage")}, &answer)) {
        appState().ChosenLanguage = answer.toString();
        return appState().ChosenLanguage;
    }
    FrmLanguage window;
    SetLanguageListName(window.CmbLang, current);
    centreOnScreen(&window);
    window.exec();
    return appState().ChosenLanguage;
}
