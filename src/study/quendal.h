#pragma once

#include "generatedtests.h"
#include "randomsource.h"
#include "studyfillahead.h"
#include "studylayout.h"
#include "studysession.h"
#include "testanswer.h"

#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cardview/flashcardhost.h"
#include "core/appstate.h"
#include "core/cardpairlayout.h"

#include <QHash>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "studyshortcuts.h"

class ACPRibbon;
class DbError;
class FlashCard;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class StudyDisplay;

// The study view, the third view of the main window: asks the due cards of the open set on two
// card views (side A in FlashCard1, side B in FlashCard2), takes the four answers, keeps the
// counters and the undo list (in its StudySession), and lays itself out with the ribbon on top,
// the group panel on the left and the status strip with the answer buttons at the bottom.
//
// Places and sizes are worked out in twips (15 twips make one pixel).
class Quendal : public QWidget, public SetLblTarget, public FlashCardHost
{
    Q_OBJECT
public:
    static constexpr int PicUserPixels = 84;
    static constexpr int OffScreenTop = CardPairLayout::OffScreenTop;

    explicit Quendal(QWidget *parent = nullptr);
    ~Quendal() override;

    // --- Members the rest of the program calls ---------------------------------------------

    ACPRibbon *Ribbon() const { return ACPRibbon1; }
    // Lays the view out again 200 ms after the last call.
    void Resize();
    void SetLbl(const QString &setName, const QString &groupName = QString(),
                const QString &labelNames = QString()) override;
    QString setLabel() const;
    static QString AudioTime(int seconds);
    // The played part of the audio bar, in a bar of the given size: it grows from the leading
    // edge of the reading direction, so from the right in a right-to-left view.
    static QRect audioBarFill(QSize bar, int playedWidth, Qt::LayoutDirection direction);
    // Where a click x pixels from the bar's left end seeks to, in a bar of the given width.
    static qint64 audioSeekPosition(int x, int width, qint64 duration, Qt::LayoutDirection direction);
    void SetNextFlashCard();
    int AddNewFlashcards();
    // Builds the ribbon and connects its commands.
    void SetObjects();

    // The generated-test builders over the current set.
    int GetMeaning(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                   QString &testText);
    int Getfill(int cardId, const QString &sideB, const QString &sideA, QString &detail, QString &testText);
    int GetTestImage(int cardId, QString &sideA, QString &sideAAudio, QString &imgFiles);

    // A command of the ribbon, by its button id (dispatched in quendalribbon.cpp). The view
    // catches up with what the command's window changed when it returns.
    void ribbonCommand(const QString &id);
    // Catches up with changes made by other windows: the counts and, when no card is on show and
    // cards have become due, the next card; with groups, the group panel too; the set label; and
    // the keyboard back to the view, so that Enter answers again. Runs when a ribbon command
    // returns and whenever the main window becomes active again.
    void catchUp(bool groups);
    // The user button's menu, and the card list that ShowWord opens 100 ms later.
    void CmdUserName_Click();
    void TimShowWord_Timer();

    // --- FlashCardHost ------------------------------------------------------------------------

    void SetIKnow(int flashMod) override;
    void SetFlashMod(int flashMod) override;
    void ShowWord(const QString &text) override;
    bool CanShowWord() const override;
    qint16 hostWindowState() const override;
    void setHostWindowState(qint16 state) override;
    QWidget *hwnd() const override;
    std::optional<bool> fullScreenRequested(FlashCard &view, bool on) override;
    bool ClickAnswer(const ChooseAnswer::Verdict &verdict) override;
    bool ClickAnswer2(int keyCode, int shift) override;
    bool DeleteFlashCardPrompt() override;
    bool SetFocus2() override;
    bool RibbonEditButton(const QString &id, const QString &caption, qint16 state) override;

    // --- Answers and undo ---------------------------------------------------------------------

    void CmdIKnow_Click();
    void cmdDontKnow_Click();
    void DontAskMnu_Click();
    void DontAskAgain();
    void MnuAskTomorrow_Click();
    void CmdOkMore_Click();
    void CmdIknow1_Click();
    void CmdBack_Click();

    // --- Keys (key sink and function keys) ----------------------------------------------------

    // Carries out a command of the keyboard (StudyShortcuts::Command) with its argument.
    void runShortcut(int command, int argument);
    StudyShortcuts *shortcuts() const { return m_shortcuts; }
    // The view as the keyboard commands see it.
    StudyShortcuts::ViewState shortcutState() const;

    // --- Layout -------------------------------------------------------------------------------

