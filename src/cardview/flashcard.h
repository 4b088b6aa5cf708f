#pragma once

#include <functional>

#include "cards/cardsidestore.h"
#include "cards/cardsideview.h"
#include "cardmediacommands.h"
#include "cardreader.h"
#include "cardtexteditor.h"
#include "chooseanswer.h"
#include "chooseanswerview.h"

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QVariantHash>
#include <QWidget>

#include <memory>
#include <optional>

class CardButton;
class CardVideoPlayer;
class FlashCardHost;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class RichTextBox;

// The card view: one side of one card (side A when qnAns is 0, side B when 1), with its text pane
// (the text editor: the rich text box RTB with its read and edit modes and the format bar of edit
// mode) and one media pane (the picture panel Picture1 or the video player MPlayer), a command
// strip, and a cover that hides the side until it is revealed. Changes to a stored card (id
// above 0) go to its row through the card side store: at once, or, for what a fill normalises,
// in one step when the fill ends. The window that holds the view is its host (FlashCardHost):
// set with setHost, else the nearest parent that implements it.
//
// Sizes and places are kept in twips (15 twips make one pixel).
class FlashCard : public QWidget, public CardSideView, private CardTextEditor::Owner
{
    Q_OBJECT

public:
    // Mode bits of flashMod.
    enum ModeBits { ModeSideB = 1, ModeChooseAnswer = 2, ModeNotEditable = 4 };
    // Layout bits of flashtype.
    enum TypeBits { TypeText = 1, TypeVideo = 2, TypePicture = 4, TypePictureTest = 8 };

    static constexpr int MinWidthTwips = 2000;
    static constexpr int MinHeightTwips = 1900;
    static constexpr int ReadBackColor = CardTextEditor::ReadBackColor;
    static constexpr int EditBackColor = CardTextEditor::EditBackColor;
    // Rich texts longer than this are saved into the side's text file.
    static constexpr int MaxColumnRtf = 3000;

    explicit FlashCard(QWidget *parent = nullptr);
    ~FlashCard() override;

    void setHost(FlashCardHost *host);
    FlashCardHost *host() const;

    // --- Public members, in slot order ---------------------------------------------------------

    QString detail1; // the detail text; writing it directly stores nothing

    void StopVideo();
    void SetEdit(const QString &command, const QString &value);
    void AddImageFlashcard(const QString &fileName);
    void changebox(int boxnumber1);
    void RTB_KeyPress(qint16 &keyAscii);
    void read1(bool &force);
    bool Editable() const;
    void CmdSave_Click();
    QString Videofilename() const { return m_videoFile; }
    void setVideofilename(const QString &path) override;
    QString Audiofilename() const { return m_audioFile; }
    void setAudiofilename(const QString &path) override;
    void setImageFilename(const QString &path) override;
    void setImgFiles(const QString &imgFiles) override;
    QString ImageFilename() const { return m_imageFile; }
    QString detail() const { return detail1; }
    void setDetail(const QString &value); // throws DbError when the write fails
    QString testMod() const { return m_testMod; }
    void setTestMod(const QString &value) override; // throws DbError
    int flashMod() const { return m_flashMod; }
    void setFlashMod(int value) override;
    int libraryID() const { return m_libraryId; }
    void setLibraryID(int value) override { m_libraryId = value; }
    // Edit mode: the box's RTF, edits included. Read mode: the saved rich text, without the
    // link marks and answer underlines that read mode adds.
    QString RTFText() const;
    void setRTFText(const QString &rtf) override;
    void setTextTooLarge(bool tooLarge) override { m_textTooLarge = tooLarge; }
    QString RTFTextSel() const;
    void setRTFTextSel(const QString &rtf);
    int id() const { return m_id; }
    void setId(int value) override;
    int boxNumber() const { return m_boxNumber; }
    void setBoxNumber(int value) override;
    // The plain text (as RTFText: in read mode that of the saved rich text): its words.
    QString text() const;
    // The text with a character in the place of each picture, and whether it is empty (neither
    // a character nor a picture).
    QString shownText() const;
    bool textEmpty() const;
    void setText(const QString &) {} // accepted, no effect
    int qnAns() const { return m_qnAns; }
    void setQnAns(int value) override;
    QString Guid() const { return m_guid; }
    void setGuid(const QString &value) override;
    qint16 ReadStatus() const { return m_readStatus; }
    void setReadStatus(int value) override { m_readStatus = qint16(value); }
    QString flashtype() const { return QString::number(m_sideType); }
    void setFlashtype(const QString &value) override; // throws DbError
    QString label() const;
    void setLabel(const QString &value) override;
    QString title() const;
    void setTitle(const QString &value) override;
    // `show` get (QWidget::show() keeps its meaning): 1 revealed, 0 covered.
    qint16 showState() const { return m_revealed ? 1 : 0; }
    void setShow(int value) override;
    // Automatic reading of a revealed side; virtual so that a test can count the readings.
    virtual qint16 Read(qint16 mode);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    bool FullScreen() const { return m_fullScreen; }
    void setFullScreen(bool value);
    bool Locked() const;
    void setLocked(bool value);
    void RecAudioMnu_Click();
    void SetAutoFlashMode();
    void SelectText();
    // `windowState` of the host (QWidget::windowState() keeps its meaning); 0 when it cannot tell.
    qint16 hostWindowState() const;
    void setHostWindowState(qint16 state);
    RichTextBox *RTBHwnd() const { return RTB; }
    int Percent() const { return m_percent; }
    void setPercent(int value) override; // throws DbError
    void InsertImageFile(const QString &fileName);
    void InsertAudioFile(const QString &fileName);
    QString GetCurrentAnswer();

