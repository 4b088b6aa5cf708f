#pragma once

#include "srtfile.h"
#include "srtindex.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class FrmSubtitle;
class QAudioOutput;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsVideoItem;
class QGraphicsView;
class QLabel;
class QMediaPlayer;
class QMenu;
class QSlider;
class QToolButton;
class RichTextBox;

// The film player "Video": plays one film with its subtitles in the band over the picture, steps
// from cue to cue, seeks by keys, and goes to full screen and back. Opened modeless from the study
// view's "Player" command, or as the whole program when a film is named on the command line.
class FrmMovie : public QWidget
{
    Q_OBJECT

public:
    // Shows the player, or brings the open one forward (its load step then does not run again).
    static FrmMovie *showPlayer();
    static FrmMovie *instance();
    // The word the player looks up in the subtitle library when it opens, and marks in the band;
    // empty for none.
    static QString SrtSearchWord;

    explicit FrmMovie(QWidget *parent = nullptr);
    ~FrmMovie() override;

    // The load step: the film named on the command line, else the open dialog; the band starts
    // out empty and faded.
    void load();
    // Opens a film by its full path and plays it with the subtitles found beside it
    // (name-en.srt before name.srt).
    void OpenMovie(const QString &filename);
    // Reads a subtitle file's cues into ChunkList (empty when it cannot be read).
    void GetChunk(const QString &filename);
    // The key map: virtual-key code and shift state (1 Shift, 2 Ctrl, 4 Alt).
    void handle(int keyCode, int shift);
    // Shows in the band the cue at the playing position, or empties it.
    void SetChunk();
    // The same for a given position in seconds.
    void showCueAt(double seconds);

    void CmdOpen_Click();
    void CmdFullScreen_Click();
    void CmdBackChunk_Click();
    void CmdNextChunk_Click();
    void CmdClose_Click();
    // The match buttons; at either end of the match list they beep.
    void CmdBack_Click();
    void CmdNext_Click();

    // Searches the subtitle and text library for a word and shows the first match, or says that
    // there is none. Does nothing for an empty word or when no library folder is set.
    void LoadSRT(const QString &word);
    // Shows match CurrentMatch: plays its clip, or shows the paragraph of its text file with the
    // search word in red.
    void ShowChunk();
    // The match counter, "3 (17)".
    QString matchCounter() const;

    // The playing position in seconds; seeks never go below 0.
    double position() const;
    void setPosition(double seconds);
    bool isPlaying() const;
    QString film() const { return m_film; }

    QMediaPlayer *MPlayer = nullptr;
    // The player's own controls: "full" shows them below the picture (play and pause, the
    // position, the time and the volume, with the window's button bar), "none" hides them.
    QString uiMode() const { return m_uiMode; }
    void setUiMode(const QString &mode);
    QWidget *controlBar() const { return m_controls; }
    FrmSubtitle *subtitle() const { return m_band; }
    QGraphicsView *view() const { return m_view; }
    QWidget *buttonBar() const { return Picture1; }
    QMenu *ShowMnu = nullptr;
    QAction *CopyMnu = nullptr;
    QAction *AddMnu = nullptr;         // "&Capture Image"
    QAction *MnuAddTextOnly = nullptr; // "&Text only"
    QAction *MnuTranslate = nullptr;
    QAction *MnuSpeech = nullptr;

    // The word menu's commands.
    void CopyMnu_Click();
    // Waits for the menu to leave the screen, then captures the window's picture and opens the
    // add-card window with the word, its line and the picture.
    void AddMnu_Click();
    void MnuAddTextOnly_Click();
    void MnuTranslate_Click();
    void MnuSpeech_Click();
    // The capture itself: the window's screen area saved as a fresh JPEG file; its path, or ""
    // when there is no picture.
    QString captureFrame();
    // Side B of a new card: the picked word's line and the name of the film (or text file).
    QString sideBText() const;

    QList<SrtMatch> MatchList;
    int MatchCount = 0;
    int CurrentMatch = 0; // 1-based; 0 while no match is shown
    QWidget *textPanel() const { return Picture2; }
    RichTextBox *RTB = nullptr; // the paragraph of a text match

    QList<SrtChunk> ChunkList;
    int CurrentChunk = 0; // 1-based; 0 while no cue of this film was shown
    bool SubtitleFaded = false;
    QString pWord;
    QString pSubtitle;
    // The window's place before full screen, to come back to.
    QRect normalRect() const { return m_normalRect; }

    QTimer Timer1; // 300 ms: the end of a match's clip
    QTimer Timer2; // 100 ms: the cue at the playing position
    QTimer Timer3; // 200 ms: keeps the keyboard focus on the band
    QTimer Timer5; // 10 s: fades an empty band

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addButton(QWidget *bar, const QString &name, const QIcon &icon, const QString &toolTip);
    void layoutControls();
    void updateFullScreenIcon();
    void timer2Tick();
    void timer5Tick();
    void pickWord(const QString &word, bool selected, const QString &wholeText, const QPoint &globalPos,
                  bool shortCaption = false);
    void pickInPanel(const QPoint &globalPos);
    void addCard(const QString &picture);
    void playerMouseUp();
    void timer1Tick();
    void playFilm(const QString &filename);
    // The caption: the name of the film or text file on show.
    void showNameOf(const QString &path);
    // Seeks once the film plays from there (a seek while it loads can be lost); false while the
    // film still loads and the seek waits for it.
    bool seekWhenLoaded(double seconds);
    void seek(double seconds);
    // The picture hidden and the sound muted while a seek waits for the film to load.
    void hideUntilSought(bool hide);
    void followPosition(qint64 milliseconds);
    void showTime();
    void showCounter();
    // Reads the library into the shared index under the progress window.
    void buildIndex(const QString &folders);
    void markSearchWord();

    QAudioOutput *m_audio = nullptr;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QGraphicsVideoItem *m_video = nullptr;
    QGraphicsProxyWidget *m_bandProxy = nullptr;
    FrmSubtitle *m_band = nullptr;
    QWidget *m_controls = nullptr;
    QToolButton *CmdPlay = nullptr;
    QSlider *SldPosition = nullptr;
    QLabel *LblTime = nullptr;
    QSlider *SldVolume = nullptr;
    QString m_uiMode = QStringLiteral("full");
    QWidget *Picture1 = nullptr;
    QToolButton *CmdOpen = nullptr;
    QToolButton *CmdFullScreen = nullptr;
    QToolButton *CmdBackChunk = nullptr;
    QToolButton *CmdNextChunk = nullptr;
    QToolButton *CmdBack = nullptr;
    QToolButton *CmdNext = nullptr;
    QToolButton *CmdClose = nullptr;
    QLabel *LblChunk = nullptr;
    QWidget *Picture2 = nullptr; // the text panel
    QWidget *Picture3 = nullptr; // its match buttons
    QToolButton *CmdBack2 = nullptr;
    QToolButton *CmdNext2 = nullptr;
    QToolButton *CmdClose2 = nullptr;
    QLabel *LblChunk1 = nullptr;
    QLabel *PicCapture = nullptr; // the captured picture, never shown
    double m_pendingSeek = -1;    // a seek the film has not yet taken
    int m_seekTries = 0;
    QString m_film;
    QRect m_normalRect;
    QElapsedTimer t; // since the last left-button release on the picture
    bool m_switching = false;
    bool m_building = false; // the library is being read: the window does not close
};
