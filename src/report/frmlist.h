#pragma once

#include "autoreview.h"
#include "listhistory.h"

#include "cardview/flashcardhost.h"
#include "core/cardpairlayout.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class FlashCard;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStringListModel;

// The card list window: the cards one list key selects (see CardListQuery), one entry each in
// CmbList, the chosen card in two read-only card views (side A in FlashCard1, side B in
// FlashCard2), stepping, sorting, a back history of the keys shown, the move window, and the
// automatic review that reads each card's side B in turn. One modeless window of its own;
// its caption is the key of the list it shows.
class FrmList : public QWidget, public FlashCardHost
{
    Q_OBJECT

public:
    // The open window, or nullptr.
    static FrmList *instance();
    // Fills the window (made on first use) for a key in an order and shows it at its saved
    // place; listCardIds are the cards of "*List".
    static void open(const QString &listKey, const QString &order, const QString &listCardIds = QString());
    // Unloads the open window.
    static void closeList();
    // Whether our speech and the main window's player are silent; a test may replace it.
    static inline std::function<bool()> QuietCheck;

    ~FrmList() override;

    // --- Members of the window ---------------------------------------------------------------------

    void SetFlashcards(int cardId);
    void SetCmbList();
    void ShowList(const QString &listKey, const QString &order);
    void setListCardIds(const QString &listCardIds) { m_listCardIds = listCardIds; }
    int numHistory() const { return m_history.position(); }
    const ListHistory &history() const { return m_history; }
    QList<int> cardIds() const { return m_cardIds; }
    const AutoReview &review() const { return m_review; }

    // FlashCardHost
    void SetFlashMod(int flashMod) override;
    void SetIKnow(int flashMod) override {}
    void ShowWord(const QString &text) override;
    bool ClickAnswer(const ChooseAnswer::Verdict &) override { return true; }
    bool DeleteFlashCardPrompt() override;
    bool ClickAnswer2(int keyCode, int shift) override;
    qint16 hostWindowState() const override;
    void setHostWindowState(qint16 state) override;
    QWidget *hwnd() const override { return const_cast<FrmList *>(this); }
    std::optional<bool> fullScreenRequested(FlashCard &view, bool on) override;

    // Commands (public for tests).
    void CmbList_Click();
    void CmdBack_Click();
    void CmdMove_Click();
    void CmdSort_Click();
    void CmdAutoReview_Click();
    void CmdNext_Click();
    void CmdPrevious_Click();
    void sortBy(const QString &order);
    void PicHorizontal_MouseMove(Qt::MouseButtons buttons, int y);
    void PicVertical_MouseMove(Qt::MouseButtons buttons, int x);

    // Timers' steps.
    void TmrResize_Timer();
    void TmrAutoReview_Timer();
    void TimShowWord_Timer();

    // Design places of the views and splitters, in twips (Top below 0: out of sight).
    QRect twipsRect(const QWidget *w) const;

    QComboBox *CmbList = nullptr;
    QPushButton *CmdBack = nullptr;
    QPushButton *CmdMove = nullptr;
    QPushButton *CmdSort = nullptr;
    QPushButton *CmdAutoReview = nullptr;
    FlashCard *FlashCard1 = nullptr;
    FlashCard *FlashCard2 = nullptr;
    QWidget *PicHorizontal = nullptr;
    QWidget *PicVertical = nullptr;
    QWidget *PicStatus = nullptr;
    QPushButton *CmdPrevious = nullptr;
    QPushButton *CmdNext = nullptr;
    QLabel *Label1 = nullptr;
    QMenu *MnuSort = nullptr;
    QAction *MnuSortTitle = nullptr;
    QAction *MnuSortBoxNumber = nullptr;
    QAction *MnuSortBoxNumberRev = nullptr;
    QAction *MnuSortNumber = nullptr;
    QAction *MnuSortAsk = nullptr;

    QTimer TmrResize;
    QTimer TmrAutoReview;
    QTimer TimShowWord;
    QTimer TimUnload;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FrmList(QWidget *parent = nullptr);

    enum ShowFlag { Asked = 1, Relisting = 2 };
    // Builds the list of a key; false when the key found nothing and the list shown stays.
    bool showList(const QString &listKey, const QString &order, int flags);
    bool viewsLocked() const;
    bool leaveEditing(); // the edit guard: true when the user agrees to leave an edited card
    // Asked at a close: false when the user cancelled or a save failed.
    bool askUnsavedEdits();
    void selectEntry(int index);
    void syncReviewTimer();
    void showReviewState();
    void Form_Unload();
    void place(QWidget *w, double left, double top, double width, double height);
    bool quiet() const;
    void resizeSoon();

    QList<int> m_cardIds; // by entry
    QStringListModel *m_entries = nullptr;
    QString m_listCardIds;
    QString m_showWordKey;
    ListHistory m_history;
    AutoReview m_review;
    CardPairLayout m_layout;
    bool m_unloaded = false;

    static inline QPointer<FrmList> s_instance;
};
