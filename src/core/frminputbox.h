#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

// The program's own input box: a prompt above a one-line text field. Constructing it loads it
// (colours, InputBoxResult emptied, language texts); 50 ms later the field's text is selected
// whole, so that typing replaces the proposal.
class FrmInputBox : public QDialog
{
    Q_OBJECT
public:
    explicit FrmInputBox(QWidget *parent = nullptr);

    // The answer of the input box: the typed text after OK, else empty.
    static inline QString InputBoxResult;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;
    QTimer Timer1;

public slots:
    void reject() override;
};

// Shows the input box modal; returns the typed text, or the empty text on Cancel or the close box.
// An empty title gives the caption of "%242%".
QString ShowInputBox(const QString &prompt, const QString &title = QString(),
                     const QString &defaultText = QString());
