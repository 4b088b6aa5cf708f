#include "quendal.h"

#include "studydisplay.h"
#include "studyhooks.h"
#include "studyribbon.h"
#include "studyshortcuts.h"

#include "cards/cardsidestore.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/speechclient.h"
#include "cardview/flashcard.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/frmdelay.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/focusreturn.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <algorithm>
#include <functional>
#include <utility>
#include <cmath>

namespace {

// The control Tab (or Back Tab) goes to from the window's focus, by the toolkit's own rules,
// passing over the controls passOver names; null when there is none.
QWidget *nextTabStop(QWidget *window, bool next, const std::function<bool(const QWidget *)> &passOver)
{
    const Qt::FocusPolicy tabFlag =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls ? Qt::TabFocus
                                                                                     : Qt::StrongFocus;
    QWidget *from = window->focusWidget() ? window->focusWidget() : window;
    QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain();
    for (int guard = 0; w && w != from && guard < 100000; ++guard) {
        QWidget *proxy = w->focusProxy();
        for (int depth = 0; proxy && proxy->focusProxy() && depth < 100; ++depth)
            proxy = proxy->focusProxy();
        const QWidget *taker = proxy ? proxy : w;
        const bool takesTab = taker->isEnabled() && (taker->focusPolicy() & tabFlag) == tabFlag;
        // Tab leaves a compound control by its last part and Back Tab by its first.
        const bool composite = proxy && (next ? proxy->isAncestorOf(w) : w->isAncestorOf(proxy));
        if (takesTab && !composite && w->isVisibleTo(window) && w->isEnabled() && proxy != from &&
            !passOver(w))
            return w;
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    }
    return nullptr;
}

QPushButton *answerButton(QWidget *parent, const char *name, const QString &caption, const QString &toolTip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(toolTip);
    b->setFont(tahomaFont(9.75));
    // Tab reaches it; a click leaves the keys with the key sink.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLabel *counterLabel(QWidget *parent, const char *name, const QColor &color, const QString &toolTip)
{
    auto *l = new QLabel(interfaceNumber(0), parent);
    l->setObjectName(QLatin1String(name));
    QFont f = tahomaFont(12);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    l->setToolTip(toolTip);
    l->adjustSize();
    return l;
}

void paintBack(QWidget *w, const QColor &color)
{
    if (!w || !color.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

void Quendal::reportDbError(const DbError &e)
{
    ShowMsgBox(QString::fromUtf8(e.what()), 16, QString());
}

Quendal::Quendal(QWidget *parent) : QWidget(parent)
{
    // Persian lays the whole view out mirrored: ribbon, group panel, card views and status strip.
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    buildControls();

    // A box set by hand in a card view reaches the due cards from the store that wrote it, so the
    // index need not read the set again.
    CardSideStore &store = CardSideStore::instance();
    connect(&store, &CardSideStore::aboutToChange, this, [this](int, CardSideStore::Changes what) {
        if (what & CardSideStore::Box)
            m_counterBeforeStore = DueIndex::changeCounter();
    });
    // A change to the card on show refused because another window moved or deleted it: the view
    // lets the card go once the refusing handler has returned.
    connect(&store, &CardSideStore::cardMissing, this, [this](int id) {
        if (!m_session.CardShown || id != m_session.CurrentFlashcardId || m_cardLeft)
            return;
        m_cardLeft = true; // no answer for it meanwhile
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_cardLeft)
                    dropCardThatLeft();
            },
            Qt::QueuedConnection);
    });
    connect(&store, &CardSideStore::changed, this, [this](const CardSideStore::Changed &c) {
        DueIndex &index = m_session.index();
        if (!(c.what & CardSideStore::Box) || !index.isLoaded())
            return;
        index.update(c.cardId, c.box, c.nextAskDate, false);
        index.markSynced(m_counterBeforeStore);
    });
    // Any write of a card may change what the views filled ahead would show (a title marked in
    // their text, the card itself).
    connect(&store, &CardSideStore::changed, m_fillAhead, &StudyFillAhead::forget);

    auto timer = [this](QTimer &t, int interval, bool singleShot, void (Quendal::*handler)()) {
        t.setInterval(interval);
        t.setSingleShot(singleShot);
        connect(&t, &QTimer::timeout, this, handler);
    };
    timer(TmrAns, 100, true, &Quendal::TmrAns_Timer);
    timer(TmrAudio, 500, false, &Quendal::TmrAudio_Timer);
    timer(TmrGroup, 3000, true, &Quendal::TmrGroup_Timer);
    timer(Timer1, 4000, true, &Quendal::Timer1_Timer);
    timer(TmrNext, 800, true, &Quendal::TmrNext_Timer);
    timer(TmrResize, 200, true, &Quendal::TmrResize_Timer);
    timer(TimShowWord, 100, true, &Quendal::TimShowWord_Timer);
    TmrAudio.start();
    Timer1.start();
    TmrResize.start();

    // The key sink and the keys the card views pass on, function keys while the main window is
    // active, and the copy-and-add hot key.
    m_shortcuts = new StudyShortcuts([this] { return shortcutState(); }, this);
    connect(m_shortcuts, &StudyShortcuts::triggered, this,
            [this](StudyShortcuts::Command c, int argument) { runShortcut(c, argument); });
    m_shortcuts->watchKeySink(TxtKeyPress, [this] {
        return !m_session.CardShown || (FlashCard1->Locked() && FlashCard2->Locked());
    });
    m_shortcuts->watchSinkStandIn(Label1);
    m_shortcuts->watchKeyPassers({CmdUserName, CmdIknow1, CmdIKnow, cmdDontKnow, CmdOkMore, CmdBack});
    // When a window over the view closes, the key sink keeps the focus, so that the study keys
    // work at once, and a screen reader hears of the card on show, which it can read, instead.
    FocusReturn::setStandIn(TxtKeyPress, [this]() -> QWidget * {
        for (FlashCard *card : {FlashCard1, FlashCard2}) {
            if (card && !card->isHidden() && card->Locked() && FocusReturn::isNamedControl(card->RTBHwnd()))
                return card->RTBHwnd();
        }
        return nullptr;
    });
    m_shortcuts->watchFunctionKeys(this);
    m_shortcuts->startHotKey();

    start();
}

Quendal::~Quendal()
{
    // The card views call their host while they go; they go first.
    delete FlashCard1;
    FlashCard1 = nullptr;
    delete FlashCard2;
    FlashCard2 = nullptr;
    delete m_fillAhead;
    m_fillAhead = nullptr;
}

std::array<FlashCard *, 4> Quendal::cardViews() const
{
    return {FlashCard1, FlashCard2, m_fillAhead->spareA(), m_fillAhead->spareB()};
}

void Quendal::buildControls()
{
    ACPRibbon1 = new ACPRibbon(this);
    ACPRibbon1->setObjectName(QStringLiteral("ACPRibbon1"));
    LblKnow = counterLabel(ACPRibbon1, "LblKnow", colorFromWin(0x00C000), QStringLiteral("Passed"));
    LblDontKnow =
        counterLabel(ACPRibbon1, "LblDontKnow", colorFromWin(0x0000C0), QStringLiteral("Not passed"));
    Lb1LibraryName = new QLabel(ACPRibbon1);
    Lb1LibraryName->setObjectName(QStringLiteral("Lb1LibraryName"));
    Lb1LibraryName->setFont(tahomaFont(10.5));
    Lb1LibraryName->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // Side A and side B: which view is which changes as the views filled ahead come on show.
    FlashCard1 = new FlashCard(this);
    FlashCard1->setHost(this);
    FlashCard1->setVisible(false);
    FlashCard2 = new FlashCard(this);
    FlashCard2->setHost(this);
    FlashCard2->setVisible(false);
    // The two views the next card is filled into ahead of time.
    m_fillAhead = new StudyFillAhead(this, FlashCard1, FlashCard2, this, m_session, m_layout,
                                     [this] { return !TmrNext.isActive() && isVisible(); });

    PicStatus = new QWidget(this);
    PicStatus->setObjectName(QStringLiteral("PicStatus"));
    // The bar's box is drawn, so that its text reads as inside the bar however little has played.
    auto *audioBox = new QFrame(PicStatus);
    audioBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    PicAudio = audioBox;
    PicAudio->setObjectName(QStringLiteral("PicAudio"));
    LblAudio2 = new QLabel(PicAudio);
    LblAudio2->setObjectName(QStringLiteral("LblAudio2"));
    LblAudio2->setAutoFillBackground(true);
    paintBack(LblAudio2, colorFromWin(0x00FF00));
    Lb1Audio = new QLabel(PicAudio);
    Lb1Audio->setObjectName(QStringLiteral("Lb1Audio"));
    Lb1Audio->setAlignment(Qt::AlignCenter);
    Lb1Audio->setFont(tahomaFont(6));
    Lb1Audio->setAttribute(Qt::WA_TranslucentBackground);
    Lb1Audio->installEventFilter(this);
    PicAudio->setVisible(false);

    PicButtons = new QWidget(PicStatus);
    PicButtons->setObjectName(QStringLiteral("PicButtons"));
    CmdIknow1 = answerButton(PicButtons, "CmdIknow1", QStringLiteral("I Know"), QString());
    CmdIKnow = answerButton(PicButtons, "CmdIKnow", QStringLiteral("I Know"), QStringLiteral("I Know"));
    cmdDontKnow = answerButton(PicButtons, "cmdDontKnow", QStringLiteral("I Don't Know"),
                               QStringLiteral("I Don't Know"));
    CmdOkMore = answerButton(PicButtons, "CmdOkMore", QStringLiteral("..."), QStringLiteral("Other Options"));
    CmdBack = answerButton(PicButtons, "CmdBack", QStringLiteral("Undo"), QStringLiteral("Undo(Back Space)"));
    // Made after CmdIknow1, it lies over it and stays first in reading and Tab order; the stand-in
    // shows while it is hidden.
    standInFor(CmdIknow1, CmdIKnow);
    CmdUserName = answerButton(PicStatus, "CmdUserName", appState().UserName,
                               QStringLiteral("Change User / FlashCard set"));
    Label1 = new QLabel(PicStatus);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(tahomaFont(9));
    focusFrame(Label1); // it holds the focus while no card is on show

    PicUser = new QLabel(this);
    PicUser->setObjectName(QStringLiteral("PicUser"));
    PicUser->setScaledContents(true);

    TxtKeyPress = new QLineEdit(QStringLiteral("Text1"), this);
    TxtKeyPress->setObjectName(QStringLiteral("TxtKeyPress"));
    TxtKeyPress->setReadOnly(true);
    hideFromScreenReaders(TxtKeyPress); // it only takes the keys; the views and buttons are read

    PicHorizontal = CardPairLayout::newSplitter(this, QStringLiteral("PicHorizontal"), Qt::Horizontal);
    PicVertical = CardPairLayout::newSplitter(this, QStringLiteral("PicVertical"), Qt::Vertical);

    OkMoreMnu = new QMenu(this);
    OkMoreMnu->setObjectName(QStringLiteral("OkMoreMnu"));
    DontAskMnu = OkMoreMnu->addAction(QStringLiteral("Don't ask again!"));
    DontAskMnu->setObjectName(QStringLiteral("DontAskMnu"));
    DontAskMnu->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    DontAskMnu->setShortcutContext(Qt::WidgetShortcut); // shown only; the key sink acts on it
    MnuAskTomorrow = OkMoreMnu->addAction(QStringLiteral("Ask Tomorrow "));
    MnuAskTomorrow->setObjectName(QStringLiteral("MnuAskTomorrow"));
    MnuAskTomorrow->setShortcut(QKeySequence(Qt::Key_F9));
    MnuAskTomorrow->setShortcutContext(Qt::WidgetShortcut);
    FlashCardPositionMnu = new QMenu(QStringLiteral("FlashCardPosition"), this);
    FlashCardPositionMnu->setObjectName(QStringLiteral("FlashCardPositionMnu"));
    HorizontalMnu = FlashCardPositionMnu->addAction(QStringLiteral("Horizontal"));
    HorizontalMnu->setObjectName(QStringLiteral("HorizontalMnu"));
    HorizontalMnu->setCheckable(true);
    VerticalMnu = FlashCardPositionMnu->addAction(QStringLiteral("Vertical"));
    VerticalMnu->setObjectName(QStringLiteral("VerticalMnu"));
    VerticalMnu->setCheckable(true);

    connect(CmdIKnow, &QPushButton::clicked, this, &Quendal::CmdIKnow_Click);
    connect(CmdIknow1, &QPushButton::clicked, this, &Quendal::CmdIknow1_Click);
    connect(cmdDontKnow, &QPushButton::clicked, this, &Quendal::cmdDontKnow_Click);
    connect(CmdBack, &QPushButton::clicked, this, &Quendal::CmdBack_Click);
    connect(CmdOkMore, &QPushButton::clicked, this, &Quendal::CmdOkMore_Click);
    connect(CmdUserName, &QPushButton::clicked, this, &Quendal::CmdUserName_Click);
    connect(DontAskMnu, &QAction::triggered, this, &Quendal::DontAskMnu_Click);
    connect(MnuAskTomorrow, &QAction::triggered, this, &Quendal::MnuAskTomorrow_Click);
    connect(HorizontalMnu, &QAction::triggered, this, &Quendal::HorizontalMnu_Click);
    connect(VerticalMnu, &QAction::triggered, this, &Quendal::VerticalMnu_Click);
}

void Quendal::start()
{
    const AppState &s = appState();
    if (coreHooks().createGroupTree) {
        // Side-panel mode is set by the wiring that makes it.
        CTLesson1 = coreHooks().createGroupTree(this);
        if (CTLesson1) {
            CTLesson1->setObjectName(QStringLiteral("CTLesson1"));
            connect(CTLesson1, SIGNAL(EventTo(int, QString)), this, SLOT(groupChosen()));
            connect(CTLesson1, SIGNAL(Resize()), &TmrResize, SLOT(start()));
        }
    }
    PicUser->resize(PicUserPixels, PicUserPixels);
    // The answer buttons and the counters keep texts of their own kind: mark them first.
    ApplyLanguage(this, QStringLiteral("Quendal"));
    SetLbl(QString(), QString(), QString());
    Lb1LibraryName->setToolTip(s.LibraryName);
    SetObjects();
    const QImage picture = s.LibraryPicture.isNull() ? s.UserPicture : s.LibraryPicture;
    if (!picture.isNull())
        PicUser->setPixmap(QPixmap::fromImage(picture));
    PicUser->setAccessibleName(s.LibraryPicture.isNull()
                                   ? GetLangText(QStringLiteral("pictureof")).arg(s.UserName)
                                   : GetLangText(QStringLiteral("pictureof")).arg(s.LibraryName));
    HorizontalMnu->setChecked(s.FlashCardPosition == 1);
    VerticalMnu->setChecked(s.FlashCardPosition != 1);

    // The rest waits until the main window has placed the view.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FrmDelay delay(this);
            delay.exec();
            SetNextFlashCard();
            m_started = true;
            if (CTLesson1)
                QMetaObject::invokeMethod(CTLesson1, "Load");
            // Back in the main window after another window, the view catches up with it.
            window()->installEventFilter(this);
        },
        Qt::QueuedConnection);
}

