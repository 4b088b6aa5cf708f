#include "frmmovie.h"

#include "frmsubtitle.h"

#include "cards/mainplayer.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/dictionarylink.h"
#include "core/languagetext.h"
#include "platform/filedialogs.h"
#include "platform/pathutils.h"
#include "platform/richtextbox.h"
#include "platform/virtualkeys.h"
#include "platform/windowutils.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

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
    connect(m_band, &FrmSubtitle::wordPicked, this, &FrmMovie::pickWord);

    MPlayer = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    MPlayer->setAudioOutput(m_audio);
    MPlayer->setVideoOutput(m_video);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->resize(165, ButtonSize);
    QStyle *st = style();
    CmdOpen = addButton(QStringLiteral("CmdOpen"), st->standardIcon(QStyle::SP_DialogOpenButton),
                        QStringLiteral("Open Video file"));
    CmdFullScreen = addButton(QStringLiteral("CmdFullScreen"), QIcon(), QStringLiteral("Maximize"));
    CmdBackChunk = addButton(QStringLiteral("CmdBackChunk"), st->standardIcon(QStyle::SP_MediaSeekBackward),
                             QStringLiteral("Previous Chunk"));
    CmdNextChunk = addButton(QStringLiteral("CmdNextChunk"), st->standardIcon(QStyle::SP_MediaSeekForward),
                             QStringLiteral("Next Chunk"));
    // The matches of a library search; the search itself is not in this version.
    CmdBack = addButton(QStringLiteral("CmdBack"), st->standardIcon(QStyle::SP_ArrowBack),
                        unavailableToolTip(QStringLiteral("Previous Match")));
    CmdNext = addButton(QStringLiteral("CmdNext"), st->standardIcon(QStyle::SP_ArrowForward),
                        unavailableToolTip(QStringLiteral("Next Match")));
    CmdBack->setEnabled(false);
    CmdNext->setEnabled(false);
    CmdClose = addButton(QStringLiteral("CmdClose"), st->standardIcon(QStyle::SP_DialogCloseButton),
                         QStringLiteral("Close"));
    updateFullScreenIcon();
    connect(CmdOpen, &QToolButton::clicked, this, &FrmMovie::CmdOpen_Click);
    connect(CmdFullScreen, &QToolButton::clicked, this, &FrmMovie::CmdFullScreen_Click);
    connect(CmdBackChunk, &QToolButton::clicked, this, &FrmMovie::CmdBackChunk_Click);
    connect(CmdNextChunk, &QToolButton::clicked, this, &FrmMovie::CmdNextChunk_Click);
    connect(CmdClose, &QToolButton::clicked, this, &FrmMovie::CmdClose_Click);

    LblChunk = new QLabel(this);
    LblChunk->setObjectName(QStringLiteral("LblChunk"));

    // The word menu; its commands come with the words-from-films part.
    ShowMnu = new QMenu(this);
    ShowMnu->setObjectName(QStringLiteral("ShowMnu"));
    ShowMnu->setToolTipsVisible(true);
    CopyMnu = ShowMnu->addAction(QStringLiteral("&Copy"));
    QMenu *add = ShowMnu->addMenu(QStringLiteral("&Add to Flashcards"));
    add->setToolTipsVisible(true);
    const QList<QAction *> commands{CopyMnu, add->addAction(QStringLiteral("&Capture Image")),
                                    add->addAction(QStringLiteral("&Text only")),
                                    ShowMnu->addAction(QStringLiteral("&Google Translate")),
                                    ShowMnu->addAction(QStringLiteral("&Speech"))};
    for (QAction *command : commands)
        setAvailable(command, false);

    Timer2.setInterval(100);
    Timer3.setInterval(200);
    Timer5.setInterval(10000);
    connect(&Timer2, &QTimer::timeout, this, &FrmMovie::timer2Tick);
    connect(&Timer3, &QTimer::timeout, this, [this] {
        if (isActiveWindow())
            m_band->RTB->setFocus();
    });
    connect(&Timer5, &QTimer::timeout, this, &FrmMovie::timer5Tick);
    Timer5.start();

    layoutControls();
}

FrmMovie::~FrmMovie()
{
    if (openPlayer() == this)
        openPlayer() = nullptr;
}

