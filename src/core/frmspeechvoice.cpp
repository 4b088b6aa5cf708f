#include "frmspeechvoice.h"

#include "languagetext.h"
#include "platform/widgets/prompt.h"
#include "settingsstore.h"
#include "speechvoices.h"
#include "windowlook.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

FrmSpeechVoice::FrmSpeechVoice(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSpeechVoice"));
    setWindowTitle(QStringLiteral("Speech Voice"));
    setFixedSizeTwips(this, 4500, 1890);

    LblVoice = new QLabel(QStringLiteral("Voice:"), this);
    LblVoice->setObjectName(QStringLiteral("LblVoice"));
    LblVoice->setFont(tahomaFont(9.75));
    CmbVoice = new QComboBox(this);
    CmbVoice->setObjectName(QStringLiteral("CmbVoice"));
    CmbVoice->setFont(tahomaFont(9.75));
    LblVoice->setBuddy(CmbVoice); // names the list for screen readers
    CmbVoice->addItem(QStringLiteral("Automatic"), QString());
    for (const SpeechVoices::Voice &v : SpeechVoices::list())
        CmbVoice->addItem(v.name + QStringLiteral(" (") + v.id + QLatin1Char(')'), v.id);

    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The caption of the list's first entry, translated like any other control's.
    auto *automatic = new QAction(CmbVoice->itemText(0), this);
    automatic->setObjectName(QStringLiteral("ItemAutomatic"));

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmSpeechVoice"));
    CmbVoice->setItemText(0, automatic->text());

    placeTwips(LblVoice, 120, 120, 4260, 375);
    placeTwips(CmbVoice, 120, 600, 4260, 375);
    placeTwips(CmdOK, 1560, 1320, 1335, 375);
    placeTwips(CmdCancel, 3045, 1320, 1335, 375);
    selectVoice(GetDataValue(QLatin1String(SpeechVoiceKey)));
}

QString FrmSpeechVoice::voice() const
{
    return CmbVoice->currentData().toString();
}

void FrmSpeechVoice::selectVoice(const QString &id)
{
    const int i = CmbVoice->findData(id);
    CmbVoice->setCurrentIndex(i >= 0 ? i : 0);
}

std::optional<QString> FrmSpeechVoice::choose(QWidget *parent)
{
    QVariant answer;
    std::optional<QString> chosen;
    if (Prompt::intercept({Prompt::Modal, GetDataValue(QLatin1String(SpeechVoiceKey)), QString(), 0,
                           QStringLiteral("FrmSpeechVoice")},
                          &answer)) {
        if (answer.isValid())
            chosen = answer.toString();
    } else {
        FrmSpeechVoice window(parent);
        centreOnScreen(&window);
        if (window.exec() == QDialog::Accepted)
            chosen = window.voice();
    }
    if (chosen)
        SetDataValue(QLatin1String(SpeechVoiceKey), *chosen);
    return chosen;
}
