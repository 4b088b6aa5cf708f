#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "platform/clipboard/pasteddata.h"

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMimeData;
class QTimer;
class QWidget;
class WriteWatch;

// What the media commands need of the side they work on: its identity and files, its layout,
// the text to put pictures and clip markers into, and the pop-ups and messages of its window.
// The card view gives it; a test gives a side without a window.
class CardMediaSide
{
public:
    virtual ~CardMediaSide() = default;

    // The widget that owns the menus and dialogs.
    virtual QWidget *mediaWidget() = 0;
    virtual int cardId() const = 0;     // 0 for a card not stored yet
    virtual int sideNumber() const = 0; // 0 side A, 1 side B
    virtual int setId() const = 0;
    virtual QString cardGuid() const = 0;
    // Editable, and of the set open now: only then do the commands change anything.
    virtual bool mediaEditable() const = 0;
    // The layout bits (FlashCard::TypeBits); setting them stores them and may throw DbError.
    virtual int layoutBits() const = 0;
    virtual void setLayoutBits(int bits) = 0;
    // The full path of the side's medium of a kind (MediaStore::Kind); empty when it has none.
    // Setting it shows the medium and stores nothing.
    virtual QString mediumFile(int kind) const = 0;
    virtual void setMediumFile(int kind, const QString &path) = 0;
    // The picture shown now (null when none is loaded).
    virtual QImage shownPicture() const = 0;
    // The side's plain text, to number the clip markers in it.
    virtual QString plainText() const = 0;
    // Puts a picture or a clip marker into the text at the caret and saves the text; false when
    // nothing was saved. A picture read from a PNG or a JPEG file comes with the file's bytes
    // (encoded), which the text keeps as they are where they fit.
    virtual bool insertPictureIntoText(const QImage &picture, const QByteArray &encoded) = 0;
    virtual bool insertMarkerIntoText(const QString &marker) = 0;
    // Opens a pop-up menu; the item chosen, or nullptr.
    virtual QAction *popupMenu(QMenu *menu) = 0;
    virtual void focusText() = 0;
    virtual void playAudioClip() = 0;
    virtual void stopVideo() = 0;
    virtual void showSaveFailure() = 0;
    // The state of the window holding the side: 0 normal, 1 minimised.
    virtual qint16 hostWindowState() const = 0;
    virtual void setHostWindowState(qint16 state) = 0;
};

// The media commands of one card side: the side's picture, audio clip and video clip (from a
// file, the recorder, the screen, the clipboard, the picture editor), pictures and clip markers
// inside the text, deletes, drops, and the menus that offer them. A stored side's file names go
// to its row through the card side store; a replaced file goes only once the new one is stored.
// The picture editor is the user's program: started apart, it runs on when this program closes or
// is killed, and only what it saved while this program waited for it becomes the side's picture.
class CardMediaCommands : public QObject
{
    Q_OBJECT

public:
    explicit CardMediaCommands(CardMediaSide &side, QObject *parent = nullptr);

    // Hands drops on the takers to dropData (the cover takes text only), swallows drops on the
    // ignorers, and opens the picture's menu on a right press on `picture`.
    void watchDrops(const QList<QWidget *> &takers, const QList<QWidget *> &ignorers, QWidget *cover,
                    QWidget *picture);

    // The menus as their buttons fill them before they open.
    void prepareImageMenu();
    void prepareAudioMenu();

    // The command strip's buttons.
    void imageOptions();    // CmdAddImage
    void addImage();        // CmdImage2
    void audioOptions();    // CmdAddAudio
    void videoMenu();       // CmdVideo2
    void deleteVideoMenu(); // right click on CmdVideo1
    void imageClickMenu();  // right press on the picture

    // Commands other windows call too.
    void addImageFile(const QString &fileName);    // the side's picture from a file
    void insertImageFile(const QString &fileName); // the same, asking before it replaces one
    void insertAudioFile(const QString &fileName); // the side's clip, asking before it replaces one
    void recordAudio();                            // the side's clip from the recorder
    void dropData(const QMimeData *data, bool onCover);

    // The extension a picked media file is stored with (".jpg", ".jpeg").
    static QString pickedExtension(const QString &path);
    // Removes the working copies that the picture editor was given in an earlier run (one that
    // closed, or was killed, while the editor ran on), and nothing else: at start-up. A copy the
    // editor saved into after the program last took from it or left it holds a picture that
    // reached no card: it is kept in the data folder under a name of its own, returned to be said.
    static QStringList clearEditorCopies();
    // How long a save of the picture editor's is waited for while it goes on changing, 30 seconds,
    // shortened by a test.
    static void setSaveWaitTime(qint64 ms);