    // Commands of the word pop-up menu: choose-answer entries and the card list for a title.
    void AddAnswersMnu_Click();
    void SetCorrectMnu_Click();
    void ShowListMnu_Click(const QString &cardTitle);
    // A drop on one of the view's drop targets (onCover: on the cover, which takes text only).
    void DropData(const QMimeData *data, bool onCover);
    // The picture and audio menus as their buttons fill them before they open.
    void prepareImageMenu();
    void prepareAudioMenu();
    // The side's media commands and their menus.
    CardMediaCommands &media() const { return *m_media; }
    // The picture test's pictures and the picks of choose-answer mode.
    ChooseAnswerView &choices() const { return *m_choices; }

    // The filler's view members.
    void setVisible(bool visible) override;
    void knowRowValues(const QString &testMod, int flashMod, int percent, int sideType) override;
    QString percentColumn() const; // the split share's column of this side
    void beginFill() override;
    void endFill() override;
    // A view filled ahead of time out of sight holds what its fills would store in the row (a
    // split share or layout they normalised) until it is shown: storeHeldWrites() then stores
    // them, and a fill of a holding view drops those of its previous fill, a card never shown.
    // A view that holds no more stores what it still holds before it is filled again.
    void holdFillWrites(bool hold) { m_holdWrites = hold; }
    void storeHeldWrites();
    void setDetail1(const QString &detail) override { detail1 = detail; }
    void SetFocus() override;

    // --- Commands of the view's own controls (public for the hosts' menus and for tests) ---------

    void MnuChangeTitle_Click();
    void CmdEdit_Click();
    // The card options menu as CmdEdit_Click fills it before it opens.
    void prepareOptionsMenu();
    QMenu *optionsMenu() const { return RTFMnu; }
    void PicCover_Click();
    void Label2_Click();

    // State a host or a test reads.
    int sideType() const { return m_sideType; }
    bool pictureFit() const { return m_pictureFit; }

    // Lays the view out now (what the 50 ms timer does after a resize).
    void layoutNow();

    // --- Child controls (named as the design names them) -----------------------------------------

    RichTextBox *RTB = nullptr; // the text editor's box
    // The text pane with the format bar and its menus.
    CardTextEditor *textEditor() const { return m_editor; }
    QLabel *LblType = nullptr;
    QLabel *LblGroup = nullptr;
    QLabel *LblTitle = nullptr;
    QLabel *LblAnswer = nullptr;
    QPushButton *CmdBoxNumber = nullptr;
    QWidget *PicCommands = nullptr;
    CardButton *CmdFullScreen = nullptr;
    CardButton *CmdVideo1 = nullptr;
    CardButton *CmdVideo2 = nullptr;
    CardButton *CmdImage1 = nullptr;
    CardButton *CmdImage2 = nullptr;
    CardButton *CmdAddImage = nullptr;
    CardButton *CmdAudio1 = nullptr;
    CardButton *CmdAudio2 = nullptr;
    CardButton *CmdAddAudio = nullptr;
    CardButton *CmdRtb1 = nullptr;
    CardButton *CmdRtb2 = nullptr;
    CardButton *CmdEdit = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *Image1 = nullptr;
    CardVideoPlayer *MPlayer = nullptr;
    QWidget *PicHorizontal = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *PicCover = nullptr;
    QLabel *Label1 = nullptr;