QToolButton *FrmMovie::addButton(const QString &name, const QIcon &icon, const QString &toolTip)
{
    auto *b = new QToolButton(Picture1);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setToolTip(toolTip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(Picture1->findChildren<QToolButton *>().size() * ButtonStep - ButtonStep, 0, ButtonSize,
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
    m_audio->setVolume(1.0);
    const AppState &s = appState();
    if (!s.CommandLineMovie.isEmpty())
        OpenMovie(s.CommandLineMovie);
    else
        CmdOpen_Click();
    m_bandProxy->show();
    m_band->RTB->setAlignment(Qt::AlignHCenter);
    timer5Tick(); // the band is still empty: it starts out invisible
    Timer3.start();
}

void FrmMovie::CmdOpen_Click()
{
    const QString chosen = FileDialogs::askOpen(this, QString());
    // A cancelled dialog leaves the playing film alone.
    if (!chosen.isEmpty())
        OpenMovie(chosen);
}

void FrmMovie::OpenMovie(const QString &filename)
{
    m_film = filename;
    MPlayer->setSource(QUrl::fromLocalFile(filename));
    setWindowTitle(GetFileNamePart(filename, true, false, false));

    // The earlier film's cues go with it.
    ChunkList.clear();
    CurrentChunk = 0;
    m_band->clearText();
    const QFileInfo info(filename);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString english = base + QStringLiteral("-en.srt");
    const QString plain = base + QStringLiteral(".srt");
    if (QFileInfo(english).isFile())
        GetChunk(english);
    else if (QFileInfo(plain).isFile())
        GetChunk(plain);
    Timer2.start();

    MPlayer->play();
    LblChunk->clear();
    EndSpeech();
    MainPlayer::stop(); // the main window's player, when it has played anything
}

void FrmMovie::GetChunk(const QString &filename)
{
    QString text;
    ChunkList = SrtFile::OpenSRT(filename, text) ? SrtFile::GetChunk(text) : QList<SrtChunk>();
    Timer2.start();
}

double FrmMovie::position() const
{
    return double(MPlayer->position()) / 1000.0;
}

void FrmMovie::setPosition(double seconds)
{
    MPlayer->setPosition(qint64(qMax(0.0, seconds) * 1000.0 + 0.5));
}

bool FrmMovie::isPlaying() const
{
    return MPlayer->playbackState() == QMediaPlayer::PlayingState;
}

void FrmMovie::CmdBackChunk_Click()
{
    if (CurrentChunk > 1 && CurrentChunk <= ChunkList.size())
        setPosition(ChunkList.at(CurrentChunk - 2).StartTime);
}

void FrmMovie::CmdNextChunk_Click()
{
    if (CurrentChunk < ChunkList.size())
        setPosition(double(ChunkList.at(CurrentChunk).StartTime) + 0.2);
}

void FrmMovie::CmdClose_Click()
{
    MPlayer->stop();
    close();
}

void FrmMovie::closeEvent(QCloseEvent *event)
{
    MPlayer->stop();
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
        Picture1->hide();
        LblChunk->hide();
        showFullScreen();
    } else {
        showNormal();
        Picture1->show();
        LblChunk->show();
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

void FrmMovie::timer2Tick()
{
    if (MPlayer->source().isEmpty())
        return;
    const float p = float(position());
    const bool inList = CurrentChunk >= 1 && CurrentChunk <= ChunkList.size();
    const float start = inList ? ChunkList.at(CurrentChunk - 1).StartTime : 0;
    const float end = inList ? ChunkList.at(CurrentChunk - 1).EndTime : 0;
    if (p >= end || p <= start)
        SetChunk();
}

void FrmMovie::SetChunk()
{
    showCueAt(position());
}

void FrmMovie::showCueAt(double seconds)
{
    m_band->clearText();
    const float p = float(seconds);
    for (int i = 0; i < ChunkList.size(); ++i) {
        const SrtChunk &chunk = ChunkList.at(i);
        if (chunk.StartTime < p && p < chunk.EndTime) {
            CurrentChunk = i + 1;
            m_band->showCue(chunk.Text, SrtSearchWord);
            if (SubtitleFaded) {
                m_band->SetWindowAlpha(FrmSubtitle::ShownAlpha);
                SubtitleFaded = false;
            }
            Timer5.start();
            return;
        }
        // The first cue that ends after the position decides.
        if (p < chunk.EndTime)
            return;
    }
}

void FrmMovie::timer5Tick()
{
    if (m_band->isEmpty() && !SubtitleFaded) {
        m_band->SetWindowAlpha(0);
        SubtitleFaded = true;
    }
}

void FrmMovie::pickWord(const QString &word, bool selected, const QString &wholeText, const QPoint &globalPos)
{
    pWord = word;
    PronounceWord(word, true);
    CopyMnu->setText(word + QStringLiteral(" (&Copy)"));
    pSubtitle = wholeText;
    if (!selected && FindLinkWindow(DictionaryTitle))
        CopyMnu->setText(word + QStringLiteral("(Morvik Dictionary)"));
    ShowMnu->popup(globalPos);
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
    // Maximising the window is the way into full screen.
    if (isMaximized() && !isFullScreen() && !m_switching)
        QTimer::singleShot(0, this, [this] {
            if (isMaximized() && !isFullScreen())
                CmdFullScreen_Click();
        });
    else if (!isMinimized())
        layoutControls();
}

void FrmMovie::layoutControls()
{
    const int w = width();
    const int h = height();
    m_view->setGeometry(0, 0, w, h);
    m_scene->setSceneRect(0, 0, w, h);
    m_video->setSize(QSizeF(w, h));

    const int bandHeight = FrmSubtitle::heightFor(w);
    m_band->resize(w, bandHeight);
    m_bandProxy->setPos(0, h - bandHeight - (isFullScreen() ? 0 : BandLift));

    Picture1->move(w - Picture1->width() - Margin, h - ButtonSize - Margin);
    Picture1->raise();
    LblChunk->adjustSize();
    LblChunk->move(Picture1->x() - LblChunk->width() - Margin, Picture1->y());
    LblChunk->raise();
}
