#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// Chooses the voice the speech program speaks with: "automatic" (the voice follows the text's
// script) or one of the installed voices. The choice is the global value SpeechVoiceKey.
class FrmSpeechVoice : public QDialog
{
    Q_OBJECT
public:
    // The datavalues row that holds the chosen voice's id; "" means automatic.
    static constexpr const char *SpeechVoiceKey = "speechvoice";

    explicit FrmSpeechVoice(QWidget *parent = nullptr);

    // Shows the window modal with the stored voice selected; after OK stores the chosen voice
    // and returns it, after Cancel returns nothing. Tests answer it as the modal question
    // "FrmSpeechVoice" with the voice id, or an invalid value for Cancel.
    static std::optional<QString> choose(QWidget *parent = nullptr);

    // The voice id of the selected entry.
    QString voice() const;
    void selectVoice(const QString &id);

    QLabel *LblVoice = nullptr;
    QComboBox *CmbVoice = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;
};
