#include "frmadd.h"

#include "authoringhooks.h"
#include "cardadder.h"

#include "cards/flashcardside.h"
#include "cards/pronunciationstore.h"
#include "cards/sidetext.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/ribbonicons.h"
#include "core/settingsstore.h"
#include "core/windowlook.h"
#include "core/writefailuretext.h"
#include "library/frmchooselibrary.h"
#include "library/setstore.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/files/pathutils.h"
#include "platform/files/writewatch.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cmath>

namespace {
constexpr double OffWindow = -40000;
const QString ListOrder = QStringLiteral(" order by flashcardnumber  ");

// The client area of a widget in twips.
double twipsWidth(const QWidget *w)
{
    return pixelsToTwips(w->width());
}

double twipsHeight(const QWidget *w)
{
    return pixelsToTwips(w->height());
}

QWidget *mainWindow()
{
    return FrmMain::instance();
}
} // namespace

FrmAdd *FrmAdd::instance()
{
    return s_instance;
}

FrmAdd *FrmAdd::load()
{
    if (s_instance)
        return s_instance;
    Database::OpenDB();
    AppState &s = appState();
    if (s.LibraryId() == 0) {
        FrmChooseLibrary::ask(mainWindow());
        if (s.LibraryId() == 0)
            return nullptr;
        // The chosen set's delay list, name and folders, so that its new cards are complete.
        SetStore::openSet(s.LibraryId());
        SetStore::makeMediaFolders(s.LibraryId());
    }
    s_instance = new FrmAdd;
    return s_instance;
}

