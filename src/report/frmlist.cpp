#include "frmlist.h"

#include "cardlistquery.h"

#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/speechclient.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/dberror.h"
#include "core/formsize.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/ribbonicons.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "core/windowlook.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
constexpr double StatusHeight = 500;

QPushButton *squareButton(QWidget *parent, const QString &name, const QString &toolTip, const QIcon &icon)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setAutoDefault(false);
    return b;
}
} // namespace

FrmList *FrmList::instance()
{
    return s_instance;
}

void FrmList::open(const QString &listKey, const QString &order, const QString &listCardIds)
{
    // A window of its own rather than one over the main window: the add-card window opens it
    // while the main window is minimised, and a window over a minimised one is not shown.
    if (!s_instance || s_instance->m_unloaded)
        s_instance = new FrmList;
    FrmList *w = s_instance;
    if (CardListQuery::kindOf(listKey) == CardListQuery::Kind::List)
        w->m_listCardIds = listCardIds;
    w->ShowList(listKey, order);
    if (!w->m_unloaded && !w->TimUnload.isActive()) {
        ShowListWindow(w, w->numHistory());
        w->raise();
        w->activateWindow();
    }
}

void FrmList::closeList()
{
    if (s_instance)
        s_instance->close();
}

FrmList::FrmList(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("List"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    resize(twipsToPixels(9600), twipsToPixels(7200));
    // Both card views keep their command strips and a few lines of text.
    setMinimumSize(twipsToPixels(6000), twipsToPixels(6000));

    CmbList = isolatingComboBox(this);
    CmbList->setObjectName(QStringLiteral("CmbList"));
    CmbList->setFont(tahomaFont(12));
    CmbList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CmbList->setMinimumContentsLength(4);
    m_entries = new QStringListModel(this);
    CmbList->setModel(m_entries);
    // Tens of thousands of entries open at once when every row has one height.
    if (auto *rows = qobject_cast<QListView *>(CmbList->view()))
        rows->setUniformItemSizes(true);
    connect(CmbList, &QComboBox::activated, this, [this] { CmbList_Click(); });

    const QStyle *st = style();
    CmdBack = squareButton(this, QStringLiteral("CmdBack"), QStringLiteral("Last List"),
                           // "Back" points to the reading direction's start; the style mirrors
                           // it only for a right-to-left application, not for one window.
                           st->standardIcon(isRightToLeft() ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    CmdMove = squareButton(this, QStringLiteral("CmdMove"), QStringLiteral("Move/Copy FlashCard(s)"),
                           ribbonImageList().picture(QStringLiteral("I29")));
    CmdSort = squareButton(this, QStringLiteral("CmdSort"), QStringLiteral("Sort FlashCard List"),
                           ribbonImageList().picture(QStringLiteral("I42")));
    CmdAutoReview = squareButton(this, QStringLiteral("CmdAutoReview"), QStringLiteral("Auto Review"),
                                 st->standardIcon(QStyle::SP_MediaPlay));
    connect(CmdBack, &QPushButton::clicked, this, &FrmList::CmdBack_Click);
    connect(CmdMove, &QPushButton::clicked, this, &FrmList::CmdMove_Click);
    connect(CmdSort, &QPushButton::clicked, this, &FrmList::CmdSort_Click);
    connect(CmdAutoReview, &QPushButton::clicked, this, &FrmList::CmdAutoReview_Click);

    FlashCard2 = new FlashCard(this);
    FlashCard2->setObjectName(QStringLiteral("FlashCard2"));
    FlashCard2->setHost(this);
    FlashCard2->setVisible(false);
    FlashCard1 = new FlashCard(this);
    FlashCard1->setObjectName(QStringLiteral("FlashCard1"));
    FlashCard1->setHost(this);
    FlashCard1->setVisible(false);

    PicHorizontal = CardPairLayout::newSplitter(this, QStringLiteral("PicHorizontal"), Qt::Horizontal);
    PicVertical = CardPairLayout::newSplitter(this, QStringLiteral("PicVertical"), Qt::Vertical);

    PicStatus = new QWidget(this);
    PicStatus->setObjectName(QStringLiteral("PicStatus"));
    CmdPrevious = kitButton(PicStatus, QStringLiteral("CmdPrevious"), QStringLiteral("<&Previous"));
    CmdNext = kitButton(PicStatus, QStringLiteral("CmdNext"), QStringLiteral("&Next>"));
    for (QPushButton *b : {CmdPrevious, CmdNext})
        b->setAutoDefault(false);
    connect(CmdPrevious, &QPushButton::clicked, this, &FrmList::CmdPrevious_Click);
    connect(CmdNext, &QPushButton::clicked, this, &FrmList::CmdNext_Click);
    Label1 = new QLabel(PicStatus);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    Label1->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);

    MnuSort = new QMenu(QStringLiteral("Sort By"), this);
    MnuSort->setObjectName(QStringLiteral("MnuSort"));
    const auto sortEntry = [this](const char *name, const QString &caption, const char *order) {
        QAction *a = MnuSort->addAction(caption);
        a->setObjectName(QLatin1String(name));
        const QString clause = QLatin1String(order);
        connect(a, &QAction::triggered, this, [this, clause] { sortBy(clause); });
        return a;
    };
    MnuSortTitle = sortEntry("MnuSortTitle", QStringLiteral("&Title"), " order by title ");
    MnuSortBoxNumber = sortEntry("MnuSortBoxNumber", QStringLiteral("&Box Number"), " order by boxnumber ");
    MnuSortBoxNumber->setVisible(false);
    MnuSortBoxNumberRev =
        sortEntry("MnuSortBoxNumberRev", QStringLiteral("&Box Number"), " order by boxnumber desc ");
    MnuSortNumber = sortEntry("MnuSortNumber", QStringLiteral("&Number"), " order by flashcardnumber ");
    MnuSortAsk = sortEntry("MnuSortAsk", QStringLiteral("Last Asked"), " order by lastaskdate desc ");

    TmrResize.setInterval(20);
    TmrAutoReview.setInterval(1000);
    TimShowWord.setInterval(100);
    TimUnload.setInterval(100);
    connect(&TmrResize, &QTimer::timeout, this, &FrmList::TmrResize_Timer);
    connect(&TmrAutoReview, &QTimer::timeout, this, &FrmList::TmrAutoReview_Timer);
    connect(&TimShowWord, &QTimer::timeout, this, &FrmList::TimShowWord_Timer);
    connect(&TimUnload, &QTimer::timeout, this, [this] {
        TimUnload.stop();
        close();
    });

    // Load: colours, read mode, size limits and texts.
    applyFormBackColor(this);
    const QColor back = appState().FormBackColor;
    if (back.isValid()) {
        FlashCard1->setBackColor(back);
        FlashCard2->setBackColor(back);
    }
    for (QWidget *w : {PicHorizontal, PicVertical, PicStatus})
        w->setAutoFillBackground(true);
    FlashCard1->setLocked(true);
    FlashCard2->setLocked(true);
    ClampSizeProc(this);
    ApplyLanguage(this, QStringLiteral("FrmList"));
    if (!coreHooks().moveCards) {
        CmdMove->setEnabled(false);
        CmdMove->setToolTip(unavailableToolTip(CmdMove->toolTip()));
    }
    TmrResize_Timer();
}

FrmList::~FrmList()
{
    if (s_instance == this)
        s_instance = nullptr;
}

// --- Showing a list ---------------------------------------------------------------------------------

void FrmList::ShowList(const QString &listKey, const QString &order)
{
    showList(listKey, order, 0);
}

bool FrmList::viewsLocked() const
{
    return FlashCard1->Locked() && FlashCard2->Locked();
}

bool FrmList::leaveEditing()
{
    if (ShowMsgBox(GetLangText(QStringLiteral("%222%")), 4, QString()) != 6)
        return false;
    // The edits are given up: both views go back to their saved text.
    FlashCard1->setLocked(true);
    FlashCard2->setLocked(true);
    return true;
}

bool FrmList::showList(const QString &listKey, const QString &order, int flags)
{
    m_review.newList();
    syncReviewTimer();
    if (!(flags & Asked) && !viewsLocked() && !leaveEditing())
        return false;

    using Kind = CardListQuery::Kind;
    const Kind kind = CardListQuery::kindOf(listKey);
    if (kind == Kind::List && m_listCardIds.isEmpty()) {
        TimUnload.start();
        return false;
    }
    CardListQuery::Rows rows;
    try {
        const AppState &s = appState();
        rows = CardListQuery::rows(listKey, order, m_listCardIds, s.UserId(), s.LibraryId(),
                                   SerialDate::today());
    } catch (const DbError &e) {
        ShowMsgBox(QString::fromUtf8(e.what()), 16, QString());
        return false;
    }
    if (rows.ids.isEmpty()) {
        if (CardListQuery::isStarKey(kind)) {
            ShowMsgBox(GetLangText(QStringLiteral("%129%")), 0, QString());
            TimUnload.start();
        } else if (kind == Kind::List) {
            TimUnload.start();
        } else {
            // The list shown stays; a window that showed none closes.
            if (!(flags & Relisting))
                ShowMsgBox(GetLangText(QStringLiteral("%213%")), 0, QString());
            if (m_history.position() == 0)
                TimUnload.start();
        }
        return false;
    }

    // A re-listing of the key shown keeps its place in the history.
    const bool sameKey = m_history.position() > 0 && m_history.key(m_history.position()) == listKey;
    if (order == CardListQuery::DefaultOrder && kind != Kind::List && !((flags & Relisting) && sameKey))
        m_history.record(listKey);
    m_cardIds = rows.ids;
    // Each title keeps its own direction, an English one in a Persian window too, as the list
    // draws it.
    m_entries->setStringList(rows.texts);
    setWindowTitle(listKey);
    selectEntry(0);
    return true;
}

void FrmList::selectEntry(int index)
{
    if (index < 0 || index >= m_cardIds.size())
        return;
    CmbList->setCurrentIndex(index);
    CmbList_Click();
}

void FrmList::CmbList_Click()
{
    m_review.entryChosen();
    syncReviewTimer();
    SetCmbList();
}

void FrmList::SetCmbList()
{
    if ((!FlashCard1->Locked() || (!FlashCard2->isHidden() && !FlashCard2->Locked())) && !leaveEditing())
        return;
    const int index = CmbList->currentIndex();
    if (index < 0 || index >= m_cardIds.size())
        return;
    SetFlashcards(m_cardIds.at(index));
    CmdPrevious->setEnabled(index > 0);
    CmdNext->setEnabled(index < m_cardIds.size() - 1);
    if (TmrAutoReview.isActive()) {
        TmrAutoReview.stop();
        TmrAutoReview.start();
    }
    CmbList->setFocus();
}

void FrmList::SetFlashcards(int cardId)
{
    std::optional<FlashCardRecord> card;
    try {
        card = FlashCardRecord::load(cardId);
    } catch (const DbError &) {
    }
    if (!card)
        return; // the views keep the card they show
    StopPlayback();
    // Side B is revealed without being read; side A, loaded last, is read when revealed.
    FlashCardSide b = card->side(1);
    b.reveal = true;
    b.label = GetLangText(QStringLiteral("%173%"));
    b.readStatus = 0;
    b.silent = true;
    FlashCardSide a = card->side(0);
    a.reveal = true;
    a.label =
        GetLangText(QStringLiteral("%171%")) + QLatin1Char(' ') + QString::number(card->flashcardnumber);
    a.readStatus = 1;
    a.title = card->title;
    a.silent = false;
    ShowFlashCardSide(*FlashCard2, b);
    ShowFlashCardSide(*FlashCard1, a);
    FlashCard2->setVisible(card->flashmod & FlashCard::ModeSideB);
    Label1->setText(InInterfaceDigits(
        GetLangText(QStringLiteral("%109%")) + QString::number(CmbList->currentIndex() + 1) +
        GetLangText(QStringLiteral("%5%")) + QString::number(CmbList->count())));
    resizeSoon();
}

// --- Commands -------------------------------------------------------------------------------------

void FrmList::CmdNext_Click()
{
    selectEntry(CmbList->currentIndex() + 1);
}

void FrmList::CmdPrevious_Click()
{
    selectEntry(CmbList->currentIndex() - 1);
}

void FrmList::CmdBack_Click()
{
    if (m_history.position() < 2) {
        close();
        return;
    }
    // The history moves only once the user has agreed to leave an edited card.
    m_review.newList();
    syncReviewTimer();
    if (!viewsLocked() && !leaveEditing())
        return;
    const int before = m_history.position();
    QString key;
    m_history.stepBack(key);
    if (!showList(key, CardListQuery::DefaultOrder, Asked))
        m_history.setPosition(before);
}

void FrmList::CmdMove_Click()
{
    if (!coreHooks().moveCards)
        return;
    const QString caption = windowTitle();
    const CardListQuery::Kind kind = CardListQuery::kindOf(caption);
    const bool scope = CardListQuery::isStarKey(kind) || kind == CardListQuery::Kind::List;
    coreHooks().moveCards(this, scope ? caption : QString(), FlashCard1->id(), m_listCardIds);
}

void FrmList::CmdSort_Click()
{
    popupMenuBelow(MnuSort, CmdSort);
}

void FrmList::sortBy(const QString &order)
{
    showList(windowTitle(), order, 0);
}

void FrmList::CmdAutoReview_Click()
{
    m_review.buttonClicked(CmbList->currentIndex());
    syncReviewTimer();
}

void FrmList::syncReviewTimer()
{
    if (!m_review.timerActive())
        TmrAutoReview.stop();
    else if (!TmrAutoReview.isActive())
        TmrAutoReview.start();
    showReviewState();
}

void FrmList::showReviewState()
{
    const bool on = m_review.running();
    CmdAutoReview->setIcon(style()->standardIcon(on ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    CmdAutoReview->setProperty("reviewing", on);
}

bool FrmList::quiet() const
{
    if (QuietCheck)
        return QuietCheck();
    if (IsSpeechRunning())
        return false;
    const QMediaPlayer *player = MainPlayer::current();
    return !player || player->playbackState() != QMediaPlayer::PlayingState;
}

void FrmList::TmrAutoReview_Timer()
{
    const AutoReview::Step step = m_review.tick(quiet(), CmbList->count(), viewsLocked());
    switch (step) {
    case AutoReview::Step::Wait:
    case AutoReview::Step::Stopped:
        break;
    case AutoReview::Step::Select:
        selectEntry(m_review.index());
        break;
    case AutoReview::Step::ReadSideB:
        FlashCard2->Read(2);
        break;
    }
    syncReviewTimer();
}

// --- The card views' host -----------------------------------------------------------------------------

void FrmList::SetFlashMod(int flashMod)
{
    FlashCard2->setVisible(flashMod & FlashCard::ModeSideB);
    resizeSoon();
}

void FrmList::ShowWord(const QString &text)
{
    m_showWordKey = text;
    TimShowWord.start();
}

void FrmList::TimShowWord_Timer()
{
    TimShowWord.stop();
    ShowList(m_showWordKey, CardListQuery::DefaultOrder);
}

bool FrmList::DeleteFlashCardPrompt()
{
    const QString key = windowTitle();
    // Deferred: the view that deleted its card is still in its handler.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            if (showList(key, CardListQuery::DefaultOrder, Asked | Relisting))
                return;
            if (CardListQuery::kindOf(key) == CardListQuery::Kind::List || m_history.position() < 2)
                close(); // nothing of the list is left
            else
                CmdBack_Click();
        },
        Qt::QueuedConnection);
    return true;
}

bool FrmList::ClickAnswer2(int keyCode, int shift)
{
    switch (keyCode) {
    case 65: // A
    case 66: // B
    {
        FlashCard *view = keyCode == 65 ? FlashCard1 : FlashCard2;
        if (shift == 1) {
            if (view->Audiofilename().isEmpty())
                view->RecAudioMnu_Click();
            else if (appState().TextToSpeechA)
                SpeakText(keyCode == 65 ? QStringLiteral("Side A already has audio file.")
                                        : QStringLiteral("Side B already has audio file."));
        } else if (shift == 0) {
            view->Read(1);
        }
        break;
    }
    case 8: // Backspace
        QMetaObject::invokeMethod(this, &FrmList::CmdBack_Click, Qt::QueuedConnection);
        break;
    case 27: // Esc
        close();
        break;
    case 35: // End
    case 88: // X
        StopPlayback();
        break;
    default:
        break;
    }
    return true;
}

qint16 FrmList::hostWindowState() const
{
    const Qt::WindowStates st = windowState();
    if (st & Qt::WindowMinimized)
        return 1;
    if (st & Qt::WindowMaximized)
        return 2;
    return 0;
}

void FrmList::setHostWindowState(qint16 state)
{
    setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

std::optional<bool> FrmList::fullScreenRequested(FlashCard &view, bool on)
{
    QString response;
    if (m_layout.viewEvent(FlashCard1, FlashCard2, &view, QStringLiteral("fullscreen"),
                           on ? QStringLiteral("True") : QStringLiteral("False"), response)) {
        resizeSoon();
    } else if (twipsRect(FlashCard1).top() < 0 || twipsRect(FlashCard2).top() < 0) {
        PicHorizontal->setVisible(false);
        PicVertical->setVisible(false);
    }
    return on;
}

// --- Layout -------------------------------------------------------------------------------------

void FrmList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSoon();
}

void FrmList::resizeSoon()
{
    if (!isMinimized())
        TmrResize.start();
}

QRect FrmList::twipsRect(const QWidget *w) const
{
    return m_layout.rect(w);
}

void FrmList::place(QWidget *w, double left, double top, double width, double height)
{
    m_layout.place(w, left, top, width, height);
}

void FrmList::TmrResize_Timer()
{
    TmrResize.stop();
    if (isMinimized())
        return;
    const AppState &s = appState();
    const double innerW = pixelsToTwips(width());
    const double innerH = pixelsToTwips(height());

    // The list and its four square buttons in one row at the top.
    const double comboH = pixelsToTwips(CmbList->sizeHint().height());
    const double side = comboH;
    const double buttonsW = 4 * (side + 60);
    place(CmbList, 120, 120, std::max(0.0, innerW - 240 - buttonsW), comboH);
    double left = innerW - 120 - buttonsW + 60;
    for (QPushButton *b : {CmdBack, CmdMove, CmdSort, CmdAutoReview}) {
        place(b, left, 120, side, side);
        left += side + 60;
    }

    const double H = std::round(innerH - StatusHeight - 360 - comboH);
    const double T = comboH + 240;
    const bool sideB = !FlashCard2->isHidden();
    if (s.FlashCardPosition != 0) {
        const double W = innerW - 240;
        const double h1 = sideB
                              ? CardPairLayout::firstLength(H * s.FlashCardPositionPercentH / 100.0, H - 120,
                                                            CardPairLayout::minimumHeight(FlashCard1),
                                                            CardPairLayout::minimumHeight(FlashCard2))
                              : H;
        place(FlashCard1, 120, T, W, h1);
        const QRect a = twipsRect(FlashCard1);
        const double h2 = H - a.height() - 120;
        place(FlashCard2, 120, T + H - h2, W, h2);
        PicVertical->setVisible(false);
        PicHorizontal->setVisible(sideB);
        place(PicHorizontal, a.left(), a.top() + a.height(), a.width(), 100);
    } else {
        const double W = innerW - 360;
        const double w1 = sideB ? CardPairLayout::firstLength(W * s.FlashCardPositionPercentV / 100.0, W,
                                                              CardPairLayout::minimumWidth(FlashCard1),
                                                              CardPairLayout::minimumWidth(FlashCard2))
                                : W + 120;
        place(FlashCard1, 120, T, w1, H);
        const QRect a = twipsRect(FlashCard1);
        const double w2 = W - a.width();
        place(FlashCard2, W - w2 + 240, T, w2, H);
        PicHorizontal->setVisible(false);
        PicVertical->setVisible(sideB);
        place(PicVertical, a.left() + a.width(), a.top(), 120, a.height());
    }

    place(PicStatus, 0, innerH - StatusHeight, innerW, StatusHeight);
    const double buttonW = pixelsToTwips(CmdNext->width());
    const double buttonH = pixelsToTwips(CmdNext->height());
    const double buttonTop = (StatusHeight - buttonH) / 2;
    place(CmdNext, innerW / 2 + 30, buttonTop, buttonW, buttonH);
    const double previousLeft = innerW / 2 + 30 - pixelsToTwips(CmdPrevious->width()) - 30;
    place(CmdPrevious, previousLeft, buttonTop, pixelsToTwips(CmdPrevious->width()), buttonH);
    // The position stands before the two buttons.
    place(Label1, 120, 0, std::max(0.0, previousLeft - 180), StatusHeight);
}

void FrmList::PicHorizontal_MouseMove(Qt::MouseButtons buttons, int y)
{
    if (m_layout.dragStacked(buttons, PicHorizontal, FlashCard1, FlashCard2, y))
        resizeSoon();
}

void FrmList::PicVertical_MouseMove(Qt::MouseButtons buttons, int x)
{
    if (m_layout.dragSideBySide(buttons, PicVertical, x, this))
        resizeSoon();
}

bool FrmList::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == PicHorizontal || watched == PicVertical) && event->type() == QEvent::MouseMove) {
        const auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        if (watched == PicHorizontal)
            PicHorizontal_MouseMove(m->buttons(), pos.y());
        else
            PicVertical_MouseMove(m->buttons(), pos.x());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Unload ---------------------------------------------------------------------------------------

void FrmList::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window wherever the focus is (a card view's Esc comes through ClickAnswer2).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!m_unloaded)
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmList::closeEvent(QCloseEvent *event)
{
    // Every close (Esc, the close box, the program's end) asks for a card being edited, as an answer
    // in the study view does: Cancel, or a Yes whose store failed, keeps the window with the words.
    if (!m_unloaded && !askUnsavedEdits()) {
        event->ignore();
        return;
    }
    Form_Unload();
    QWidget::closeEvent(event);
}

bool FrmList::askUnsavedEdits()
{
    const auto sideAEditing = [this] { return !FlashCard1->Locked(); };
    const auto sideBEditing = [this] { return !FlashCard2->isHidden() && !FlashCard2->Locked(); };
    const bool sideA = sideAEditing();
    const bool sideB = sideBEditing();
    if (!sideA && !sideB)
        return true;
    const int answer = ShowMsgBox(GetLangText(QStringLiteral("%223%")), 3, QString());
    if (answer == 2)
        return false;
    if (answer == 6) {
        if (sideA)
            FlashCard1->CmdSave_Click();
        if (sideB)
            FlashCard2->CmdSave_Click();
        return !sideAEditing() && !sideBEditing();
    }
    return true;
}

void FrmList::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    for (QTimer *t : {&TmrResize, &TmrAutoReview, &TimShowWord, &TimUnload})
        t->stop();
    FlashCard1->StopVideo();
    FlashCard2->StopVideo();
    if (isVisible()) {
        try {
            SaveListWindowRect(this);
        } catch (const DbError &) {
            // The window opens at its last kept place next time.
        }
    }
    m_history.clear();
}
