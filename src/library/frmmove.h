#pragma once

#include "setchoice.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QRadioButton;
class QPushButton;

// The move window ("Move Flashcards"): moves or copies one card, or a scope of cards, into any set
// of any user, with their groups, tags and files (one card at a time, each whole or not at all).
// In the mode "**FlashCard**" it only asks for the target and hands it back in MoveTarget.
class FrmMove : public QDialog
{
    Q_OBJECT
public:
    // Inputs, set by the caller before the window is made; they keep their values between uses.
    static inline QString MoveSource;   // "**FlashCard**", "*All", "*Not Passed", "*Today", "*List"
    static inline int MoveFlashcardId = 0;
    static inline QString ListCardIds;  // "(12,40)": the cards of "*List"
    struct Target
    {
        int setId;
        int userId;
        bool move;
    };
    // The answer of "**FlashCard**" mode; set and user 0 when no target was chosen.
    static inline Target MoveTarget{0, 0, false};

    explicit FrmMove(QWidget *parent = nullptr);

    // Shows the window modal for the current inputs.
    static void ask(QWidget *parent = nullptr);

    void CmbUsers_Click();
    void CmdOK_Click();
    void CmdCancel_Click();
    // Chooses a listed user and set (tests and callers that preset the target).
    bool choose(int userId, int setId);
    // Cards the last run could not copy (a file of theirs could not be copied); they stay as they were.
    int failedCards() const { return m_failed; }

    QRadioButton *OptThis = nullptr;
    QRadioButton *OptAll = nullptr;
    QWidget *Picture1 = nullptr;
    QRadioButton *OptMove = nullptr;
    QRadioButton *OptCopy = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *CmbUsers = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *CmbLibraries = nullptr;
    QLabel *LblCount = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

public slots:
    void reject() override;

private:
    QList<qint64> scopeCards() const;
    void copy(qint64 cardId, int setId, int userId, bool move, int box);
    // Copies or moves the chosen card, or every card of the scope, into the set.
    void run(int setId, int userId, bool move, int box);

    SetChoice m_choice; // CmbUsers and CmbLibraries with their ids
    bool m_running = false;
    bool m_stop = false;
    int m_failed = 0;
};