void Quendal::catchUp(bool groups)
{
    // The rows of a write still under way (an import letting events run under its progress
    // window) may yet roll back: the view catches up when its window is next activated.
    if (!m_started || Database::inTransaction())
        return;
    m_fillAhead->forget();
    try {
        if (m_session.cardsChanged() && !TmrNext.isActive()) {
            if (!m_session.CardShown) {
                // Nothing on show: a card that has become due comes at once. Nothing due asks no
                // question here.
                if (m_session.countDue() > 0)
                    SetNextFlashCard();
            } else if (!Database::values(QStringLiteral("SELECT 1 FROM flashcard WHERE id=? AND libraryid=?"),
                                         {m_session.CurrentFlashcardId, appState().LibraryId()}, 1)) {
                // The card on show was moved or deleted in another window.
                dropCardThatLeft();
            } else {
                Label1->setText(m_session.statusCaption());
            }
        }
    } catch (const DbError &e) {
        reportDbError(e);
    }
    if (groups && CTLesson1)
        QMetaObject::invokeMethod(CTLesson1, "Load");
    SetLbl(QString(), QString(), QString());
    SetFocus2();
}

void Quendal::groupChosen()
{
    CTLesson1_EventTo();
}

void Quendal::SetObjects()
{
    buildStudyRibbon(ACPRibbon1);
    connect(ACPRibbon1, &ACPRibbon::ButtonClick, this,
            [this](const QString &id, const QString &) { ribbonCommand(id); });
    connect(ACPRibbon1, &ACPRibbon::Resize, this, &Quendal::Resize);
    // Another tab has groups of another width: the user picture may have room again, or not.
    connect(ACPRibbon1, &ACPRibbon::TabClick, this, &Quendal::Resize);
    const QColor back = appState().FormBackColor;
    paintBack(this, back);
    paintBack(PicStatus, back);
    paintBack(PicButtons, back);
    LblKnow->raise();
    LblDontKnow->raise();
    Lb1LibraryName->raise();
}

