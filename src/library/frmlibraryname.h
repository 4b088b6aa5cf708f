#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks the name, the creator and the delay list of a new set. Used by the New button and by the
// set imports, which keep to its calling contract: preset the fields, show it, then read the
// results, where an empty NewSetName means Cancel or an empty name. Checking the entries is the
// caller's part: a caller that passes a check has OK refused while the check finds fault, with
// its message shown over the dialog, so that nothing typed is lost.
class FrmLibraryName : public QDialog
{
    Q_OBJECT
public:
    explicit FrmLibraryName(QWidget *parent = nullptr);

    // The results; they keep their contents until the next use empties them.
    static inline QString NewSetName;
    static inline QString NewSetCreator;
    static inline QString NewSetDelays;

    // What is wrong with a typed name (the message to show), or an empty text when it will do.
    using Check = std::function<QString(const QString &name)>;

    // Empties the results, shows the dialog modal with the fields preset, and returns true when
    // it was closed with OK (the results then hold the entries).
    static bool ask(QWidget *parent, const QString &name, const QString &creator, bool creatorEnabled = true,
                    const QString &delays = QString(), const Check &check = {});

    void CmdDelay_Click();

    // The bordered delay list of a window that makes a set, and its "..." button, which edits
    // the list through the delay window (disabled when there is none).
    static QLabel *newDelaysLabel(QWidget *parent);
    static QPushButton *newDelaysButton(QWidget *parent);
    // Lets the user edit the list shown; Cancel keeps it.
    static void editDelays(QLabel *days);
    void CmdOK_Click();

    QLineEdit *TxtName = nullptr;
    QLineEdit *TxtCreator = nullptr;
    QLabel *LblDays = nullptr;
    QPushButton *CmdDelay = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    Check m_check;
};