    void UserControl_Resize();
    void TmrResize_Timer();
    void HorizontalMnu_Click();
    void VerticalMnu_Click();
    // The splitters, with the mouse position in the bar in pixels.
    void PicHorizontal_MouseMove(Qt::MouseButtons buttons, int y);
    void PicHorizontal_MouseUp();
    void PicVertical_MouseMove(Qt::MouseButtons buttons, int x);
    void PicVertical_MouseUp();
    // A control's place in twips as the layout set it last.
    QRect twipsRect(const QWidget *w) const;

    // --- Timers and small handlers ------------------------------------------------------------

    void TmrAns_Timer();
    void TmrAudio_Timer();
    void TmrGroup_Timer();
    void Timer1_Timer();
    void TmrNext_Timer();
    void Lb1Audio_MouseDown(Qt::MouseButton button, int x);
    void CTLesson1_EventTo();

    // The next card's views, filled out of sight while a card is on show.
    StudyFillAhead &fillAhead() const { return *m_fillAhead; }
    // The views on show (side A, side B), then the two out of sight that are filled ahead.
    std::array<FlashCard *, 4> cardViews() const;

    StudySession &session() { return m_session; }
    bool CardShown() const { return m_session.CardShown; }
    int CurrentFlashcardId() const { return m_session.CurrentFlashcardId; }

    // --- Controls -----------------------------------------------------------------------------

    FlashCard *FlashCard1 = nullptr;
    FlashCard *FlashCard2 = nullptr;
    QWidget *CTLesson1 = nullptr; // the group tree, from the program's wiring; may be absent
    ACPRibbon *ACPRibbon1 = nullptr;
    QLabel *LblKnow = nullptr;
    QLabel *LblDontKnow = nullptr;
    QLabel *Lb1LibraryName = nullptr;
    QWidget *PicStatus = nullptr;
    QWidget *PicAudio = nullptr;
    QLabel *Lb1Audio = nullptr;
    QLabel *LblAudio2 = nullptr;
    QWidget *PicButtons = nullptr;
    QPushButton *CmdIKnow = nullptr;
    QPushButton *CmdIknow1 = nullptr;
    QPushButton *cmdDontKnow = nullptr;
    QPushButton *CmdBack = nullptr;
    QPushButton *CmdOkMore = nullptr;
    QPushButton *CmdUserName = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *PicUser = nullptr;
    QLineEdit *TxtKeyPress = nullptr;
    QWidget *PicHorizontal = nullptr;
    QWidget *PicVertical = nullptr;

    QMenu *OkMoreMnu = nullptr;
    QAction *DontAskMnu = nullptr;
    QAction *MnuAskTomorrow = nullptr;
    QMenu *FlashCardPositionMnu = nullptr;
    QAction *HorizontalMnu = nullptr;
    QAction *VerticalMnu = nullptr;

    QTimer TmrAns;
    QTimer TmrAudio;
    QTimer TmrGroup;
    QTimer Timer1;
    QTimer TmrNext;
    QTimer TmrResize;
    StudyShortcuts *m_shortcuts = nullptr;
    QTimer TimShowWord;

    QString ShowWordKey; // the card-list key ShowWord keeps for TimShowWord

private Q_SLOTS:
    void groupChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Sent by the main window's close, as to a window of its own: ignored to keep the program open.
    void closeEvent(QCloseEvent *event) override;
    // The views out of sight are left out of the keyboard's focus chain.
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    void start();
    // Asks about unsaved edits; false when the user cancelled.
    bool checkUnsavedEdits();
    // The same question: 0 when nothing was asked, else its answer (6 Yes, saved; 7 No; 2 Cancel).
    int askUnsavedEdits();
    bool sideAEditing() const;
    bool sideBEditing() const; // visible and in edit mode
    bool recordAnswer(void (StudySession::*record)(const StudySession::AnsweredCard &), bool counters);
    StudySession::AnsweredCard answeredCard() const;
    void showCounters();
    void placeCounters();
    void fillCardAgain(int id);
    // The card on show has left the set (moved or deleted in another window): the next card comes,
    // without the pause that shows an answered card's both sides.
    void dropCardThatLeft();
    // No card on show: the status says so and the answers are off until a card comes.
    void showNoCard();
    void setAnswersEnabled(bool enabled);
    bool answersEnabled() const;
    void place(QWidget *w, const StudyLayout::Box &box);
    static void reportDbError(const DbError &e);

    StudyFillAhead *m_fillAhead = nullptr;
    StudySession m_session;
    qint64 m_counterBeforeStore = -1; // the due index's change counter before the store's write
    bool m_started = false;           // the first card was asked for
    bool m_cardLeft = false;          // the card on show is gone; the next one is on its way
    QString m_setName;                // the set label's parts: the name, then the group and tag filters
    QString m_setFilters;
    RandomSource m_random;
    GeneratedTests m_tests{m_random};
    TestAnswer m_testAnswer;
    CardPairLayout m_layout; // the places of the views, the splitters and the status strip
};