// --- The next card ------------------------------------------------------------------------------

int Quendal::AddNewFlashcards()
{
    return m_session.AddNewFlashcards();
}

int Quendal::GetMeaning(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                        QString &testText)
{
    return m_tests.GetMeaning(cardId, sideB, sideA, detail, testText);
}

int Quendal::Getfill(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                     QString &testText)
{
    return m_tests.Getfill(cardId, sideB, sideA, detail, testText);
}

int Quendal::GetTestImage(int cardId, QString &sideA, QString &sideAAudio, QString &imgFiles)
{
    return m_tests.GetTestImage(cardId, sideA, sideAAudio, imgFiles);
}

void Quendal::SetNextFlashCard()
{
    if (TmrNext.isActive()) {
        SetFocus2();
        return;
    }
    StopPlayback();
    Database::OpenDB();

    // The learner sees both sides of the card just answered before the next one comes (not of one
    // that has left the set).
    if (!m_cardLeft && (FlashCard1->showState() != 1 || FlashCard2->showState() != 1)) {
        for (FlashCard *v : {FlashCard1, FlashCard2}) {
            if (v->showState() == 0)
                v->setShow(3);
        }
        TmrNext.start();
        m_session.CardShown = false;
        SetFocus2();
        return;
    }

    // Nothing is filled ahead while the next card is sought (new cards may ask questions).
    m_fillAhead->stop();
    try {
        std::optional<FlashCardRecord> card;
        for (;;) {
            const int id = m_session.nextDueCard();
            if (id > 0) {
                // The card filled ahead needs no second read while no row was written since.
                card = m_fillAhead->readAhead(id, Database::totalChanges());
                if (!card)
                    card = FlashCardRecord::load(id);
                if (card)
                    break;
                continue; // gone meanwhile: the index has noticed by now
            }
            const int drawn = AddNewFlashcards();
            if (drawn == StudySession::NothingToShow)
                break;
        }
        if (!card) {
            m_fillAhead->drop();
            FlashCard1->setVisible(false);
            FlashCard2->setVisible(false);
            m_session.CardShown = false;
            showNoCard();
            SetFocus2();
            return;
        }

        const StudyDisplay display = StudyDisplay::decide(*card, appState().AskTestMod, m_tests, m_random);
        if (display.stopPlaybackFirst)
            StopPlayback();
        if (!m_fillAhead->showFor(*card, display)) {
            if (display.sideB)
                ShowFlashCardSide(*FlashCard2, *display.sideB);
            ShowFlashCardSide(*FlashCard1, display.sideA);
        }
        if (display.focusSideA)
            FlashCard1->SetFocus();
        if (display.kind == StudyDisplay::CardItself)
            FlashCard2->setVisible(display.sideBVisible);
        else
            FlashCard2->setVisible(false);

        m_session.CurrentFlashcardId = card->id;
        m_session.CardShown = true;
        Label1->setText(m_session.statusCaption());
        setAnswersEnabled(true);
        FlashCard1->setVisible(true);
        TmrResize.start();
        m_fillAhead->schedule();
    } catch (const DbError &e) {
        m_fillAhead->drop();
        m_session.CardShown = false;
        reportDbError(e);
    }
    SetFocus2();
}