    QTimer TmrResize;

    // Menus.
    QMenu *RTFMnu = nullptr;
    QAction *FindPhraseMnu = nullptr;
    QAction *EditRTFMnu = nullptr;
    QAction *MnuLabel = nullptr;
    QAction *SideBMnu = nullptr;
    QAction *ChooseAnswerMnu = nullptr;
    QAction *ClearAnswersMnu = nullptr;
    QAction *ClearCorrectMnu = nullptr;
    QAction *ChangeTestMnu = nullptr;
    QAction *DeleteMnu = nullptr;
    QAction *ChangeTitleMnu = nullptr; // `MnuChangeTitle`

    // The box menu.
    QMenu *BoxMnu = nullptr;
    QAction *BoxNMnu[9] = {};

    // The word pop-up of read mode.
    QMenu *WordMnu = nullptr;
    QAction *PhraseDicMnu = nullptr;
    QAction *WordDicMnu = nullptr;
    QAction *ShowListMnu = nullptr;
    QAction *FindSRTMnu = nullptr;
    QAction *MnuTranslate = nullptr;
    QAction *MnuWiktionary = nullptr;
    QAction *AddAnswersMnu = nullptr;
    QAction *SetCorrectMnu = nullptr;
    QAction *MnuSpeech = nullptr;
    // The word (or the selected text) of the last click in read mode that found one, in any view.
    static inline QString PickedWord;

signals:
    // A box set by hand on a stored card, once it is stored (with what the row held before).
    void boxSetByHand(const CardSideStore::Changed &change);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildHeader();
    // The type, title and group labels up to labelsEnd (twips), the type label to the edge when
    // typeToEdge, the box button and the answer prompt at their places.
    void placeHeader(double labelsEnd, bool typeToEdge);
    void buildCommandStrip();
    void buildPanes();
    void buildMenus();

    // State and properties
    void resizeStep();
    void applyLayoutType();
    void startVideo();
    void stopAndClearVideo();
    void showGroupPath();
    void SetLastEdit(double when = 0);
    void writeColumn(const QString &column, const QVariant &value);

    // Layout and display
    void fitPicture();
    void placeTwips(QWidget *w, double left, double top, double width, double height);
    // Places the command strip's buttons in rows of the width given.
    void flowCommandStrip(double widthTwips);
    QRect twipsRect(const QWidget *w) const;
    void Image1_DblClick();
    void Image1_MouseDown(QMouseEvent *event);
    void Image1_MouseMove(QMouseEvent *event);
    void PicHorizontal_MouseDown(QMouseEvent *event);
    void PicHorizontal_MouseUp(QMouseEvent *event);
    void CmdFullScreen_Click();
    void CmdVideo1_Click();
    void CmdVideo1_MouseUp(int button);
    void CmdVideo2_Click();
    void CmdRtb1_Click();

    // The text editor's owner (what the editor asks of the view), and what the view's other
    // parts call on the text.
    bool textEditable() const override { return Editable() && !m_textTooLarge; }
    bool textChangeable() const override;
    bool storeText(const QString &rtf) override;
    bool escDropsEdits() const override { return m_id > 0; }
    bool marksCardLinks() const override { return m_id >= 0; }
    QString ownTitle() const override { return title(); }
    bool chooseAnswerMode() const override { return m_flashMod & ModeChooseAnswer; }
    bool firstSide() const override { return m_qnAns == 0; }
    QString answerDetail() const override { return detail1; }
    void formatBarToggled() override { layoutNow(); }
    void formatBarRaised() override;
    void reportToRibbon(const QString &id, const QString &caption, qint16 state) override;
    void giveFocusBack() override;
    QWidget *hostWindow() const override;
    void keyToHost(qint16 keyCode, qint16 shift) override;
    void answerKey(qint16 &keyAscii) override { RTB_KeyPress(keyAscii); }
    void wordClick() override { readModeClick(); }
    void afterReadMenu() override;
    void placeCover();
    // Where the focus goes when a command of the view ends: back to the view's button that held it
    // (a command given from the keyboard), or to the button that took its place (Show/Hide Image
    // once Insert Image has put a picture in); else to the text, as after a click of the mouse,
    // which gives the buttons no focus.
    void focusRtb();
    bool underlinedBefore(int textPosition) const { return m_editor->underlinedBefore(textPosition); }
    bool image1Shown() const
    {
        return !(m_sideType & TypePictureTest) &&
               (!m_picture.isNull() || m_pictureRefused || m_pictureDrawing);
    }
    // The side's picture as it can be shown now, and again when its drawing ends.
    void showPicture();
    void pictureDrawn(const QString &path);

