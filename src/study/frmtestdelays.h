#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The small modal dialog in which a delay list is edited: the day counts of a "Day{…}" list,
// separated by commas, at most nine of them. Only digits, points and commas can stand in the box.
class FrmTestDelays : public QDialog
{
    Q_OBJECT
public:
    explicit FrmTestDelays(QWidget *parent = nullptr);

    // The accepted list, without "Day{" and "}"; empty after Cancel, a closed window or an empty
    // box. Cleared when the dialog loads.
    static QString TestDelaysText;

    // The calling contract: the starting text (a stored "Day{…}" list is accepted; the filter
    // keeps its numbers), the dialog shown modal, and the result left in TestDelaysText and
    // returned. A test answers through the question seam with the text the user would type, or
    // with nothing for Cancel.
    static QString ask(const QString &startText, QWidget *parent = nullptr);

    // What the input filter leaves of a text.
    static QString filterDays(const QString &text);
    // Whether every entry of a comma list is a positive number of days. OK refuses any other
    // list with a message and leaves the dialog open.
    static bool validDays(const QString &list);

    void TxtDays_Change();
    void CmdOK_Click();
    void CmdCancel_Click();

    QLineEdit *TxtDays = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    bool m_filtering = false;
};
