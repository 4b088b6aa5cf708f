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
#include "platform/acpribbon.h"
#include "platform/windowutils.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <cmath>

namespace {

QPushButton *answerButton(QWidget *parent, const char *name, const QString &caption, const QString &toolTip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(toolTip);
    b->setFont(tahomaFont(9.75));
    b->setFocusPolicy(Qt::NoFocus); // the keys stay with the key sink
    return b;
}

QLabel *counterLabel(QWidget *parent, const char *name, const QColor &color, const QString &toolTip)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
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

void reportDbError(const DbError &e)
{
    ShowMsgBox(QString::fromUtf8(e.what()), 16, QString());
}

// The host of the views filled out of sight: what they tell a host while they are filled is told
// again when they come on show.
class SpareHost final : public FlashCardHost
{
public:
    void SetIKnow(int) override {}
    void SetFlashMod(int) override {}
    void ShowWord(const QString &) override {}
    bool CanShowWord() const override { return false; }
    qint16 hostWindowState() const override { return 0; }
    void setHostWindowState(qint16) override {}
    QWidget *hwnd() const override { return nullptr; }
};

} // namespace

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
    // A box set by hand in a view of this window is taken back by the session's undo.
    for (FlashCard *view : cardViews()) {
        connect(view, &FlashCard::boxSetByHand, this, [this](const CardSideStore::Changed &c) {
            m_session.pushUndo(StudySession::UndoSetBox, c.cardId, c.previousBox, c.previousNextAskDate,
                               c.previousDisabled);
        });
    }
    connect(&store, &CardSideStore::changed, this, [this](const CardSideStore::Changed &c) {
        DueIndex &index = m_session.index();
        if (!(c.what & CardSideStore::Box) || !index.isLoaded())
            return;
        index.update(c.cardId, c.box, c.nextAskDate, false);
        index.markSynced(m_counterBeforeStore);
    });
    // Any write of a card may change what the views filled ahead would show (a title marked in
    // their text, the card itself).
    connect(&store, &CardSideStore::changed, this, [this] { forgetPrepared(); });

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
    // From the first idle moment after a card came.
    timer(m_prepareTimer, 0, true, &Quendal::prepareNext);
    TmrAudio.start();
    Timer1.start();
    TmrResize.start();

    // The key sink and the keys the card views pass on, function keys while the main window is
    // active, and the copy-and-add hot key.
    m_shortcuts = new StudyShortcuts([this] { return shortcutState(); }, this);
    connect(m_shortcuts, &StudyShortcuts::triggered, this,
            [this](StudyShortcuts::Command c, int argument) { runShortcut(c, argument); });
    m_shortcuts->watchKeySink(
        TxtKeyPress, [this] { return m_session.CardShown && FlashCard1->Locked() && FlashCard2->Locked(); });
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
    delete m_spare1;
    m_spare1 = nullptr;
    delete m_spare2;
    m_spare2 = nullptr;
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
    // The two views the next card is filled into ahead of time: kept visible, out of the view's
    // area (moving a view in costs far less than showing one), with a host of their own.
    m_spareHost = std::make_unique<SpareHost>();
    m_spare1 = new FlashCard(this);
    m_spare2 = new FlashCard(this);
    for (FlashCard *spare : {m_spare1, m_spare2}) {
        spare->setHost(m_spareHost.get());
        spare->holdFillWrites(true);
        spare->setGeometry(0, SpareTop, width(), height());
    }

    PicStatus = new QWidget(this);
    PicStatus->setObjectName(QStringLiteral("PicStatus"));
    PicAudio = new QWidget(PicStatus);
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
    CmdIKnow->raise(); // lies over CmdIknow1, which shows while it is hidden
    standInFor(CmdIknow1, CmdIKnow);
    CmdUserName = answerButton(PicStatus, "CmdUserName", appState().UserName,
                               QStringLiteral("Change User / FlashCard set"));
    Label1 = new QLabel(PicStatus);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(tahomaFont(9));

    PicUser = new QLabel(this);
    PicUser->setObjectName(QStringLiteral("PicUser"));
    PicUser->setScaledContents(true);

    TxtKeyPress = new QLineEdit(QStringLiteral("Text1"), this);
    TxtKeyPress->setObjectName(QStringLiteral("TxtKeyPress"));
    TxtKeyPress->setReadOnly(true);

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
    if (!m_started)
        return;
    forgetPrepared();
    try {
        if (m_session.cardsChanged() && !TmrNext.isActive()) {
            if (!m_session.CardShown) {
                // Nothing on show: a card that has become due comes at once. Nothing due asks no
                // question here; the answer buttons still draw new cards.
                if (m_session.countDue() > 0)
                    SetNextFlashCard();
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

// --- Set label, audio display -------------------------------------------------------------------

void Quendal::SetLbl(const QString &setName, const QString &groupName, const QString &labelNames)
{
    const AppState &s = appState();
    QString name = setName.isEmpty() ? s.LibraryName : setName;
    const QString group = groupName.isEmpty() ? s.ActiveGroupName() : groupName;
    const QString labels = labelNames.isEmpty() ? s.ActiveLabelNames() : labelNames;
    auto shorten = [](const QString &t) { return t.size() >= 6 ? t.left(4) + QStringLiteral("..") : t; };
    // The set's name is cut only where the ribbon lacks the room for it (placeCounters).
    m_setName = name;
    m_setFilters.clear();
    if (!group.isEmpty())
        m_setFilters += QLatin1Char('[') + shorten(group) + QLatin1Char(']');
    if (!labels.isEmpty())
        m_setFilters += QLatin1Char('{') + shorten(labels) + QLatin1Char('}');
    placeCounters();
}

QString Quendal::setLabel() const
{
    return Lb1LibraryName->text();
}

QString Quendal::AudioTime(int seconds)
{
    const int h = seconds / 3600;
    const int m = seconds / 60 - 60 * h;
    const int s = seconds % 60;
    QString text;
    if (h > 0)
        text += QString::number(h) + QLatin1Char(':');
    if (m > 0)
        text += QString::number(m) + QLatin1Char(':');
    return text + QString::number(s);
}

void Quendal::TmrAudio_Timer()
{
    QMediaPlayer *player = MainPlayer::current();
    if (!player || player->playbackState() != QMediaPlayer::PlayingState) {
        PicAudio->setVisible(false);
        return;
    }
    PicAudio->setVisible(true);
    const qint64 position = player->position();
    const qint64 duration = player->duration();
    // A clip whose length is not known yet shows no progress.
    const int bar = duration > 0 ? int(double(PicAudio->width()) * double(position) / double(duration)) : 0;
    LblAudio2->setGeometry(0, 0, bar, PicAudio->height());
    Lb1Audio->setText(AudioTime(int(std::lround(double(position) / 1000.0))) + QStringLiteral(" (") +
                      AudioTime(int(std::lround(double(duration) / 1000.0))) + QLatin1Char(')'));
}

void Quendal::Lb1Audio_MouseDown(Qt::MouseButton button, int x)
{
    QMediaPlayer *player = MainPlayer::current();
    if (button != Qt::LeftButton || !player || player->playbackState() != QMediaPlayer::PlayingState)
        return;
    if (Lb1Audio->width() > 0)
        player->setPosition(qint64(double(x) / double(Lb1Audio->width()) * double(player->duration())));
}

// --- Small timers and the group panel -----------------------------------------------------------

void Quendal::Timer1_Timer()
{
    Timer1.stop();
    resize(width(), height() + twipsToPixels(30));
    if (auto *main = qobject_cast<FrmMain *>(window()))
        main->TmrResize.start();
}

void Quendal::TmrGroup_Timer()
{
    TmrGroup.stop();
    if (CTLesson1)
        QMetaObject::invokeMethod(CTLesson1, "SetPic");
}

void Quendal::TmrNext_Timer()
{
    TmrNext.stop();
    SetNextFlashCard();
}

void Quendal::CTLesson1_EventTo()
{
    if (CTLesson1)
        appState().SetActiveGroup(CTLesson1->property("ChosenGroupId").toInt());
    forgetPrepared();
}

// --- Host members -------------------------------------------------------------------------------

void Quendal::SetIKnow(int flashMod)
{
    CmdIKnow->setVisible(!(flashMod & 2));
}

void Quendal::SetFlashMod(int flashMod)
{
    FlashCard2->setVisible(flashMod & 1);
    UserControl_Resize();
}

bool Quendal::CanShowWord() const
{
    return bool(studyHooks().showCardList);
}

void Quendal::ShowWord(const QString &text)
{
    ShowWordKey = text;
    TimShowWord.start();
}

qint16 Quendal::hostWindowState() const
{
    const Qt::WindowStates st = window()->windowState();
    if (st & Qt::WindowMinimized)
        return 1;
    if (st & Qt::WindowMaximized)
        return 2;
    return 0;
}

void Quendal::setHostWindowState(qint16 state)
{
    QWidget *w = window();
    if (state == 1)
        w->showMinimized();
    else if (state == 2)
        w->showMaximized();
    else
        w->showNormal();
}

QWidget *Quendal::hwnd() const
{
    return window();
}

std::optional<bool> Quendal::fullScreenRequested(FlashCard &view, bool on)
{
    forgetPrepared();
    QString response;
    if (m_layout.viewEvent(FlashCard1, FlashCard2, &view, QStringLiteral("fullscreen"),
                           on ? QStringLiteral("True") : QStringLiteral("False"), response))
        TmrResize.start();
    return on;
}

bool Quendal::ClickAnswer(const ChooseAnswer::Verdict &verdict)
{
    m_testAnswer.ClickAnswer(verdict.right ? TestAnswer::Right : TestAnswer::Wrong, verdict.rightAnswer);
    TmrAns.start();
    return true;
}

void Quendal::TmrAns_Timer()
{
    TmrAns.stop();
    switch (m_testAnswer.TmrAns(FlashCard1->id())) {
    case TestAnswer::ClickIKnow:
        CmdIKnow->setVisible(true);
        CmdIKnow_Click();
        // Hidden again while a choose-answer card is on show; a plain card that came next keeps it.
        CmdIKnow->setVisible(!(FlashCard1->flashMod() & FlashCard::ModeChooseAnswer));
        break;
    case TestAnswer::ClickDontKnow:
        cmdDontKnow_Click();
        break;
    case TestAnswer::NoReaction:
        break;
    }
}

bool Quendal::DeleteFlashCardPrompt()
{
    SetNextFlashCard();
    return true;
}

bool Quendal::SetFocus2()
{
    try {
        if (!FlashCard1->Locked()) {
            FlashCard1->setFocusPolicy(Qt::StrongFocus);
            FlashCard1->SetFocus();
            TxtKeyPress->setFocusPolicy(Qt::NoFocus);
        } else if (!FlashCard2->Locked()) {
            FlashCard2->setFocusPolicy(Qt::StrongFocus);
            FlashCard2->SetFocus();
            TxtKeyPress->setFocusPolicy(Qt::NoFocus);
        } else {
            FlashCard1->setFocusPolicy(Qt::NoFocus);
            FlashCard2->setFocusPolicy(Qt::NoFocus);
            TxtKeyPress->setFocusPolicy(Qt::StrongFocus);
            TxtKeyPress->setFocus();
        }
    } catch (...) {
    }
    return true;
}

bool Quendal::RibbonEditButton(const QString &id, const QString &caption, qint16 state)
{
    ACPRibbon1->EditButton(id, caption, state);
    return true;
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

    // The learner sees both sides of the card just answered before the next one comes.
    if (FlashCard1->showState() != 1 || FlashCard2->showState() != 1) {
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
    m_prepareTimer.stop();
    try {
        std::optional<FlashCardRecord> card;
        for (;;) {
            const int id = m_session.nextDueCard();
            if (id > 0) {
                // The card filled ahead needs no second read while no row was written since.
                if (m_prepared && m_prepared->cardId == id && m_prepared->changes >= 0 &&
                    m_prepared->changes == Database::totalChanges())
                    card = m_prepared->record;
                else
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
            m_prepared.reset();
            FlashCard1->setVisible(false);
            FlashCard2->setVisible(false);
            m_session.CardShown = false;
            SetFocus2();
            return;
        }

        const StudyDisplay display = StudyDisplay::decide(*card, appState().AskTestMod, m_tests, m_random);
        if (display.stopPlaybackFirst)
            StopPlayback();
        if (!showPrepared(*card, display)) {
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
        FlashCard1->setVisible(true);
        TmrResize.start();
        m_prepareTimer.start();
    } catch (const DbError &e) {
        m_prepared.reset();
        m_session.CardShown = false;
        reportDbError(e);
    }
    SetFocus2();
}

// --- The next card, filled ahead ----------------------------------------------------------------

void Quendal::setPrepareNext(bool on)
{
    m_prepareNext = on;
    forgetPrepared();
}

void Quendal::forgetPrepared()
{
    m_prepared.reset();
    ++m_epoch;
    if (m_session.CardShown)
        m_prepareTimer.start();
}

void Quendal::prepareNext()
{
    m_prepared.reset();
    if (!m_prepareNext || !m_session.CardShown || TmrNext.isActive() || !isVisible() ||
        FlashCard1->FullScreen() || FlashCard2->FullScreen())
        return;
    try {
        // What the views on show still hold of their own card is stored first (a write of a
        // card forgets what was filled ahead).
        FlashCard1->storeHeldWrites();
        FlashCard2->storeHeldWrites();
        m_prepareTimer.stop();
        const quint64 epoch = m_epoch;
        const int id = m_session.drawNextAfter(m_session.CurrentFlashcardId);
        if (id <= 0)
            return;
        const qint64 changes = Database::totalChanges();
        const std::optional<FlashCardRecord> card = FlashCardRecord::load(id);
        // A card with a film is filled when it comes, with its player in sight.
        if (!card || !card->qnvideo.isEmpty() || !card->ansvideo.isEmpty())
            return;
        placeSpares(); // at the size of the views on show
        const int askTestMod = appState().AskTestMod;
        Prepared p;
        p.cardId = id;
        p.sideB = StudyDisplay::cardSide(*card, 1, askTestMod);
        p.sideA = StudyDisplay::cardSide(*card, 0, askTestMod);
        // Nothing is read aloud out of sight: the sides are read when they come on show.
        FlashCardSide b = p.sideB;
        FlashCardSide a = p.sideA;
        b.silent = true;
        a.silent = true;
        ShowFlashCardSide(*m_spare2, b, false);
        ShowFlashCardSide(*m_spare1, a, false);
        // Laid out now rather than by their timers, so that they come on show ready.
        for (FlashCard *spare : {m_spare1, m_spare2}) {
            if (spare->TmrResize.isActive())
                spare->layoutNow();
        }
        p.record = *card;
        // Trusted without reading it again only while nothing has been written since it was read.
        p.changes = Database::totalChanges() == changes ? changes : -1;
        p.indexLoads = m_session.index().loadCount();
        // Something forgotten while the views were filled makes them stale at once.
        if (m_epoch == epoch)
            m_prepared = std::move(p);
    } catch (const DbError &) {
        m_prepared.reset(); // the card is filled when it comes
    }
}

bool Quendal::showPrepared(const FlashCardRecord &card, const StudyDisplay &display)
{
    const std::optional<Prepared> p = std::exchange(m_prepared, std::nullopt);
    if (!p || p->cardId != card.id || p->indexLoads != m_session.index().loadCount())
        return false;
    if (display.kind != StudyDisplay::CardItself || !display.sideB || display.sideA != p->sideA ||
        *display.sideB != p->sideB)
        return false;
    // The views on show keep their places and sizes: side B stays shown or hidden as it is, and
    // neither view is full screen or being edited.
    if (display.sideBVisible == FlashCard2->isHidden() || FlashCard1->FullScreen() ||
        FlashCard2->FullScreen() || !FlashCard1->Locked() || !FlashCard2->Locked() ||
        m_spare1->size() != FlashCard1->size() || m_spare2->size() != FlashCard2->size())
        return false;

    // The views filled ahead take the places of the views on show, which go out of sight.
    const auto trade = [this](FlashCard *&shown, FlashCard *&spare) {
        const QPoint place = shown->pos();
        shown->move(shown->x(), SpareTop);
        spare->move(place);
        m_layout.swapPlaces(shown, spare);
        shown->setHost(m_spareHost.get());
        shown->holdFillWrites(true);
        spare->setHost(this);
        spare->holdFillWrites(false);
        if (!shown->Videofilename().isEmpty())
            shown->StopVideo();
        std::swap(shown, spare);
    };
    trade(FlashCard2, m_spare2);
    trade(FlashCard1, m_spare1);
    // What the fills would have told the host (side B's visibility follows below for every
    // card), and the reading aloud they left out.
    SetIKnow(FlashCard1->flashMod());
    for (const auto &[view, side] : {std::pair{FlashCard2, &p->sideB}, std::pair{FlashCard1, &p->sideA}}) {
        if (side->reveal && !side->silent)
            view->Read(qint16(side->readStatus));
    }
    ++m_preparedShown;
    return true;
}

bool Quendal::placeSpares()
{
    bool resized = false;
    const std::pair<FlashCard *, FlashCard *> pairs[] = {{FlashCard1, m_spare1}, {FlashCard2, m_spare2}};
    for (const auto &[shown, spare] : pairs) {
        const QRect target(shown->x(), SpareTop, shown->width(), shown->height());
        if (spare->geometry() == target)
            continue;
        resized = resized || spare->size() != target.size();
        spare->setGeometry(target);
    }
    return resized;
}

bool Quendal::inSpare(const QWidget *w) const
{
    for (const FlashCard *spare : {m_spare1, m_spare2}) {
        if (w && spare && (w == spare || spare->isAncestorOf(w)))
            return true;
    }
    return false;
}

bool Quendal::focusNextPrevChild(bool next)
{
    // Each step moves on through the window's chain; the spare views' controls are stepped over
    // (bounded, so that a chain of nothing else still ends).
    for (int i = 0; i < 512; ++i) {
        if (!QWidget::focusNextPrevChild(next))
            return false;
        if (!inSpare(QApplication::focusWidget()))
            return true;
    }
    return true;
}

// --- Answers ------------------------------------------------------------------------------------

bool Quendal::checkUnsavedEdits()
{
    const bool sideB = !FlashCard2->Locked() && !FlashCard2->isHidden();
    const bool sideA = !FlashCard1->Locked();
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
    }
    return true;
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
        const QString text = QString::number(value);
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

void Quendal::placeCounters()
{
    if (!ACPRibbon1)
        return;
    const int w = pixelsToTwips(width());
    const int top = 0;
    const int h = ACPRibbon::CollapsedHeight * TwipsPerPixel;
    const int dkWidth = pixelsToTwips(LblDontKnow->sizeHint().width());
    const int kWidth = pixelsToTwips(LblKnow->sizeHint().width());
    const double dkLeft = w - 120 - dkWidth;
    const double kLeft = dkLeft - 120 - kWidth;
    place(LblDontKnow, dkLeft, top, dkWidth, h);
    place(LblKnow, kLeft, top, kWidth, h);

    // The set label takes the room between the tabs and the counters, centred on the view when
    // it can be; only a name too long for that room is cut.
    int tabsEnd = 0; // where the tabs end, counted from the ribbon's leading edge
    const QStringList tabs = ACPRibbon1->tabIds();
    for (const QString &id : tabs) {
        const QRect r = ACPRibbon1->tabRect(id);
        if (!r.isNull())
            tabsEnd = std::max(tabsEnd,
                               ACPRibbon1->isRightToLeft() ? ACPRibbon1->width() - r.left() : r.right() + 1);
    }
    const double roomLeft = pixelsToTwips(tabsEnd) + 120;
    const double roomRight = kLeft - 120;
    const QFontMetrics metrics(Lb1LibraryName->font());
    const int room = twipsToPixels(std::max(0.0, roomRight - roomLeft));
    const QString name = metrics.elidedText(m_setName, Qt::ElideRight,
                                            std::max(0, room - metrics.horizontalAdvance(m_setFilters)));
    Lb1LibraryName->setText(name + m_setFilters);
    const double n = std::min<double>(pixelsToTwips(metrics.horizontalAdvance(Lb1LibraryName->text()) + 4),
                                      std::max(0.0, roomRight - roomLeft));
    const double left = std::clamp((w - n) / 2.0, roomLeft, std::max(roomLeft, roomRight - n));
    place(Lb1LibraryName, left, top, n, h);
}

// One answer to the card on show: the unsaved-edit question first, then the card and its history
// in the session's transaction. False when the answer was abandoned.
bool Quendal::recordAnswer(void (StudySession::*record)(const StudySession::AnsweredCard &), bool counters)
{
    if (!m_session.CardShown)
        return true;
    if (!checkUnsavedEdits())
        return false;
    // The answer writes the card on show and its history, never the card filled ahead: when
    // nothing else was written since that card was read, its row is still the one filled.
    const bool untouched = m_prepared && m_prepared->cardId != m_session.CurrentFlashcardId &&
                           m_prepared->changes >= 0 && Database::totalChanges() == m_prepared->changes;
    try {
        (m_session.*record)(answeredCard());
    } catch (const DbError &e) {
        reportDbError(e);
        return false;
    }
    if (m_prepared)
        m_prepared->changes = untouched ? Database::totalChanges() : -1;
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
    OkMoreMnu->popup(CmdOkMore->mapToGlobal(QPoint(0, CmdOkMore->height())));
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
    TmrResize.start();
    forgetPrepared();
}

// --- Layout -------------------------------------------------------------------------------------

void Quendal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void Quendal::Resize()
{
    UserControl_Resize();
}

void Quendal::UserControl_Resize()
{
    TmrResize.stop();
    TmrResize.start();
}

QRect Quendal::twipsRect(const QWidget *w) const
{
    return m_layout.rect(w);
}

void Quendal::place(QWidget *w, double left, double top, double width, double height)
{
    m_layout.place(w, left, top, width, height);
}

void Quendal::placeLeft(QWidget *w, double left)
{
    const QRect r = twipsRect(w);
    place(w, left, r.top(), r.width(), r.height());
}

int Quendal::ribbonHeightTwips() const
{
    return pixelsToTwips(ACPRibbon1->height());
}

int Quendal::groupWidthTwips() const
{
    return CTLesson1 ? pixelsToTwips(CTLesson1->width()) : 0;
}

void Quendal::TmrResize_Timer()
{
    TmrResize.stop();
    const AppState &s = appState();
    const double W = pixelsToTwips(width());
    const double H = pixelsToTwips(height());

    ACPRibbon1->setGeometry(
        0, 0, width(), ACPRibbon1->Expanded() ? ACPRibbon1->expandedHeight() : ACPRibbon::CollapsedHeight);
    const double R = ribbonHeightTwips();
    const double S = StatusHeight;
    const double G = groupWidthTwips();

    PicUser->setVisible(ACPRibbon1->Expanded());
    if (CTLesson1)
        place(CTLesson1, 0, R + 120, G, H - R - S - 120);

    if (FlashCard2->isHidden()) {
        const double A = std::round(H - R - S - 120);
        const double B = std::round(W - 120 - G);
        place(FlashCard1, G, R + 120, B, A);
        place(FlashCard2, G, R + 120, B, A);
        PicHorizontal->setVisible(false);
        PicVertical->setVisible(false);
    } else if (s.FlashCardPosition != 0) {
        const double B = std::round(W - 120 - G);
        const double A = std::round(H - R - S - 240);
        const double h1 = CardPairLayout::firstLength(A * s.FlashCardPositionPercentH / 100.0, A,
                                                      CardPairLayout::minimumHeight(FlashCard1),
                                                      CardPairLayout::minimumHeight(FlashCard2));
        place(FlashCard1, G, R + 120, B, h1);
        const QRect a = twipsRect(FlashCard1);
        const double h2 = A - a.height();
        place(FlashCard2, G, R + A - h2 + 240, B, h2);
        PicVertical->setVisible(false);
        PicHorizontal->setVisible(true);
        place(PicHorizontal, a.left(), a.top() + a.height(), a.width(), 100);
    } else {
        const double B = std::round(W - 240 - G);
        const double A = std::round(H - R - S - 120);
        const double w1 = CardPairLayout::firstLength(B * s.FlashCardPositionPercentV / 100.0, B,
                                                      CardPairLayout::minimumWidth(FlashCard1),
                                                      CardPairLayout::minimumWidth(FlashCard2));
        place(FlashCard1, G, R + 120, w1, A);
        const QRect a = twipsRect(FlashCard1);
        const double w2 = B - a.width();
        place(FlashCard2, G + B - w2 + 120, R + 120, w2, a.height());
        PicHorizontal->setVisible(false);
        PicVertical->setVisible(true);
        place(PicVertical, a.left() + a.width(), a.top(), 120, a.height());
    }

    place(PicStatus, -120, H - S, W + 240, S);
    const double stripWidth = twipsRect(PicStatus).width();
    const double stripLeft = -120;
    place(PicUser, W - pixelsToTwips(PicUserPixels) - 60, ACPRibbon::CollapsedHeight * TwipsPerPixel + 60,
          pixelsToTwips(PicUserPixels), pixelsToTwips(PicUserPixels));
    PicUser->raise();
    // The picture stands at the band's trailing end; where the tab's groups reach it, the groups
    // win, so that every button stays in sight and can be clicked.
    if (PicUser->isVisibleTo(this)) {
        const QStringList cats = ACPRibbon1->catIds(ACPRibbon1->currentTab());
        for (const QString &id : cats) {
            if (ACPRibbon1->catRect(id).intersects(PicUser->geometry())) {
                PicUser->setVisible(false);
                break;
            }
        }
    }

    // The answer buttons: I Know (with its stand-in under it), I don't know, more, undo.
    const double bh = 450;
    place(CmdIKnow, 0, 0, 1500, bh);
    place(CmdIknow1, 0, 0, 1500, bh);
    place(cmdDontKnow, 1560, 0, 1500, bh);
    place(CmdOkMore, 3120, 0, 450, bh);
    place(CmdBack, 3630, 0, 900, bh);
    const double buttonsLeft = (stripWidth - 4530) / 2;
    place(PicButtons, buttonsLeft, 75, 4530, bh);
    // In a narrow window the user button and the card counter give way to the answer buttons
    // between them rather than lie over them.
    place(CmdUserName, 240, 75, std::clamp(buttonsLeft - 120 - 240, 0.0, 2400.0), bh);
    const double counterRight = W - 120 - stripLeft;
    const double counterLeft = std::max(counterRight - 3000, buttonsLeft + 4530 + 120);
    place(Label1, counterLeft, 30, std::max(0.0, counterRight - counterLeft), 270);
    place(PicAudio, counterLeft, 330, std::max(0.0, counterRight - counterLeft), 210);
    LblAudio2->setGeometry(0, 0, LblAudio2->width(), PicAudio->height());
    Lb1Audio->setGeometry(PicAudio->rect());
    placeCounters();

    // The key sink lies above the visible area.
    place(TxtKeyPress, 0, -500, 150, 285);
    if (placeSpares())
        forgetPrepared(); // filled ahead at another size
}

void Quendal::HorizontalMnu_Click()
{
    try {
        appState().SetFlashCardPosition(1);
    } catch (const DbError &e) {
        reportDbError(e);
    }
    HorizontalMnu->setChecked(true);
    VerticalMnu->setChecked(false);
    UserControl_Resize();
}

void Quendal::VerticalMnu_Click()
{
    try {
        appState().SetFlashCardPosition(0);
    } catch (const DbError &e) {
        reportDbError(e);
    }
    HorizontalMnu->setChecked(false);
    VerticalMnu->setChecked(true);
    UserControl_Resize();
}

void Quendal::PicHorizontal_MouseMove(Qt::MouseButtons buttons, int y)
{
    if (m_layout.dragStacked(buttons, PicHorizontal, FlashCard1, FlashCard2, y))
        UserControl_Resize();
}

void Quendal::PicVertical_MouseMove(Qt::MouseButtons buttons, int x)
{
    if (m_layout.dragSideBySide(buttons, PicVertical, x, this))
        UserControl_Resize();
}

void Quendal::PicHorizontal_MouseUp()
{
    try {
        Database::exec(QStringLiteral("UPDATE libraries SET FlashCardPositionPercentH=? WHERE id=?"),
                       {appState().FlashCardPositionPercentH, appState().LibraryId()});
    } catch (const DbError &e) {
        reportDbError(e);
    }
}

void Quendal::PicVertical_MouseUp()
{
    try {
        Database::exec(QStringLiteral("UPDATE libraries SET FlashCardPositionPercentv=? WHERE id=?"),
                       {appState().FlashCardPositionPercentV, appState().LibraryId()});
    } catch (const DbError &e) {
        reportDbError(e);
    }
}

bool Quendal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == window() && type == QEvent::WindowActivate) {
        // After the activation is done, so that the focus it restores does not win.
        QMetaObject::invokeMethod(
            this, [this] { catchUp(false); }, Qt::QueuedConnection);
        return false;
    }
    if (watched == PicHorizontal || watched == PicVertical) {
        if (type == QEvent::MouseMove) {
            const auto *m = static_cast<QMouseEvent *>(event);
            const QPoint pos = m->position().toPoint();
            if (watched == PicHorizontal)
                PicHorizontal_MouseMove(m->buttons(), pos.y());
            else
                PicVertical_MouseMove(m->buttons(), pos.x());
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            if (watched == PicHorizontal)
                PicHorizontal_MouseUp();
            else
                PicVertical_MouseUp();
            return true;
        }
    }
    if (watched == Lb1Audio && type == QEvent::MouseButtonPress) {
        const auto *m = static_cast<QMouseEvent *>(event);
        Lb1Audio_MouseDown(m->button(), int(m->position().x()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