void Quendal::dropCardThatLeft()
{
    m_cardLeft = true;
    m_fillAhead->forget();
    m_session.CardShown = false;
    SetNextFlashCard();
    m_cardLeft = false;
}

void Quendal::showNoCard()
{
    // Nothing to answer until a card comes: by the undo, or when one becomes due.
    Label1->setText(GetLangText(QStringLiteral("studynocard")));
    setAnswersEnabled(false);
}

void Quendal::setAnswersEnabled(bool enabled)
{
    for (QPushButton *b : {CmdIKnow, CmdIknow1, cmdDontKnow, CmdOkMore})
        b->setEnabled(enabled);
}

bool Quendal::answersEnabled() const
{
    return cmdDontKnow->isEnabled();
}

bool Quendal::focusNextPrevChild(bool next)
{
    // The stop is found first and the focus moved once: moved through the spare views' controls
    // on its way, it would have a screen reader read each of them.
    QWidget *stop =
        nextTabStop(window(), next, [this](const QWidget *w) { return m_fillAhead->contains(w); });
    if (!stop)
        return false;
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// --- Answers ------------------------------------------------------------------------------------

bool Quendal::sideAEditing() const
{
    return !FlashCard1->Locked();
}

bool Quendal::sideBEditing() const
{
    return !FlashCard2->Locked() && !FlashCard2->isHidden();
}

int Quendal::askUnsavedEdits()
{
    const bool sideA = sideAEditing();
    const bool sideB = sideBEditing();
    if (!sideA && !sideB)
        return 0;
    const int answer = ShowMsgBox(GetLangText(QStringLiteral("%223%")), 3, QString());
    if (answer == 6) {
        if (sideA)
            FlashCard1->CmdSave_Click();
        if (sideB)
            FlashCard2->CmdSave_Click();
    }
    return answer;
}

bool Quendal::checkUnsavedEdits()
{
    return askUnsavedEdits() != 2;
}

void Quendal::closeEvent(QCloseEvent *event)
{
    // The program's end asks for a side in edit mode as an answer does. Cancel keeps the program
    // open; so does a Yes whose store failed (its message told why), the words still in the side.
    const int answer = askUnsavedEdits();
    if (answer == 2 || (answer == 6 && (sideAEditing() || sideBEditing())))
        event->ignore();
    else
        event->accept();
}

StudySession::AnsweredCard Quendal::answeredCard() const
{
    return {FlashCard1->boxNumber(), FlashCard1->testMod(), FlashCard1->Guid()};
}

void Quendal::showCounters()
{
    // An answer changes one counter, and mostly not its width: the ribbon's labels are placed
    // again only when a counter's width changed. The digits' advances tell it without laying
    // the label's text out.
    const auto setCounter = [](QLabel *label, int value) {
        const QString text = interfaceNumber(value);
        const QString old = label->text();
        if (old == text)
            return false;
        const QFontMetrics metrics = label->fontMetrics();
        const auto advance = [&](const QString &t) {
            int width = 0;
            for (const QChar c : t)
                width += metrics.horizontalAdvance(c);
            return width;
        };
        const bool resized = advance(old) != advance(text);
        label->setText(text);
        return resized;
    };
    const bool know = setCounter(LblKnow, m_session.KnownCount);
    const bool dontKnow = setCounter(LblDontKnow, m_session.NotKnownCount);
    if (know || dontKnow)
        placeCounters();
}

// One answer to the card on show: the unsaved-edit question first, then the card and its history
// in the session's transaction. False when the answer was abandoned.
bool Quendal::recordAnswer(void (StudySession::*record)(const StudySession::AnsweredCard &), bool counters)
{
    if (!answersEnabled())
        return false; // no card on show, none to look for
    if (!m_session.CardShown)
        return true;
    if (!checkUnsavedEdits() || m_cardLeft)
        return false;
    const bool untouched = m_fillAhead->untouchedBefore(m_session.CurrentFlashcardId);
    try {
        (m_session.*record)(answeredCard());
    } catch (const CardGone &) {
        ShowMsgBox(GetLangText(QStringLiteral("cardgone")), 0, QString());
        dropCardThatLeft();
        return false;
    } catch (const DbError &e) {
        reportDbError(e);
        return false;
    }
    m_fillAhead->ownWriteDone(untouched);
    if (counters)
        showCounters();
    return true;
}

void Quendal::CmdIKnow_Click()
{
    if (CmdIKnow->isHidden())
        return;
    if (!recordAnswer(&StudySession::recordKnown, true))
        return;
    SetNextFlashCard();
    TmrGroup.start();
}

void Quendal::cmdDontKnow_Click()
{
    if (!answersEnabled())
        return;
    if (FlashCard1->id() == -1)
        ShowWord(QStringLiteral("#") + QString::number(m_session.CurrentFlashcardId));
    if (!recordAnswer(&StudySession::recordNotKnown, true))
        return;
    SetNextFlashCard();
    TmrGroup.start();
}

void Quendal::DontAskMnu_Click()
{
    DontAskAgain();
}

void Quendal::DontAskAgain()
{
    if (!recordAnswer(&StudySession::recordDontAskAgain, false))
        return;
    SetNextFlashCard();
    TmrGroup.start();
}

void Quendal::MnuAskTomorrow_Click()
{
    if (!recordAnswer(&StudySession::recordAskTomorrow, false))
        return;
    SetNextFlashCard();
}

void Quendal::CmdOkMore_Click()
{
    popupMenuBelow(OkMoreMnu, CmdOkMore);
}

void Quendal::CmdIknow1_Click()
{
    ShowMsgBox(GetLangText(QStringLiteral("%54%")), 0, QString());
}

// --- Undo ---------------------------------------------------------------------------------------

void Quendal::CmdBack_Click()
{
    if (!checkUnsavedEdits())
        return;
    if (m_session.UndoTop < 1) {
        QApplication::beep();
    } else {
        try {
            if (const auto entry = m_session.undo())
                fillCardAgain(entry->flashcardId);
        } catch (const DbError &e) {
            reportDbError(e);
        }
        showCounters();
    }
    try {
        // With no card on show the status keeps saying so.
        if (answersEnabled())
            Label1->setText(m_session.statusCaption());
    } catch (const DbError &) {
    }
    TmrGroup.start();
}

void Quendal::fillCardAgain(int id)
{
    const std::optional<FlashCardRecord> card = FlashCardRecord::load(id);
    if (!card)
        return; // the views keep what they show
    StopPlayback();
    FlashCardSide b = StudyDisplay::cardSide(*card, 1, 0);
    b.reveal = true;
    b.silent = true;
    FlashCardSide a = StudyDisplay::cardSide(*card, 0, 0);
    a.reveal = true;
    a.silent = false;
    ShowFlashCardSide(*FlashCard2, b);
    ShowFlashCardSide(*FlashCard1, a);
    // The filler leaves side B on show; a card without side B keeps it hidden.
    FlashCard2->setVisible(card->flashmod & FlashCard::ModeSideB);
    m_session.CurrentFlashcardId = card->id;
    m_session.CardShown = true;
    setAnswersEnabled(true);
    TmrResize.start();
    m_fillAhead->forget();
}
