#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// Picks a language name of the translation list. After it closes, AppState's ChosenLanguage holds
// the chosen name, or "" when it was cancelled.
class FrmLanguage : public QDialog
{
    Q_OBJECT
public:
    explicit FrmLanguage(QWidget *parent = nullptr);

    // Shows the window modal with current chosen in the list (none when it is not a listed name)
    // and returns ChosenLanguage. Tests answer it as a modal question named "FrmLanguage".
    static QString choose(const QString &current);

    QLabel *Label1 = nullptr;
    QComboBox *CmbLang = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

public slots:
    void reject() override;
};
