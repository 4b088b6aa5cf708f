#pragma once

#include "cardview/flashcardhost.h"

#include <QWidget>
#include <QPointer>
#include <QRectF>
#include <QTimer>

class FlashCard;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
struct AddCardOpening;

// The add-card window: a title, the two card views of a new card side by side (side A left),
// Add, Clear and Exit, a settings menu, the group and tags the card will get, and a prompt line.
// One window at a time; it needs an open set and asks for one when none is open.
class FrmAdd : public QWidget, public FlashCardHost
{
    Q_OBJECT

public:
    // 1: a successful add clears the window for the next card; anything else closes it. Set by
    // the openers, kept for the rest of the run.
    static inline qint16 KeepAddFormOpen = 0;

    // The open window, or a new one loaded over the open set (after the set choice when none is
    // open); nullptr when no set is open afterwards.
    static FrmAdd *load();
    static FrmAdd *instance();
    // Opens the window for an opener with what the opener puts into it.
    static void open(const AddCardOpening &opening);

    ~FrmAdd() override;

    FlashCard *flashCard(int index) const { return index == 1 ? m_sideA : m_sideB; }

    // FlashCardHost
    std::optional<QString> labelIDs() const override { return m_labelIds; }
    bool setLabelIDs(const QString &ids) override;
    void ShowWord(const QString &text) override;
    bool CanShowWord() const override;
    void SetFlashMod(int flashMod) override;
    void SetIKnow(int flashMod) override {}
    bool DeleteFlashCardPrompt() override { return true; }
    bool ClickAnswer2(int keyCode, int shift) override;
    qint16 hostWindowState() const override;
    void setHostWindowState(qint16 state) override;
    QWidget *hwnd() const override { return const_cast<FrmAdd *>(this); }
    std::optional<bool> fullScreenRequested(FlashCard &view, bool on) override;

    // Commands
    void CmdAdd_Click();
    void CmdClear_Click();
    void CmdExit_Click();
    void CmdSetting_Click();
    void MnuSetDefault_Click();
    void MnuDefaultTest_Click();

    // Timers' steps (public for tests).
    void TmrResize_Timer();
    void TimShowWord_Timer();
    void TmrPrompt_Timer();

    // Design places of the two views, in twips (Top below 0: off the window).
    QRectF viewRect(int index) const { return index == 1 ? m_rectA : m_rectB; }

    QLabel *Label1 = nullptr;
    QLineEdit *TxtTitle = nullptr;
    QPushButton *CmdSetting = nullptr;
    QLabel *LblGroup = nullptr;
    QLabel *LblPrompt = nullptr;
    QWidget *PicButtons = nullptr;
    QPushButton *CmdAdd = nullptr;
    QPushButton *CmdClear = nullptr;
    QPushButton *CmdExit = nullptr;
    QMenu *MnuSetting = nullptr;
    QAction *MnuSetDefault = nullptr;
    QAction *MnuDefaultTest = nullptr;
    QTimer TmrResize;
    QTimer TimShowWord;
    QTimer TmrPrompt;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit FrmAdd(QWidget *parent = nullptr);
    void SetObjects();
    // Stores the card on show; false when it was not stored (refused, cancelled or failed).
    bool addCard();
    // Something typed or picked that is not stored yet.
    bool hasUnaddedCard() const;
    void placeView(int index);
    void placeViews();

    FlashCard *m_sideA = nullptr;
    FlashCard *m_sideB = nullptr;
    QRectF m_rectA;
    QRectF m_rectB;
    QString m_labelIds;
    QString m_shownWord;
    bool m_loaded = false;
    bool m_added = false; // the card on show is the one just stored
    QString m_blankA;     // the sides' texts as a cleared window shows them
    QString m_blankB;
    bool m_askOnClose = true;

    static inline QPointer<FrmAdd> s_instance;
};
