#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

// The program's own message box. Constructing it loads it (colours, language texts); Setmsgbo1
// lays out the buttons and texts; a button answers and closes it. A text longer than the design's
// area makes the box grow, up to the size of the screen; beyond that the text scrolls.
class FrmMsgBox : public QDialog
{
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget *parent = nullptr);

    // buttons: 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, any other value a single OK. Of the icon
    // bits, 16 (error) and 48 (warning) make it a message that warns, which screen readers hear
    // as an alert. An empty title gives the caption of "%242%".
    void Setmsgbo1(const QString &prompt1, int buttons, const QString &title);

    // The answer of the last message box: 1 OK, 2 Cancel, 6 Yes, 7 No; 0 before any answer.
    static inline int MsgBoxResult = 0;

    // The answer Esc and the close box give: that of the shown set's cancel button.
    int cancelAnswer() const { return m_cancelAnswer; }
    bool answered() const { return m_answered; }

    QLabel *LblMsg = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdYes = nullptr;
    QPushButton *CmdCancel = nullptr;
    QPushButton *CmdNo = nullptr;

public slots:
    void reject() override;

private:
    void answer(int code);
    // Sizes the box and its text area for the text; short texts keep the design's size.
    void fitText();

    QScrollArea *m_textArea = nullptr;
    int m_buttonTop = 0; // pixels
    int m_cancelAnswer = 1;
    bool m_answered = false;
};

// Shows the message box modal and returns its answer (1 OK, 2 Cancel, 6 Yes, 7 No). Closing it
// without a button gives the answer of its cancel button, never an earlier box's answer.
int ShowMsgBox(const QString &prompt, int buttons = 0, const QString &title = QString());

// Makes every question the program asks show its numbers in the interface language's digits,
// and every message, also one asked through the platform's seam, in this box.
void InstallProgramMessages();

// A file named from outside (on the command line, dropped, chosen) that is there but is no
// regular file, a folder, a device or a pipe, is refused before it is opened, in a message that
// names it. True when it was refused.
bool RefuseSpecialFile(const QString &path);
