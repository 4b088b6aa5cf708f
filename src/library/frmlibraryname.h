#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks the name, the creator and the delay list of a new set. Used by the New button and by the
// set imports: preset the fields, show it, then take what it returns, nothing when it was
// cancelled. Checking the entries is the
// caller's part: a caller that passes a check has OK refused while the check finds fault, with
// its message shown over the dialog, so that nothing typed is lost.
class FrmLibraryName : public QDialog
{
    Q_OBJECT
public:
    explicit FrmLibraryName(QWidget *parent = nullptr);

    struct Entries
    {
        QString name;
        QString creator;
        QString delays;
    };

    // The results of the last OK, also; they keep their contents until the next use empties them.
    // A caller takes the answer ask returns: another copy of the dialog may have been answered
    // in between.
    static inline QString NewSetName;
    static inline QString NewSetCreator;
    static inline QString NewSetDelays;

    // What is wrong with a typed name (the message to show), or an empty text when it will do.
    using Check = std::function<QString(const QString &name)>;

    // Empties the results, shows the dialog modal with the fields preset, and returns the entries
    // when it was closed with OK, nothing when it was cancelled.
    static std::optional<Entries> ask(QWidget *parent, const QString &name, const QString &creator,
                                      bool creatorEnabled = true, const QString &delays = QString(),
                                      const Check &check = {});

    void CmdDelay_Click();

    // The bordered delay list of a window that makes a set, and its "..." button, which edits
    // the list through the delay window (disabled when there is none).
    static QLabel *newDelaysLabel(QWidget *parent);
    static QPushButton *newDelaysButton(QWidget *parent);
    // Lets the user edit the list shown; Cancel keeps it.
    static void editDelays(QLabel *days);
    // The label shows a delay list in words of the interface language and keeps the list itself
    // ("Day{0.083,2,4,8,16}") for the set it makes.
    static void setDelays(QLabel *days, const QString &list);
    static QString delaysOf(const QLabel *days);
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
    std::optional<Entries> m_entries;
};