    // Saving
    bool SaveText() { return m_editor->save(); }
    void askForTitle();
    void showSaveFailure();

    // Host calls with the guards of the contract.
    template <typename Fn> bool callHost(Fn &&fn) const;

    // Commands of later parts of the view (choose-answer mode, media, box menu, reading aloud).
    void CmdBoxNumber_Click();
    void CmdImage1_Click();
    void CmdImage2_Click();
    void CmdAddImage_Click();
    void CmdAudio1_Click();
    void CmdAudio2_Click();
    void CmdAddAudio_Click();
    void MnuLabel_Click();
    void SideBMnu_Click();
    void ChooseAnswerMnu_Click();
    void ClearAnswersMnu_Click();
    void ClearCorrectMnu_Click();
    void ChangeTestMnu_Click();
    void DeleteMnu_Click();

    // The media commands and the box menu (built with the other menus; the drop targets take drops).
    void buildMediaMenus();
    void buildBoxMenu();

    // Reading aloud and the word pop-up.
    void buildWordMenu();
    bool answerClick(); // a click on an answer in choose-answer mode; true when it was judged
    void readModeClick();
    void prepareWordMenu(bool wordPicked, bool phrase, bool link);
    void PhraseDicMnu_Click();
    void WordDicMnu_Click();
    void FindSRTMnu_Click();
    void MnuTranslate_Click();
    void MnuWiktionary_Click();
    void MnuSpeech_Click();

    // Opens a pop-up menu through the question seam (a test names the item to choose).
    QAction *popupMenu(QMenu *menu);

    FlashCardHost *m_host = nullptr;
    CardTextEditor *m_editor = nullptr; // the text pane, made first among the view's children

    int m_id = 0;
    int m_qnAns = 0;
    int m_libraryId = 0;
    QString m_guid;
    int m_boxNumber = 0;
    QString m_testMod;
    int m_flashMod = 0;
    qint16 m_readStatus = 0;
    QString m_videoFile;
    QString m_audioFile;
    QString m_imageFile;
    int m_percent = 0;
    int m_sideType = 0;
    bool m_revealed = false;
    bool m_filling = false;      // between beginFill() and endFill()
    bool m_textTooLarge = false; // the text shown only says that the stored one is too large
    struct RowValues             // as the row holds them; Null where it holds Null
    {
        QVariant testMod;
        QVariant flashMod;
        QVariant percent;
        QVariant sideType;
    };
    std::optional<RowValues> m_knownRow; // given by the filler for the next setId()
    bool m_fullScreen = false;
    bool m_pictureFit = true;
    QImage m_picture;              // the picture Image1 shows
    bool m_pictureRefused = false; // Image1 says that the side's picture cannot be shown
    bool m_pictureDrawing = false; // Image1 says that the side's picture is being drawn
    int m_dragX = 0;               // drag origin, twips
    int m_dragY = 0;
    QColor m_backColor;
    QVariantHash m_rowValues; // column values of the row read by setId, while a load runs
    // What a fill changed in the row (a split share or layout it normalised), stored in one step
    // when the fill ends.
    QList<std::pair<QString, QVariant>> m_fillWrites;
    QList<std::pair<QString, QVariant>> m_heldWrites; // a fill's writes held while out of sight
    bool m_holdWrites = false;
    void storeWrites(const QList<std::pair<QString, QVariant>> &writes);
    bool m_destroying = false;
    QString m_pickedPhrase;   // the underlined phrase of the last click that found one
    int m_pickedPosition = 0; // where PickedWord starts: its text position + 2
    QString m_linkedTitle;    // the card title of the last click on a card link

    // The media commands, through the side they see of this view.
    friend class FlashCardMediaSide;
    std::unique_ptr<CardMediaSide> m_mediaSide;
    std::unique_ptr<CardMediaCommands> m_media;
    // Reading the side aloud.
    CardReader m_reader{[this] { return readerSide(); }, [this] { return text(); },
                        [this] { stopVideoPlayer(); }};
    CardReader::Side readerSide() const;
    void stopVideoPlayer();
    // Choose-answer mode's pictures and picks (in Picture1).
    ChooseAnswerView *m_choices = nullptr;
    void buildChoices();
};