void FrmAdd::open(const AddCardOpening &opening)
{
    if (opening.pasteClipboard && !PastedData::clipboardHoldsText())
        return;
    if (opening.keepOpen >= 0)
        KeepAddFormOpen = qint16(opening.keepOpen);
    const bool wasShown = s_instance && s_instance->isVisible();
    FrmAdd *w = load();
    if (!w)
        return;

    // The add window runs a nested loop below: the main window is held by a guard across it.
    const QPointer<QWidget> main = mainWindow();
    if (opening.minimiseMain && main)
        main->showMinimized();

    if (!opening.sideA.isEmpty())
        w->m_sideA->setRTFText(opening.sideA);
    if (!opening.sideB.isEmpty())
        w->m_sideB->setRTFText(opening.sideB);
    if (!opening.sideBPicture.isEmpty())
        w->m_sideB->AddImageFlashcard(opening.sideBPicture);
    if (opening.unlockA)
        w->m_sideA->setLocked(false);
    if (opening.unlockB)
        w->m_sideB->setLocked(false);
    if (!opening.sideBSelection.isEmpty())
        w->m_sideB->setRTFTextSel(opening.sideBSelection);

    // Shown modal only when it was not open already; an open window just comes to the front.
    if (opening.modal && !wasShown) {
        QVariant answer;
        const Qt::WindowStates before = main ? main->windowState() : Qt::WindowNoState;
        if (main)
            main->showMinimized();
        if (Prompt::intercept({Prompt::Modal, QString(), w->windowTitle(), 0, QStringLiteral("FrmAdd")},
                              &answer)) {
            // The answer stands for the whole time the window was open: nothing is left to ask.
            w->m_askOnClose = false;
            w->close();
        } else {
            QEventLoop loop;
            connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            w->activateWindow();
            loop.exec();
        }
        if (main)
            main->setWindowState(before);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
    if (opening.pasteClipboard) {
        FlashCard *target = w->m_sideA->textEmpty() ? w->m_sideA : w->m_sideB;
        target->RTBHwnd()->paste();
    }
}

FrmAdd::FrmAdd(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmAdd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    resize(twipsToPixels(11460 - 240), twipsToPixels(8445 - 570));
    // Small enough to sit beside other windows, large enough that each card view keeps its
    // command strip on one row, its format bar and some lines of text.
    setMinimumSize(twipsToPixels(8000), twipsToPixels(5400));

    Label1 = new QLabel(QStringLiteral("Title:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = tahomaFont(9.75);
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TxtTitle = new QLineEdit(this);
    TxtTitle->setObjectName(QStringLiteral("TxtTitle"));
    TxtTitle->setFont(tahomaFont(9.75));
    Label1->setBuddy(TxtTitle); // names the box for screen readers too

    CmdSetting = new QPushButton(this);
    CmdSetting->setObjectName(QStringLiteral("CmdSetting"));
    CmdSetting->setIcon(ribbonImageList().picture(QStringLiteral("I22")));
    CmdSetting->setIconSize(QSize(16, 16));
    nameByToolTip(CmdSetting, QStringLiteral("Setting")); // a picture alone
    connect(CmdSetting, &QPushButton::clicked, this, &FrmAdd::CmdSetting_Click);

    LblGroup = new QLabel(this);
    LblGroup->setObjectName(QStringLiteral("LblGroup"));
    LblGroup->setFont(tahomaFont(8.25));
    LblGroup->setAlignment(Qt::AlignCenter);

    m_sideA = new FlashCard(this);
    m_sideA->setObjectName(QStringLiteral("FlashCard"));
    m_sideA->setProperty("index", 1);
    m_sideA->setHost(this);
    m_sideB = new FlashCard(this);
    m_sideB->setObjectName(QStringLiteral("FlashCard"));
    m_sideB->setProperty("index", 2);
    m_sideB->setHost(this);
    m_rectA = QRectF(120, 540, 4695, 4935);
    m_rectB = QRectF(4980, 540, 3975, 4935);

    LblPrompt = new QLabel(this);
    LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
    LblPrompt->setFont(tahomaFont(9.75));
    LblPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);

    PicButtons = new QWidget(this);
    PicButtons->setObjectName(QStringLiteral("PicButtons"));
    CmdAdd = kitButton(PicButtons, QStringLiteral("CmdAdd"), QStringLiteral("&Add"));
    CmdAdd->setToolTip(QStringLiteral("Add FlashCard"));
    CmdClear = kitButton(PicButtons, QStringLiteral("CmdClear"), QStringLiteral("&Clear"));
    CmdClear->setToolTip(QStringLiteral("Clear without Save!"));
    CmdExit = kitButton(PicButtons, QStringLiteral("CmdExit"), QStringLiteral("&Exit"));
    CmdExit->setToolTip(QStringLiteral("Close"));
    for (QPushButton *b : {CmdAdd, CmdClear, CmdExit}) {
        b->setFont(tahomaFont(9));
        b->setAutoDefault(false);
    }
    connect(CmdAdd, &QPushButton::clicked, this, &FrmAdd::CmdAdd_Click);
    connect(CmdClear, &QPushButton::clicked, this, &FrmAdd::CmdClear_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmAdd::CmdExit_Click);

    MnuSetting = new QMenu(QStringLiteral("Setting"), this);
    MnuSetting->setObjectName(QStringLiteral("MnuSetting"));
    MnuSetDefault = MnuSetting->addAction(QStringLiteral("Set as Default"));
    MnuSetDefault->setObjectName(QStringLiteral("MnuSetDefault"));
    MnuDefaultTest = MnuSetting->addAction(QStringLiteral("Set Default Test Delays"));
    MnuDefaultTest->setObjectName(QStringLiteral("MnuDefaultTest"));
    MnuDefaultTest->setEnabled(bool(coreHooks().showTestDelays));
    connect(MnuSetDefault, &QAction::triggered, this, &FrmAdd::MnuSetDefault_Click);
    connect(MnuDefaultTest, &QAction::triggered, this, &FrmAdd::MnuDefaultTest_Click);

    TmrResize.setInterval(20);
    TimShowWord.setInterval(100);
    TmrPrompt.setInterval(2000);
    connect(&TmrResize, &QTimer::timeout, this, &FrmAdd::TmrResize_Timer);
    connect(&TimShowWord, &QTimer::timeout, this, &FrmAdd::TimShowWord_Timer);
    connect(&TmrPrompt, &QTimer::timeout, this, &FrmAdd::TmrPrompt_Timer);

    SetObjects();
    CmdClear_Click();
    applyFormBackColor(this);
    applyFormBackColor(PicButtons);
    ApplyLanguage(this, QStringLiteral("FrmAdd"));
    setLabelIDs(appState().ActiveLabel());

    TmrResize_Timer();
    TmrResize.start();
    centreOnScreen(this);
    m_loaded = true;
}

FrmAdd::~FrmAdd() = default;

void FrmAdd::SetObjects()
{
    applyFormBackColor(this);
    applyFormBackColor(PicButtons);
    const QColor back = appState().FormBackColor;
    if (back.isValid()) {
        m_sideA->setBackColor(back);
        m_sideB->setBackColor(back);
    }
}

// --- The card views' host -------------------------------------------------------------------------

bool FrmAdd::setLabelIDs(const QString &ids)
{
    m_labelIds = ids;
    QString caption;
    const QString group = appState().ActiveGroupName();
    if (!group.isEmpty())
        caption = QLatin1Char('[') + group + QLatin1Char(']');
    if (!ids.isEmpty()) {
        QString names;
        try {
            names = Database::GetLabelNames(ids);
        } catch (const DbError &) {
        }
        caption += QLatin1Char('{') + names + QLatin1Char('}');
    }
    LblGroup->setText(caption);
    return true;
}

bool FrmAdd::CanShowWord() const
{
    return bool(authoringHooks().showCardList);
}

void FrmAdd::ShowWord(const QString &text)
{
    m_shownWord = text;
    TimShowWord.start();
}

void FrmAdd::SetFlashMod(int flashMod)
{
    m_sideB->setVisible(flashMod & FlashCard::ModeSideB);
    TmrResize.start();
}

bool FrmAdd::ClickAnswer2(int keyCode, int shift)
{
    if (shift != 1 || (keyCode != Qt::Key_A && keyCode != Qt::Key_B))
        return true;
    FlashCard *side = keyCode == Qt::Key_A ? m_sideA : m_sideB;
    if (side->Audiofilename().isEmpty())
        side->RecAudioMnu_Click();
    else
        PronounceWord(keyCode == Qt::Key_A ? QStringLiteral("Side A already has audio file.")
                                           : QStringLiteral("Side B already has audio file."),
                      true);
    return true;
}

qint16 FrmAdd::hostWindowState() const
{
    if (isMinimized())
        return 1;
    if (isMaximized())
        return 2;
    return 0;
}

void FrmAdd::setHostWindowState(qint16 state)
{
    if (state == 1)
        showMinimized();
    else if (state == 2)
        showMaximized();
    else
        showNormal();
}

std::optional<bool> FrmAdd::fullScreenRequested(FlashCard &view, bool on)
{
    if (!on) {
        TmrResize.start();
        return on;
    }
    if (&view == m_sideA && m_rectB.top() > 0) {
        m_rectA.setHeight(m_rectB.top() + m_rectB.height() - m_rectA.top());
        m_rectA.setWidth(m_rectB.left() + m_rectB.width() - m_rectA.left());
        m_rectB.moveTop(OffWindow);
    } else if (&view == m_sideB && m_rectA.top() > 0) {
        const double h = std::round(m_rectB.top() + m_rectB.height() - m_rectA.top());
        const double w = std::round(m_rectB.left() + m_rectB.width() - m_rectA.left());
        m_rectB = QRectF(m_rectA.left(), m_rectA.top(), w, h);
        m_rectA.moveTop(OffWindow);
    } else {
        return on; // the other side is out of sight already
    }
    placeViews();
    return on;
}

// --- Commands -------------------------------------------------------------------------------------

void FrmAdd::CmdAdd_Click()
{
    if (!addCard())
        return;
    LblPrompt->setText(GetLangText(QStringLiteral("%137%")));
    TmrPrompt.start();
    if (KeepAddFormOpen == 1)
        CmdClear_Click();
    else
        close();
}

bool FrmAdd::hasUnaddedCard() const
{
    if (m_added)
        return false;
    // The set's templates may hold text of their own: only what differs from them is typed.
    for (const FlashCard *view : {m_sideA, m_sideB}) {
        const QString blank = view == m_sideA ? m_blankA : m_blankB;
        if (view->shownText().trimmed() != blank.trimmed() || !view->ImageFilename().isEmpty() ||
            !view->Audiofilename().isEmpty() || !view->Videofilename().isEmpty())
            return true;
    }
    return !TxtTitle->text().trimmed().isEmpty();
}

bool FrmAdd::addCard()
{
    const CardAdder::Check check =
        CardAdder::confirm(TxtTitle->text(), m_sideA->text(), m_sideA->textEmpty());
    if (check.title != TxtTitle->text())
        TxtTitle->setText(check.title);
    if (check.showCardId > 0 && authoringHooks().showCardList)
        authoringHooks().showCardList(QLatin1Char('#') + QString::number(check.showCardId), ListOrder);
    if (!check.proceed)
        return false;

    m_sideA->SetAutoFlashMode();
    m_sideB->SetAutoFlashMode();
    auto side = [](const FlashCard *view) {
        NewCardSide s;
        s.text = view->text();
        s.rtf = view->RTFText();
        s.percent = view->Percent();
        s.image = view->ImageFilename();
        s.audio = view->Audiofilename();
        s.video = view->Videofilename();
        s.type = view->flashtype().toInt();
        return s;
    };
    NewCard card;
    card.title = TxtTitle->text();
    card.guid = m_sideA->Guid();
    card.sideA = side(m_sideA);
    card.sideB = side(m_sideB);
    card.boxNumber = m_sideA->boxNumber();
    card.flashMod = m_sideA->flashMod();
    card.detail = m_sideA->detail();
    card.labelIds = m_labelIds;

    if (!SideText::fitsForSave(card.sideA.rtf) || !SideText::fitsForSave(card.sideB.rtf))
        return false; // the card stays in the window, to be made shorter
    CardAdder::Stored stored;
    const WriteWatch watch;
    try {
        stored = CardAdder::store(card);
    } catch (const DbError &) {
        // Nothing was stored; the card stays in the window to be added again.
        ShowMsgBox(WithWriteFailure(GetLangText(QStringLiteral("cardaddfailed")), watch), 0, QString());
        return false;
    }
    if (stored.flashMod != m_sideA->flashMod())
        m_sideA->setFlashMod(stored.flashMod); // an unused side B goes from the window
    m_added = true;
    return true;
}

void FrmAdd::CmdClear_Click()
{
    const int setId = appState().LibraryId();
    auto setting = [setId](const QString &name) -> QVariant {
        try {
            return Database::scalar(QStringLiteral("SELECT parametervalue FROM librarysettings "
                                                   "WHERE libraryid=? AND parametername=? LIMIT 1"),
                                    {setId, name});
        } catch (const DbError &) {
            return QVariant();
        }
    };
    const QString font1 = setting(QStringLiteral("Add Font 1")).toString();
    const QString font2 = setting(QStringLiteral("Add Font 2")).toString();
    const QVariant boxValue = setting(QStringLiteral("Add BoxNumber"));
    const int box = boxValue.isValid() ? boxValue.toString().trimmed().toInt() : 1;
    const QString guid = NewGuid();

    FlashCardSide a;
    a.rtfText = font1;
    a.reveal = true;
    a.boxNumber = 1;
    a.label = GetLangText(QStringLiteral("%170%"));
    a.qnAns = 0;
    a.flashtype = 1;
    a.guid = guid;
    a.testMod = appState().DefaultDelayList;
    a.flashMod = 1;
    a.readStatus = 1;
    a.silent = true;
    ShowFlashCardSide(*m_sideA, a);
    m_sideA->setDetail(QStringLiteral("<Creator Name=") + appState().UserName + QLatin1Char('>'));

    FlashCardSide b = a;
    b.rtfText = font2;
    b.label = GetLangText(QStringLiteral("%173%"));
    b.qnAns = 1;
    b.testMod.clear();
    b.silent = false;
    ShowFlashCardSide(*m_sideB, b);

    for (FlashCard *view : {m_sideA, m_sideB}) {
        view->setLocked(false);
        view->SelectText();
    }
    m_sideA->setBoxNumber(box);
    TxtTitle->clear();
    m_added = false;
    m_blankA = m_sideA->shownText();
    m_blankB = m_sideB->shownText();
    m_sideA->SetFocus();
}

void FrmAdd::CmdExit_Click()
{
    close();
}

void FrmAdd::CmdSetting_Click()
{
    popupMenuBelow(MnuSetting, CmdSetting);
}

void FrmAdd::MnuSetDefault_Click()
{
    try {
        Database::transact([&] {
            SetLibrarySetting(QStringLiteral("Add Font 1"), m_sideA->RTFText(), 0);
            SetLibrarySetting(QStringLiteral("Add Font 2"), m_sideB->RTFText(), 0);
            SetLibrarySetting(QStringLiteral("Add BoxNumber"), QString::number(m_sideA->boxNumber()), 0);
        });
    } catch (const DbError &) {
        // The templates stay as they were.
    }
}

void FrmAdd::MnuDefaultTest_Click()
{
    ChangeDefaultDelayList(this);
}

// --- Timers and layout ----------------------------------------------------------------------------

void FrmAdd::TmrResize_Timer()
{
    TmrResize.stop();
    if (isMinimized())
        return;
    const double width = twipsWidth(this);
    const double height = twipsHeight(this);
    const double buttonsWidth = 4455, buttonsHeight = 615;
    const double top = 60 + 375 + 120; // below the title field

    m_rectA.moveTop(top);
    m_rectB.moveTop(top);
    m_rectA.moveLeft(120);
    const double aWidth =
        m_sideB->isVisibleTo(this) ? (width - 2 * m_rectA.left() - 120) / 2 : width - 2 * m_rectA.left();
    m_rectA.setWidth(aWidth);
    m_rectB.setWidth(aWidth);
    m_rectB.moveLeft(m_rectA.left() + aWidth + 120);
    m_rectA.setHeight(height - buttonsHeight - m_rectA.top());
    m_rectB.setHeight(m_rectA.height());

    const double buttonsLeft = (width - buttonsWidth) / 2;
    const double buttonsTop = height - buttonsHeight;
    placeTwips(Label1, 120, 60, 675, 375); // beside the title field, clear of the card views
    placeTwips(TxtTitle, 840, 60, 3315, 375);
    placeTwips(CmdSetting, 4260, 60, 375, 375);
    placeTwips(LblGroup, 4680, 120, std::max(0.0, width - 4680 - 120), 255);
    placeTwips(LblPrompt, 120, buttonsTop + 120, std::max(0.0, width - 2 * 120), 315);
    placeTwips(PicButtons, buttonsLeft, buttonsTop, buttonsWidth, buttonsHeight);
    placeTwips(CmdAdd, 120, 120, 1335, 375);
    placeTwips(CmdClear, 1560, 120, 1335, 375);
    placeTwips(CmdExit, 3000, 120, 1335, 375);
    PicButtons->raise();
    placeViews();
}

void FrmAdd::placeView(int index)
{
    const QRectF &r = index == 1 ? m_rectA : m_rectB;
    placeTwips(flashCard(index), r.left(), r.top(), std::max(0.0, r.width()), std::max(0.0, r.height()));
}

void FrmAdd::placeViews()
{
    placeView(1);
    placeView(2);
}

void FrmAdd::TimShowWord_Timer()
{
    if (!authoringHooks().showCardList) {
        TimShowWord.stop();
        return;
    }
    try {
        authoringHooks().showCardList(m_shownWord, ListOrder);
    } catch (...) {
        return; // the next tick tries again
    }
    TimShowWord.stop();
}

void FrmAdd::TmrPrompt_Timer()
{
    LblPrompt->clear();
    TmrPrompt.stop();
}

void FrmAdd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_loaded)
        TmrResize.start();
}

void FrmAdd::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window as it closes every dialog, also from a side being edited: what the
    // sides hold is asked about whole, never dropped by the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmAdd::closeEvent(QCloseEvent *event)
{
    // A card typed but not added is not thrown away without a question: Yes adds it, No lets it
    // go, Cancel keeps the window.
    if (m_askOnClose && hasUnaddedCard()) {
        const int answer = ShowMsgBox(GetLangText(QStringLiteral("addunsaved")), 3, QString());
        if (answer == 2 || (answer == 6 && !addCard())) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The next opener loads a new window, even before this one is deleted.
    if (s_instance == this)
        s_instance = nullptr;
    QWidget *main = mainWindow();
    if (main && main->isMinimized())
        main->showNormal();
}