    // The menus (named as the design names them).
    QMenu *AImageMnu = nullptr;
    QAction *MnuEditImage = nullptr;
    QAction *DeleteImageMnu = nullptr;
    QMenu *AddImageFlashMnu = nullptr;
    QAction *AddImageMnu = nullptr;
    QAction *CaptureImageMnu = nullptr;
    QAction *MnuPastImage = nullptr;
    QAction *MnuPaintToFlashCard = nullptr;
    QMenu *InsertImageTextMnu = nullptr;
    QAction *ImageFromFileTextMnu = nullptr;
    QAction *CaptureImageTextMnu = nullptr;
    QAction *MnuPaintToText = nullptr;
    QMenu *AAudioMnu = nullptr;
    QAction *DeleteAudioMnu = nullptr;
    QMenu *AddAudioFlashcardMnu = nullptr;
    QAction *AddAudioMnu = nullptr;
    QAction *RecAudioMnu = nullptr;
    QMenu *InsertAudioTextMnu = nullptr;
    QAction *InsertAudioFileMnu = nullptr;
    QAction *InsertRecordAudioMnu = nullptr;
    QMenu *AVideoMnu = nullptr;
    QAction *AddVideoFile = nullptr;
    QMenu *DVideoMnu = nullptr;
    QAction *DeleteVideoMnu = nullptr;
    QMenu *MnuImageClick = nullptr;
    QAction *MnuImageEdit = nullptr;

private:
    // Steps the commands share.
    static int himetric(int pixels); // a picture's size in the text's unit, 0.01 mm
    static QString dataFile(const char *name);
    static bool ask(const char *key); // a Yes/No question: true for Yes
    static void tell(const char *key);
    // Says that a picked file did not reach the card, and why; a file written under a passing name
    // is named by the place it was meant for.
    static void tellWriteFailure(const WriteWatch &watch, const QString &target);

    void buildMenus();
    bool gate() const { return m_side.mediaEditable(); }
    bool overSizeLimit(const QString &path, qint64 limit);
    void switchPaneOn(int bit);
    QString askMediaFile(const QString &filter);
    // Copies a file into the side's store under its medium's name and writes the row: the side's
    // file then names it. False when nothing was stored (the old file and row stay as they were).
    bool storeSideMedia(int kind, const QString &source, const QString &extension);
    // A dropped file as the side's medium of a kind, within its limit, after the question before
    // a medium it replaces (and the delete's own); false when nothing was stored.
    bool storeDroppedFile(int kind, const QString &fileName, qint64 limit, const char *question);
    // The one gate of a picture file chosen for the side: decoded (a metafile drawn by its drawer)
    // on a worker while the window goes on painting, and refused with its cause, said, when it
    // cannot be shown. False when refused, or when the view went, or came to another card,
    // meanwhile: the side keeps the picture it had.
    bool pictureFileShowable(const QString &fileName);
    void addImageFromDialog();
    void addVideoFromDialog();
    void addAudioFromDialog();
    void captureImage();
    bool captureScreen(); // the capture window with the host minimised; true when a picture came
    void pasteImage();
    void setImageFromPicture();
    void storeCapturedPicture();
    void paintToCard();
    void imageFileIntoText();
    void captureIntoText();
    void paintIntoText();
    void pasteLoadedPicture(const QImage &picture, bool dropEmpty, const QByteArray &encoded = {});
    // A picture read on a worker while the window goes on painting, its input held back: a
    // metafile is drawn by a program of its own, which may take seconds. Nothing when the view
    // went, or came to another card, meanwhile.
    std::optional<QImage> readAside(const std::function<QImage()> &read);
    // What data offers as a picture, within the bounds of a pasted one, read and decoded aside;
    // abandoned when the side came to another card meanwhile.
    PastedData::PastedPicture pastedPicture(const QMimeData *data);
    // The picture a wait for it gave, while the window went on painting; nothing when the view
    // went, or came to another card, meanwhile.
    std::optional<QImage> whileSideStays(const std::function<std::optional<QImage>()> &wait);
    void audioFileIntoText();
    void recordIntoText();
    // Writes start (a white page when null) as the working file for the picture editor.
    bool writePage(const QString &workingFile, const QImage &start);
    // Runs the picture editor on the working file: Saved when the editor ended and changed the
    // file (or, where it handed the file to a window of its own and returned at once, once the
    // user says it saved there); NotSaved when it was closed without saving or (after saying why)
    // there is no editor; StillOpen when it had not ended within the time allowed (said), when it
    // handed the file on and the user left it, or when this program began to quit meanwhile: it
    // may still save into the working file.
    // SavedStillOpen: saved in a window the editor handed the file to, which may save again.
    enum class EditorOutcome { Saved, SavedStillOpen, NotSaved, StillOpen };
    EditorOutcome runPictureEditor(const QString &workingFile);
    // The picture the editor saved into the working file, read once the file stays the same (the
    // editor may still be writing it); said and null when it cannot be read even so, nothing when
    // the view went, or came to another card, meanwhile.
    // readState, when given, takes the state of the file as it was read (see clearEditorCopies).
    std::optional<QImage> readEditorSave(const QString &workingFile, QString *readState = nullptr);
    // After a save taken from an editor's window still open: each later save into the working copy
    // reaches the side while it shows the same card; the copy then stays where the editor may
    // still save (see clearEditorCopies).
    void followEditorCopy(const QString &workingFile, const QString &extension, const QString &taken);
    void takeLaterSave();
    bool record(); // the recorder; true when it left a recording
    void insertMarkerClip(const QString &source);
    // Deletes the side's medium of a kind (MediaStore::Kind) after asking.
    enum class Deleted { Done, Refused, Failed };
    Deleted deleteMedium(int kind);

    CardMediaSide &m_side;
    // The working copy followed, its extension, the state its last save was taken in and the
    // state it was last seen in, and the card side it belongs to.
    struct FollowedCopy
    {
        QString path;
        QString extension;
        QString taken;
        QString seen;
        int card = 0;
        int side = 0;
        int set = 0;
    };
    FollowedCopy m_followed;
    QTimer *m_follow = nullptr;
};
