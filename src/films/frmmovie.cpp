#include "frmmovie.h"

#include "frmsubtitle.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/virtualkeys.h"
#include "platform/widgets/windowutils.h"

#include <QApplication>
#include <QAudioOutput>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <limits>

namespace {

QPointer<FrmMovie> &openPlayer()
{
    static QPointer<FrmMovie> player;
    return player;
}

constexpr int ButtonSize = 21; // 315 twips
constexpr int ButtonStep = 24; // 360 twips
constexpr int Margin = 4;      // 60 twips
constexpr int BandLift = 67;   // 1000 twips above the bottom while windowed
constexpr int MinWidth = 533;  // 8000 twips
constexpr int MinHeight = 400; // 6000 twips
constexpr int DoubleClickMs = 600;
constexpr int VolumeWidth = 60;

// A click on a slider's groove puts the handle there (and starts dragging it), as a film's
// position bar does, instead of paging towards it.
class JumpClickStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A time as the player shows it: m:ss, or h:mm:ss when the film is an hour long or longer.
QString clockText(qint64 milliseconds, bool hours)
{
    const qint64 s = qMax<qint64>(0, milliseconds) / 1000;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(hours ? (s / 60) % 60 : s / 60, hours ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0'));
    return hours ? QString::number(s / 3600) + QLatin1Char(':') + mmss : mmss;
}

} // namespace

QString FrmMovie::SrtSearchWord;

FrmMovie *FrmMovie::instance()
{
    return openPlayer();
}

FrmMovie *FrmMovie::showPlayer()
{
    if (FrmMovie *open = openPlayer()) {
        if (open->isMinimized())
            open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *player = new FrmMovie;
    player->setAttribute(Qt::WA_DeleteOnClose);
    openPlayer() = player;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = player->geometry();
        r.moveCenter(screen->availableGeometry().center());
        player->move(r.topLeft());
    }
    player->show();
    player->raise();
    player->activateWindow();
    player->load();
    return player;
}

FrmMovie::FrmMovie(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmMovie"));
    setWindowTitle(QStringLiteral("Video"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMinimumSize(MinWidth, MinHeight);
    resize(535, MinHeight); // 8025 x 5895 twips, raised to the least height

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("MPlayer"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setBackgroundBrush(Qt::black);
    m_view->viewport()->installEventFilter(this);

    m_video = new QGraphicsVideoItem;
    m_scene->addItem(m_video);
    m_band = new FrmSubtitle;
    m_bandProxy = m_scene->addWidget(m_band);
    m_bandProxy->setZValue(1);
    connect(m_band, &FrmSubtitle::keyPressed, this, &FrmMovie::handle);
    connect(m_band, &FrmSubtitle::wordPicked, this,
            [this](const QString &word, bool selected, const QString &wholeText, const QPoint &globalPos) {
                pickWord(word, selected, wholeText, globalPos);
            });

    MPlayer = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    MPlayer->setAudioOutput(m_audio);
    MPlayer->setVideoOutput(m_video);
    QStyle *st = style();

    // The player's own controls under the picture. Media controls and a film's time run left to
    // right in every language.
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("PlayerControls"));
    m_controls->setAutoFillBackground(true);
    m_controls->setLayoutDirection(Qt::LeftToRight);
    auto *bar = new QHBoxLayout(m_controls);
    bar->setContentsMargins(Margin, Margin, Margin, Margin);
    bar->setSpacing(Margin);
    CmdPlay = addButton(m_controls, QStringLiteral("CmdPlay"), st->standardIcon(QStyle::SP_MediaPlay),
                        GetLangText(QStringLiteral("movieplay")));
    CmdPlay->setFixedSize(ButtonSize, ButtonSize);
    SldPosition = new QSlider(Qt::Horizontal, m_controls);
    SldPosition->setObjectName(QStringLiteral("SldPosition"));
    nameByToolTip(SldPosition, QStringLiteral("Position"));
    SldPosition->setFocusPolicy(Qt::TabFocus);
    // Its keys seek as the player's arrows do.
    SldPosition->setSingleStep(5000);
    SldPosition->setPageStep(30000);
    LblTime = new QLabel(m_controls);
    LblTime->setObjectName(QStringLiteral("LblTime"));
    auto *volumeIcon = new QLabel(m_controls);
    volumeIcon->setObjectName(QStringLiteral("PicVolume"));
    volumeIcon->setPixmap(st->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    hideFromScreenReaders(volumeIcon); // the slider beside it is named Volume
    SldVolume = new QSlider(Qt::Horizontal, m_controls);
    SldVolume->setObjectName(QStringLiteral("SldVolume"));
    nameByToolTip(SldVolume, QStringLiteral("Volume"));
    SldVolume->setFocusPolicy(Qt::TabFocus);
    SldVolume->setRange(0, 100);
    SldVolume->setValue(100);
    SldVolume->setFixedWidth(VolumeWidth);
    auto *jump = new JumpClickStyle;
    jump->setParent(m_controls);
    for (QSlider *slider : {SldPosition, SldVolume})
        slider->setStyle(jump);
    LblChunk = new QLabel(m_controls);
    LblChunk->setObjectName(QStringLiteral("LblChunk"));
    LblChunk->hide(); // no match counter until a match is shown

    Picture1 = new QWidget(m_controls);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(6 * ButtonStep + ButtonSize, ButtonSize);
    CmdOpen = addButton(Picture1, QStringLiteral("CmdOpen"), st->standardIcon(QStyle::SP_DialogOpenButton),
                        QStringLiteral("Open Video file"));
    CmdFullScreen = addButton(Picture1, QStringLiteral("CmdFullScreen"), QIcon(), QStringLiteral("Maximize"));
    CmdBackChunk =
        addButton(Picture1, QStringLiteral("CmdBackChunk"), st->standardIcon(QStyle::SP_MediaSeekBackward),
                  QStringLiteral("Previous Chunk"));
    CmdNextChunk = addButton(Picture1, QStringLiteral("CmdNextChunk"),
                             st->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Next Chunk"));
    CmdBack = addButton(Picture1, QStringLiteral("CmdBack"), st->standardIcon(QStyle::SP_ArrowBack),
                        QStringLiteral("Previous Match"));
    CmdNext = addButton(Picture1, QStringLiteral("CmdNext"), st->standardIcon(QStyle::SP_ArrowForward),
                        QStringLiteral("Next Match"));
    CmdClose = addButton(Picture1, QStringLiteral("CmdClose"), st->standardIcon(QStyle::SP_DialogCloseButton),
                         QStringLiteral("Close"));
    updateFullScreenIcon();
    connect(CmdOpen, &QToolButton::clicked, this, &FrmMovie::CmdOpen_Click);
    connect(CmdFullScreen, &QToolButton::clicked, this, &FrmMovie::CmdFullScreen_Click);
    connect(CmdBackChunk, &QToolButton::clicked, this, &FrmMovie::CmdBackChunk_Click);
    connect(CmdNextChunk, &QToolButton::clicked, this, &FrmMovie::CmdNextChunk_Click);
    connect(CmdClose, &QToolButton::clicked, this, &FrmMovie::CmdClose_Click);
    connect(CmdBack, &QToolButton::clicked, this, &FrmMovie::CmdBack_Click);
    connect(CmdNext, &QToolButton::clicked, this, &FrmMovie::CmdNext_Click);
    bar->addWidget(CmdPlay);
    bar->addWidget(SldPosition, 1);
    bar->addWidget(LblTime);
    bar->addWidget(volumeIcon);
    bar->addWidget(SldVolume);
    bar->addWidget(LblChunk);
    bar->addWidget(Picture1);
    connect(CmdPlay, &QToolButton::clicked, this, [this] { handle(32, 0); });
    connect(MPlayer, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        const bool playing = state == QMediaPlayer::PlayingState;
        CmdPlay->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        const QString tip = GetLangText(playing ? QStringLiteral("moviepause") : QStringLiteral("movieplay"));
        nameByToolTip(CmdPlay, tip);
    });
    connect(MPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        SldPosition->setRange(0, int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
        // Room for the longest time of this film, so that the bar does not shift as it plays.
        const bool hours = duration >= 3600 * 1000;
        QString widest = clockText(duration, hours);
        for (QChar &c : widest)
            if (c.isDigit())
                c = QLatin1Char('0');
        LblTime->setMinimumWidth(
            LblTime->fontMetrics().horizontalAdvance(widest + QStringLiteral(" / ") + widest));
        showTime();
    });
    connect(MPlayer, &QMediaPlayer::positionChanged, this, &FrmMovie::followPosition);
    // A drag seeks when the handle is let go; a click on the bar, the wheel, at once.
    connect(SldPosition, &QSlider::valueChanged, this, [this](int value) {
        if (!SldPosition->isSliderDown())
            setPosition(value / 1000.0);
    });
    connect(SldPosition, &QSlider::sliderReleased, this,
            [this] { setPosition(SldPosition->value() / 1000.0); });
    connect(SldPosition, &QSlider::sliderMoved, this, &FrmMovie::showTime);
    connect(SldVolume, &QSlider::valueChanged, this,
            [this](int value) { m_audio->setVolume(value / 100.0); });
    showTime();

    // The text panel: the paragraph of a text-file match over the whole window, with its own
    // match buttons.
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    Picture2->hide();
    RTB = new RichTextBox(Picture2);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setReadOnly(true);
    RTB->viewport()->installEventFilter(this);
    Picture3 = new QWidget(Picture2);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->resize(3 * ButtonStep, ButtonSize);
    CmdBack2 = addButton(Picture3, QStringLiteral("CmdBack2"), st->standardIcon(QStyle::SP_ArrowBack),
                         QStringLiteral("Previous Match"));
    CmdNext2 = addButton(Picture3, QStringLiteral("CmdNext2"), st->standardIcon(QStyle::SP_ArrowForward),
                         QStringLiteral("Next Match"));
    CmdClose2 = addButton(Picture3, QStringLiteral("CmdClose2"),
                          st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"));
    connect(CmdBack2, &QToolButton::clicked, this, &FrmMovie::CmdBack_Click);
    connect(CmdNext2, &QToolButton::clicked, this, &FrmMovie::CmdNext_Click);
    connect(CmdClose2, &QToolButton::clicked, this, &FrmMovie::CmdClose_Click);
    LblChunk1 = new QLabel(Picture2);
    LblChunk1->setObjectName(QStringLiteral("LblChunk1"));

    // The word menu over the band and the text panel.
    ShowMnu = new QMenu(this);
    ShowMnu->setObjectName(QStringLiteral("ShowMnu"));
    ShowMnu->setToolTipsVisible(true);
    CopyMnu = ShowMnu->addAction(QStringLiteral("&Copy"));
    QMenu *add = ShowMnu->addMenu(QStringLiteral("&Add to Flashcards"));
    add->setObjectName(QStringLiteral("MnuAdd"));
    add->setToolTipsVisible(true);
    AddMnu = add->addAction(QStringLiteral("&Capture Image"));
    MnuAddTextOnly = add->addAction(QStringLiteral("&Text only"));
    MnuTranslate = ShowMnu->addAction(QStringLiteral("&Google Translate"));
    MnuSpeech = ShowMnu->addAction(QStringLiteral("&Speech"));
    CopyMnu->setObjectName(QStringLiteral("CopyMnu"));
    AddMnu->setObjectName(QStringLiteral("AddMnu"));
    MnuAddTextOnly->setObjectName(QStringLiteral("MnuAddTextOnly"));
    MnuTranslate->setObjectName(QStringLiteral("MnuTranslate"));
    MnuSpeech->setObjectName(QStringLiteral("MnuSpeech"));
    connect(CopyMnu, &QAction::triggered, this, &FrmMovie::CopyMnu_Click);
    connect(AddMnu, &QAction::triggered, this, &FrmMovie::AddMnu_Click);
    connect(MnuAddTextOnly, &QAction::triggered, this, &FrmMovie::MnuAddTextOnly_Click);
    connect(MnuTranslate, &QAction::triggered, this, &FrmMovie::MnuTranslate_Click);
    connect(MnuSpeech, &QAction::triggered, this, &FrmMovie::MnuSpeech_Click);
    PicCapture = new QLabel(this);
    PicCapture->setObjectName(QStringLiteral("PicCapture"));
    PicCapture->hide();

    Timer1.setInterval(300);
    connect(&Timer1, &QTimer::timeout, this, &FrmMovie::timer1Tick);
    connect(MPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (m_pendingSeek >= 0 &&
            (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia))
            seek(m_pendingSeek);
    });
    Timer2.setInterval(100);
    Timer3.setInterval(200);
    Timer5.setInterval(10000);
    connect(&Timer2, &QTimer::timeout, this, &FrmMovie::timer2Tick);
    connect(&Timer3, &QTimer::timeout, this, [this] {
        // A control of the bar that the keyboard went to keeps the focus.
        if (isActiveWindow() && !m_controls->isAncestorOf(QApplication::focusWidget()))
            m_band->RTB->setFocus();
    });
    connect(&Timer5, &QTimer::timeout, this, &FrmMovie::timer5Tick);
    Timer5.start();

    ApplyLanguage(this, QStringLiteral("FrmMovie"));
    layoutControls();
}

FrmMovie::~FrmMovie()
{
    if (openPlayer() == this)
        openPlayer() = nullptr;
}

QToolButton *FrmMovie::addButton(QWidget *bar, const QString &name, const QIcon &icon, const QString &toolTip)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setIcon(icon);
    nameByToolTip(b, toolTip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    b->setGeometry(bar->findChildren<QToolButton *>().size() * ButtonStep - ButtonStep, 0, ButtonSize,
                   ButtonSize);
    return b;
}

void FrmMovie::updateFullScreenIcon()
{
    CmdFullScreen->setIcon(style()->standardIcon(isFullScreen() ? QStyle::SP_TitleBarNormalButton
                                                                : QStyle::SP_TitleBarMaxButton));
}

void FrmMovie::load()
{
    SldVolume->setValue(100);
    m_audio->setVolume(1.0);
    const AppState &s = appState();
    if (!SrtSearchWord.isEmpty()) {
        LoadSRT(SrtSearchWord);
        if (MatchCount <= 0) {
            close();
            return;
        }
    } else if (!s.CommandLineMovie.isEmpty()) {
        OpenMovie(s.CommandLineMovie);
    } else {
        CmdOpen_Click();
    }
    m_band->RTB->setAlignment(Qt::AlignHCenter);
    timer5Tick(); // the band is still empty: it starts out invisible
    // A first match in a text file leaves the band and its focus keeper off until a film match.
    if (Picture2->isHidden()) {
        m_bandProxy->show();
        Timer3.start();
    }
}

void FrmMovie::showTime()
{
    const qint64 total = MPlayer->duration();
    const qint64 at = SldPosition->isSliderDown() ? SldPosition->sliderPosition() : MPlayer->position();
    const bool hours = total >= 3600 * 1000;
    LblTime->setText(
        isolateLeftToRight(clockText(at, hours) + QStringLiteral(" / ") + clockText(total, hours)));
}

void FrmMovie::setUiMode(const QString &mode)
{
    m_uiMode = mode;
    layoutControls();
}

void FrmMovie::CmdClose_Click()
{
    MPlayer->stop();
    close();
}

void FrmMovie::closeEvent(QCloseEvent *event)
{
    if (m_building) {
        event->ignore();
        return;
    }
    MPlayer->stop();
    Timer1.stop();
    Timer2.stop();
    Timer3.stop();
    Timer5.stop();
    QWidget::closeEvent(event);
}

void FrmMovie::CmdFullScreen_Click()
{
    if (m_switching)
        return;
    m_switching = true;
    if (!isFullScreen()) {
        // The normal place, also when full screen is entered from a maximised window.
        const QRect normal = isMaximized() ? normalGeometry() : geometry();
        if (normal.isValid())
            m_normalRect = normal;
        setUiMode(QStringLiteral("none"));
        Picture1->hide();
        showFullScreen();
    } else {
        showNormal();
        setUiMode(QStringLiteral("full"));
        Picture1->show();
        if (m_normalRect.isValid())
            setGeometry(m_normalRect);
    }
    updateFullScreenIcon();
    layoutControls();
    m_band->RTB->setFocus();
    m_switching = false;
}

void FrmMovie::handle(int keyCode, int shift)
{
    bool focusBand = true;
    switch (keyCode) {
    case 72: // H
        QApplication::beep();
        m_band->RTB->setHidden(!m_band->RTB->isHidden());
        break;
    case 66: // B
        MPlayer->pause();
        showMinimized();
        focusBand = false;
        break;
    case 39: // Right
        setPosition(position() + (shift == 2 ? 30 : 5));
        break;
    case 37: // Left
        setPosition(position() - (shift == 2 ? 30 : 5));
        break;
    case 32: // Space
        if (isPlaying())
            MPlayer->pause();
        else
            MPlayer->play();
        break;
    case 27: // Esc
        if (isFullScreen()) {
            CmdFullScreen_Click();
        } else {
            MPlayer->pause();
            showMinimized();
            focusBand = false;
        }
        break;
    case 13: // Enter
        if (shift == 4)
            CmdFullScreen_Click();
        break;
    default:
        break;
    }
    if (focusBand)
        m_band->RTB->setFocus();
}

void FrmMovie::keyPressEvent(QKeyEvent *event)
{
    handle(VirtualKeyCode(event), KeyShiftState(event->modifiers()));
}

void FrmMovie::playerMouseUp()
{
    handle(32, 0);
    if (t.isValid() && t.elapsed() < DoubleClickMs)
        CmdFullScreen_Click();
    t.restart();
}

bool FrmMovie::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A click on the band picks a word instead.
        if (mouse->button() == Qt::LeftButton && m_view->itemAt(mouse->position().toPoint()) != m_bandProxy)
            playerMouseUp();
    }
    // Any button released over the text panel picks a word there.
    if (RTB && watched == RTB->viewport() && event->type() == QEvent::MouseButtonRelease)
        pickInPanel(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return QWidget::eventFilter(watched, event);
}

void FrmMovie::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void FrmMovie::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Maximising the window is the way into full screen, while the film shows: a text match
    // is read in a large window.
    if (isMaximized() && !isFullScreen() && !m_switching && Picture2->isHidden())
        QTimer::singleShot(0, this, [this] {
            if (isMaximized() && !isFullScreen() && Picture2->isHidden())
                CmdFullScreen_Click();
        });
    else if (!isMinimized())
        layoutControls();
}

void FrmMovie::layoutControls()
{
    const int w = width();
    const int h = height();
    // A text match covers the whole window: the film and its controls beneath it are hidden, not
    // merely out of sight, so that neither Tab nor a screen reader finds them.
    m_controls->setVisible(m_uiMode == QLatin1String("full") && Picture2->isHidden());
    m_view->setVisible(Picture2->isHidden());
    // The controls take the bottom of the window; the picture has the rest.
    const int barHeight = m_controls->isHidden() ? 0 : m_controls->sizeHint().height();
    m_controls->setGeometry(0, h - barHeight, w, barHeight);
    const int pictureHeight = h - barHeight;
    m_view->setGeometry(0, 0, w, pictureHeight);
    m_scene->setSceneRect(0, 0, w, pictureHeight);
    m_video->setSize(QSizeF(w, pictureHeight));

    // 1000 twips above the window's bottom edge, clear of the controls; at the bottom in full
    // screen.
    const int bandHeight = FrmSubtitle::heightFor(w);
    m_band->resize(w, bandHeight);
    m_bandProxy->setPos(0,
                        qMin(h - bandHeight - (isFullScreen() ? 0 : BandLift), pictureHeight - bandHeight));

    Picture2->setGeometry(0, 0, w, h);
    Picture3->move(w - Picture3->width() - Margin, h - ButtonSize - Margin);
    RTB->setGeometry(0, 0, w, Picture3->y() - Margin);
    LblChunk1->adjustSize();
    LblChunk1->move(Picture3->x() - LblChunk1->width() - Margin, Picture3->y());
    Picture2->raise();
}
