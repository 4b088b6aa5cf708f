// Media commands: the side's picture, audio and video clips, pictures and audio clips inside the
// text, drops, and the menus that offer them. Also the box menu, built with the other pop-ups.
#include "flashcard.h"

#include "capturemodule.h"
#include "cardbutton.h"
#include "flashcardhost.h"
#include "frmcapture.h"
#include "frmrecord.h"

#include "cards/cardsidestore.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "platform/filedialogs.h"
#include "platform/pathutils.h"
#include "platform/picture.h"
#include "platform/prompt.h"
#include "platform/richtextbox.h"
#include "platform/rtfreader.h"
#include "platform/shellapp.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr int Yes = 6;

// A picture's size in the unit of pictures in the text, 0.01 mm, at 96 pixels to the inch.
int himetric(int pixels)
{
    return int(std::lround(pixels * 2540.0 / 96.0));
}

QString dataFile(const char *name)
{
    return appState().DataFolder + QLatin1String(name);
}

bool ask(const char *key)
{
    return ShowMsgBox(GetLangText(QLatin1String(key)), 4, QString()) == Yes;
}

void tell(const char *key)
{
    ShowMsgBox(GetLangText(QLatin1String(key)), 0, QString());
}

// Hands the view's drop targets' drag events to a handler; everything else passes.
class DropFilter : public QObject
{
public:
    using Handler = std::function<bool(QObject *, QEvent *)>;
    DropFilter(QObject *parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};
} // namespace

// --- Menus --------------------------------------------------------------------------------------

void FlashCard::buildMediaMenus()
{
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        auto *a = new QAction(caption, menu);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    auto sub = [](QMenu *menu, const char *name, const QString &title) {
        auto *m = new QMenu(title, menu);
        m->setObjectName(QLatin1String(name));
        menu->addMenu(m);
        return m;
    };
    auto top = [this](const char *name) {
        auto *m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    AImageMnu = top("AImageMnu");
    MnuEditImage = item(AImageMnu, "MnuEditImage", QStringLiteral("Edit Image (Paint)"));
    DeleteImageMnu = item(AImageMnu, "DeleteImageMnu", QStringLiteral("&Delete Image"));
    AddImageFlashMnu = sub(AImageMnu, "AddImageFlashMnu", QStringLiteral("Add to &FlashCard"));
    AddImageMnu = item(AddImageFlashMnu, "AddImageMnu", QStringLiteral("Image &File..."));
    CaptureImageMnu = item(AddImageFlashMnu, "CaptureImageMnu", QStringLiteral("&Capture Image"));
    MnuPastImage = item(AddImageFlashMnu, "MnuPastImage", QStringLiteral("&Paste"));
    MnuPaintToFlashCard = item(AddImageFlashMnu, "MnuPaintToFlashCard", QStringLiteral("&Edit/New (Paint)"));
    InsertImageTextMnu = sub(AImageMnu, "InsertImageTextMnu", QStringLiteral("Insert into &Text"));
    ImageFromFileTextMnu = item(InsertImageTextMnu, "ImageFromFileTextMnu", QStringLiteral("Image &File..."));
    CaptureImageTextMnu = item(InsertImageTextMnu, "CaptureImageTextMnu", QStringLiteral("&Capture Image"));
    MnuPaintToText = item(InsertImageTextMnu, "MnuPaintToText", QStringLiteral("&New (Paint)"));

    AAudioMnu = top("AAudioMnu");
    DeleteAudioMnu = item(AAudioMnu, "DeleteAudioMnu", QStringLiteral("&Delete Audio File"));
    AddAudioFlashcardMnu = sub(AAudioMnu, "AddAudioFlashcardMnu", QStringLiteral("Add Audio to &Flashcard"));
    AddAudioMnu = item(AddAudioFlashcardMnu, "AddAudioMnu", QStringLiteral("Audio &File"));
    RecAudioMnu = item(AddAudioFlashcardMnu, "RecAudioMnu", QStringLiteral("&Record Audio (Shift A,B)"));
    InsertAudioTextMnu = sub(AAudioMnu, "InsertAudioTextMnu", QStringLiteral("Insert Audio into &Text"));
    InsertAudioFileMnu = item(InsertAudioTextMnu, "InsertAudioFileMnu", QStringLiteral("Audio &File"));
    InsertRecordAudioMnu = item(InsertAudioTextMnu, "InsertRecordAudioMnu", QStringLiteral("&Record Audio"));

    AVideoMnu = top("AVideoMnu");
    AddVideoFile = item(AVideoMnu, "AddVideoFile", QStringLiteral("&Add Video File"));
    DVideoMnu = top("DVideoMnu");
    DeleteVideoMnu = item(DVideoMnu, "DeleteVideoMnu", QStringLiteral("&Delete Video File"));
    MnuImageClick = top("MnuImageClick");
    MnuImageEdit = item(MnuImageClick, "MnuImageEdit", QStringLiteral("Edit"));

    BoxMnu = top("BoxMnu");
    for (int b = 0; b <= 8; ++b) {
        const QString caption =
            b == 0 ? QStringLiteral("Box &0 (not learned)") : QStringLiteral("Box &%1").arg(b);
        BoxNMnu[b] = item(BoxMnu, "", caption);
        BoxNMnu[b]->setObjectName(QStringLiteral("Box%1Mnu").arg(b));
        connect(BoxNMnu[b], &QAction::triggered, this, [this, b] { changebox(b); });
    }

    connect(MnuEditImage, &QAction::triggered, this, &FlashCard::MnuPaintToFlashCard_Click);
    connect(DeleteImageMnu, &QAction::triggered, this, [this] { DeleteImageMnu_Click(); });
    connect(AddImageMnu, &QAction::triggered, this, &FlashCard::AddImageMnu_Click);
    connect(CaptureImageMnu, &QAction::triggered, this, &FlashCard::CaptureImageMnu_Click);
    connect(MnuPastImage, &QAction::triggered, this, &FlashCard::MnuPastImage_Click);
    connect(MnuPaintToFlashCard, &QAction::triggered, this, &FlashCard::MnuPaintToFlashCard_Click);
    connect(ImageFromFileTextMnu, &QAction::triggered, this, &FlashCard::ImageFromFileTextMnu_Click);
    connect(CaptureImageTextMnu, &QAction::triggered, this, &FlashCard::CaptureImageTextMnu_Click);
    connect(MnuPaintToText, &QAction::triggered, this, &FlashCard::MnuPaintToText_Click);
    connect(DeleteAudioMnu, &QAction::triggered, this, [this] { DeleteAudioMnu_Click(); });
    connect(AddAudioMnu, &QAction::triggered, this, &FlashCard::AddAudioMnu_Click);
    connect(RecAudioMnu, &QAction::triggered, this, &FlashCard::RecAudioMnu_Click);
    connect(InsertAudioFileMnu, &QAction::triggered, this, &FlashCard::InsertAudioFileMnu_Click);
    connect(InsertRecordAudioMnu, &QAction::triggered, this, &FlashCard::InsertRecordAudioMnu_Click);
    connect(AddVideoFile, &QAction::triggered, this, &FlashCard::AddVideoFile_Click);
    connect(DeleteVideoMnu, &QAction::triggered, this, &FlashCard::DeleteVideoMnu_Click);
    connect(MnuImageEdit, &QAction::triggered, this, &FlashCard::MnuPaintToFlashCard_Click);

    connect(CmdVideo2, &QAbstractButton::clicked, this, &FlashCard::showVideoMenu);
    connect(CmdVideo1, &CardButton::mouseUp, this, [this](int button) {
        if (button == 2)
            showDeleteVideoMenu();
    });

    // Drop targets, and the right press on the picture.
    QWidget *const takers[] = {Picture1, Image1, LblTitle, LblAnswer, LblType, PicCover};
    QWidget *const ignorers[] = {ImgTest[0], ImgTest[1], ImgTest[2], ImgTest[3],
                                 ImgTest[4], ImgTest[5], LblGroup};
    auto *filter = new DropFilter(this, [this, takers](QObject *watched, QEvent *event) {
        const QEvent::Type type = event->type();
        if (watched == Image1 && type == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            showImageClickMenu();
            return true;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (type == QEvent::Drop) {
            const bool takes = std::find(std::begin(takers), std::end(takers), watched) != std::end(takers);
            if (takes)
                DropData(drop->mimeData(), watched == PicCover);
        }
        return true;
    });
    for (QWidget *w : takers) {
        w->setAcceptDrops(true);
        w->installEventFilter(filter);
    }
    for (QWidget *w : ignorers) {
        w->setAcceptDrops(true);
        w->installEventFilter(filter);
    }
}

bool FlashCard::mediaGate() const
{
    return Editable() && m_libraryId == appState().LibraryId();
}

void FlashCard::prepareImageMenu()
{
    const bool has = !m_imageFile.isEmpty();
    MnuEditImage->setVisible(has);
    DeleteImageMnu->setVisible(has);
    AddImageFlashMnu->menuAction()->setVisible(!has);
    InsertImageTextMnu->menuAction()->setVisible(m_sideType & TypeText);
}

void FlashCard::prepareAudioMenu()
{
    const bool has = !m_audioFile.isEmpty();
    DeleteAudioMnu->setVisible(has);
    AddAudioFlashcardMnu->menuAction()->setVisible(!has);
    InsertAudioTextMnu->menuAction()->setVisible((m_sideType & TypeText) && m_id > 0);
}

void FlashCard::CmdAddImage_Click()
{
    if (mediaGate()) {
        prepareImageMenu();
        popupMenu(AImageMnu);
    }
    focusRtb();
}

void FlashCard::CmdImage2_Click()
{
    if (mediaGate())
        popupMenu(AddImageFlashMnu);
    focusRtb();
}

void FlashCard::CmdAddAudio_Click()
{
    if (mediaGate()) {
        prepareAudioMenu();
        popupMenu(AAudioMnu);
    }
    focusRtb();
}

void FlashCard::CmdImage1_Click()
{
    try {
        setFlashtype(QString::number(m_sideType & TypePicture ? m_sideType - TypePicture
                                                              : (m_sideType + TypePicture) & 5));
    } catch (...) {
    }
    focusRtb();
}

void FlashCard::showVideoMenu()
{
    if (mediaGate())
        popupMenu(AVideoMnu);
}

// The two right-click menus change the store too: offered only where the other media menus are,
// so a generated test (which shows a stored card's media) never edits or deletes them.
void FlashCard::showDeleteVideoMenu()
{
    if (mediaGate())
        popupMenu(DVideoMnu);
}

void FlashCard::showImageClickMenu()
{
    if (mediaGate() && !m_imageFile.isEmpty())
        popupMenu(MnuImageClick);
}

// --- Shared steps -------------------------------------------------------------------------------

bool FlashCard::overSizeLimit(const QString &path, qint64 limit)
{
    if (QFileInfo(path).size() < limit)
        return false;
    tell("%105%");
    return true;
}

void FlashCard::switchPaneOn(int bit)
{
    if (m_sideType & bit)
        return;
    try {
        setFlashtype(QString::number((m_sideType + bit) & (bit == TypePicture ? 5 : 3)));
    } catch (...) {
    }
}

QString FlashCard::pickedExtension(const QString &path)
{
    // The extension as it stands, so that "photo.jpeg" is stored as ".jpeg", not "jpeg".
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? path.right(4) : QLatin1Char('.') + suffix;
}

QString FlashCard::askMediaFile(const QString &filter)
{
    const QString qtFilter = FileDialogs::qtFilter(filter);
    QVariant answer;
    if (Prompt::intercept({Prompt::OpenFile, QString(), QString(), 0, qtFilter}, &answer))
        return answer.toString();
    return QFileDialog::getOpenFileName(this, QString(), QString(), qtFilter);
}

void FlashCard::removeReplacedFile(const QString &oldPath, const QString &newPath)
{
    // A new medium with another extension gets another name: the old file would be left behind.
    if (!oldPath.isEmpty() && oldPath != newPath)
        QFile::remove(oldPath);
}

bool FlashCard::storeSideMedia(int kind, const QString &source, const QString &extension)
{
    const auto k = MediaStore::Kind(kind);
    const QString name = MediaStore::mediaFileName(m_qnAns, k, m_guid, extension);
    if (name.isEmpty() || m_libraryId <= 0)
        return false;
    MediaStore::makeSetFolders(m_libraryId);
    const QString target = MediaStore::filePath(m_libraryId, MediaStore::folderOf(k), name);
    if (target.isEmpty() || !CopyMediaFile(source, target))
        return false;
    try {
        if (m_id > 0)
            CardSideStore::instance().setMedium(m_id, m_qnAns, kind, name);
    } catch (const std::exception &) {
        showSaveFailure();
        return false;
    }
    switch (k) {
    case MediaStore::Picture: {
        const QString old = m_imageFile;
        setImageFilename(target);
        removeReplacedFile(old, target);
        break;
    }
    case MediaStore::AudioClip: {
        const QString old = m_audioFile;
        setAudiofilename(target);
        removeReplacedFile(old, target);
        break;
    }
    case MediaStore::VideoClip: {
        const QString old = m_videoFile;
        setVideofilename(target);
        removeReplacedFile(old, target);
        break;
    }
    }
    return true;
}

// --- The side's picture, audio and video --------------------------------------------------------

void FlashCard::AddImageMnu_Click()
{
    AddImageFlashcard(askMediaFile(QStringLiteral("Image Files|*.gif;*.jpg;*.jpeg;*.bmp;*.png")));
    focusRtb();
}

void FlashCard::AddImageFlashcard(const QString &fileName)
{
    if (fileName.isEmpty() || overSizeLimit(fileName, appState().MaxImageFileSize))
        return;
    if (storeSideMedia(MediaStore::Picture, fileName, pickedExtension(fileName)))
        switchPaneOn(TypePicture);
}

void FlashCard::AddVideoFile_Click()
{
    const QString path = askMediaFile(QStringLiteral(
        "Video Files(*.wmv,*.avi,*.mpg,*.mp4,*.mkv,*.dat)|*.wmv;*.avi;*.mpg;*.mp4;*.mkv;*.dat"));
    if (!path.isEmpty() && !overSizeLimit(path, appState().MaxVideoFileSize) &&
        storeSideMedia(MediaStore::VideoClip, path, pickedExtension(path)))
        switchPaneOn(TypeVideo);
    focusRtb();
}

void FlashCard::AddAudioMnu_Click()
{
    const QString path = askMediaFile(QStringLiteral("Audio Files(*.mp3,*.wav)|*.mp3;*.wav"));
    if (!path.isEmpty() && !overSizeLimit(path, appState().MaxAudioFileSize))
        storeSideMedia(MediaStore::AudioClip, path, pickedExtension(path));
    focusRtb();
}

bool FlashCard::record()
{
    const QString path = dataFile("temprecord.mp3");
    QFile::remove(path);
    try {
        FrmRecord::recordModal(this, path);
    } catch (...) {
    }
    return QFileInfo(path).size() > 0;
}

void FlashCard::RecAudioMnu_Click()
{
    if (!m_audioFile.isEmpty())
        return;
    if (record()) {
        MainPlayer::clear();
        const QString path = dataFile("temprecord.mp3");
        if (!overSizeLimit(path, appState().MaxAudioFileSize))
            storeSideMedia(MediaStore::AudioClip, path, QStringLiteral(".mp3"));
    }
}

void FlashCard::InsertImageFile(const QString &fileName)
{
    if (overSizeLimit(fileName, appState().MaxImageFileSize))
        return;
    if (!m_imageFile.isEmpty()) {
        if (!ask("%195%"))
            return;
        DeleteImageMnu_Click();
    }
    if (storeSideMedia(MediaStore::Picture, fileName, GetExtension(fileName)))
        switchPaneOn(TypePicture);
}

void FlashCard::InsertAudioFile(const QString &fileName)
{
    if (overSizeLimit(fileName, appState().MaxAudioFileSize))
        return;
    if (!m_audioFile.isEmpty()) {
        if (!ask("%196%"))
            return;
        DeleteAudioMnu_Click();
    }
    if (storeSideMedia(MediaStore::AudioClip, fileName, GetExtension(fileName))) {
        CmdAudio1->setVisible(true);
        CmdAudio1_Click();
    }
}

// --- Pictures from the screen, the clipboard and the paint program -----------------------------

bool FlashCard::captureScreen()
{
    const qint16 state = hostWindowState();
    setHostWindowState(1);
    try {
        FrmCapture::captureModal(this, 6000, 5000);
    } catch (...) {
        CapturedPicture() = QImage();
    }
    setHostWindowState(state);
    return !CapturedPicture().isNull();
}

void FlashCard::CaptureImageMnu_Click()
{
    if (!mediaGate())
        return;
    if (captureScreen())
        storeCapturedPicture();
    focusRtb();
}

void FlashCard::storeCapturedPicture()
{
    const QString jpg = dataFile("tempimg.jpg");
    QFile::remove(jpg);
    // A picture that cannot be written as JPEG stores nothing (no row may name a missing file).
    if (!SavePicture(CapturedPicture().convertToFormat(QImage::Format_RGB888), jpg) || !FileExists(jpg))
        return;
    if (overSizeLimit(jpg, appState().MaxImageFileSize))
        return; // tempimg.jpg stays
    if (storeSideMedia(MediaStore::Picture, jpg, QStringLiteral(".jpg"))) {
        QFile::remove(dataFile("tempimg.bmp"));
        QFile::remove(jpg);
        switchPaneOn(TypePicture);
    }
}

void FlashCard::MnuPastImage_Click()
{
    if (!mediaGate())
        return;
    CapturedPicture() = QGuiApplication::clipboard()->image();
    SetImageFromPicture();
}

void FlashCard::SetImageFromPicture()
{
    if (!m_imageFile.isEmpty()) {
        if (!ask("%195%"))
            return;
        DeleteImageMnu_Click(); // a No there keeps the old picture, and the new one comes all the same
    }
    const QImage &picture = CapturedPicture();
    if (picture.isNull() || himetric(picture.width()) < 2 || himetric(picture.height()) < 2) {
        tell("%187%");
        return;
    }
    storeCapturedPicture();
    focusRtb();
}

bool FlashCard::runPictureEditor(const QString &workingFile, const QImage &start)
{
    // Editors open a picture, not an empty file: a new drawing starts on a white page.
    QImage page = start;
    if (page.isNull()) {
        page = QImage(480, 360, QImage::Format_RGB888);
        page.fill(Qt::white);
    }
    QFile::remove(workingFile);
    if (!SavePicture(page.convertToFormat(QImage::Format_RGB888), workingFile))
        return false;
    const auto contents = [&workingFile] {
        QFile f(workingFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray given = contents();
    const QString editor = appState().EditImageProgram;
    int result = -1;
    try {
        if (editor.isEmpty())
            throw std::runtime_error("no picture editor");
        result = ShellAndWait(editor, {workingFile}, SwShowNormal, 1800);
    } catch (const std::exception &) {
        tell("noimageeditor");
        return false;
    }
    // An editor still open after the wait may still be writing the file: nothing is taken from it.
    if (result != 0) {
        tell("imageeditortimeout");
        return false;
    }
    // Closed without saving: nothing to take.
    return contents() != given;
}

void FlashCard::MnuPaintToFlashCard_Click()
{
    const QString jpg = dataFile("tempimg.jpg");
    const QImage shown =
        m_imageFile.isEmpty() ? QImage() : (m_picture.isNull() ? LoadImageFile(m_imageFile) : m_picture);
    if (!runPictureEditor(jpg, shown)) {
        focusRtb();
        return;
    }
    if (overSizeLimit(jpg, appState().MaxImageFileSize)) {
        focusRtb();
        return;
    }
    // What the paint program left must be a picture.
    if (!LoadImageFile(jpg).isNull() && storeSideMedia(MediaStore::Picture, jpg, QStringLiteral(".jpg")))
        switchPaneOn(TypePicture);
    focusRtb();
}

// --- Pictures and audio clips inside the text ---------------------------------------------------

void FlashCard::pasteIntoText(const QImage &picture)
{
    // Put in at the caret as a paste would, without going through the clipboard, whose contents
    // stay the user's.
    setLocked(false);
    if (RTB->Locked())
        return;
    QTextImageFormat f;
    f.setName(RtfReader::addPicture(RTB->document(), picture, QByteArray()));
    f.setWidth(picture.width());
    f.setHeight(picture.height());
    QTextCursor c = RTB->textCursor();
    c.insertImage(f);
    RTB->setTextCursor(c);
    SaveText();
}

void FlashCard::ImageFromFileTextMnu_Click()
{
    const QString path = askMediaFile(QStringLiteral("Image File|*.jpg;*.jpeg;*.gif;*.bmp;*.png"));
    if (path.isEmpty())
        return;
    pasteLoadedPicture(LoadImageFile(path), false);
}

void FlashCard::CaptureImageTextMnu_Click()
{
    if (!mediaGate())
        return;
    if (captureScreen()) {
        const QImage picture = CapturedPicture();
        if (himetric(picture.width()) > 11000 || himetric(picture.height()) > 11000) {
            tell("%122%");
            return;
        }
        pasteIntoText(picture);
    }
    focusRtb();
}

void FlashCard::MnuPaintToText_Click()
{
    const QString bmp = dataFile("tempimg.bmp");
    if (!runPictureEditor(bmp, QImage())) {
        focusRtb();
        return;
    }
    pasteLoadedPicture(LoadImageFile(bmp), true);
}

// A picture read from a file into the text: nothing for an unreadable one, the size message for
// one over 80 mm; an empty drawing (under 0.02 mm) is dropped when asked.
void FlashCard::pasteLoadedPicture(const QImage &picture, bool dropEmpty)
{
    if (picture.isNull()) {
        focusRtb();
        return;
    }
    if (himetric(picture.width()) > 8000 || himetric(picture.height()) > 8000) {
        tell("%121%");
        return;
    }
    if (dropEmpty && (himetric(picture.width()) < 2 || himetric(picture.height()) < 2))
        return;
    pasteIntoText(picture);
    focusRtb();
}

void FlashCard::insertMarkerClip(const QString &source)
{
    // Markers have two digits: a side holds at most 99 clips, and none is ever overwritten.
    const int n = NextMarkerNumber(text());
    if (n > 99)
        return;
    const QString name = MediaStore::markerClipName(m_qnAns, m_guid, n);
    if (name.isEmpty() || m_libraryId <= 0)
        return;
    MediaStore::makeSetFolders(m_libraryId);
    const QString target = MediaStore::filePath(m_libraryId, MediaStore::Audio, name);
    if (target.isEmpty() || !CopyMediaFile(source, target))
        return;
    // Read mode shows the text with its link marks: the marker goes into the saved text instead.
    setLocked(false);
    const bool lockedBox = RTB->Locked();
    RTB->setLocked(false);
    RTB->setSelText(QStringLiteral("<") + (n < 10 ? QStringLiteral("0") : QString()) + QString::number(n) +
                    QStringLiteral(")"));
    RTB->setLocked(lockedBox);
    if (!SaveText())
        QFile::remove(target);
}

void FlashCard::InsertAudioFileMnu_Click()
{
    const QString path = askMediaFile(QStringLiteral("Audio Files(*.mp3)|*.mp3"));
    if (path.isEmpty())
        return;
    if (!overSizeLimit(path, appState().MaxAudioFileSize))
        insertMarkerClip(path);
    focusRtb();
}

void FlashCard::InsertRecordAudioMnu_Click()
{
    if (m_id <= 0) {
        tell("%102%");
        return;
    }
    if (record()) {
        MainPlayer::clear();
        const QString path = dataFile("temprecord.mp3");
        if (!overSizeLimit(path, appState().MaxAudioFileSize))
            insertMarkerClip(path);
    }
    focusRtb();
}

// --- Deletes ------------------------------------------------------------------------------------

// Asks, clears the medium's column and deletes its file. A row that could not be cleared keeps
// its file: it must never name a deleted one. False when the answer was No.
bool FlashCard::deleteMedium(const char *question, const std::function<void()> &clearColumn,
                             const QString &file, const std::function<void()> &letGo)
{
    if (!ask(question)) {
        focusRtb();
        return false;
    }
    bool cleared = true;
    try {
        if (m_id > 0)
            clearColumn(); // with the last edit
    } catch (...) {
        cleared = false;
    }
    if (letGo)
        letGo(); // a player holding the file lets it go
    if (cleared && !file.isEmpty())
        QFile::remove(file);
    return true;
}

bool FlashCard::DeleteImageMnu_Click()
{
    const bool deleted =
        deleteMedium("%33%", [&] { CardSideStore::instance().clearPicture(m_id, m_qnAns); }, m_imageFile, {});
    if (!deleted)
        return false;
    setImageFilename(QString());
    try {
        setFlashtype(QString::number(m_sideType & 11));
    } catch (...) {
    }
    focusRtb();
    return true;
}

bool FlashCard::DeleteAudioMnu_Click()
{
    const bool deleted = deleteMedium(
        "%32%", [&] { CardSideStore::instance().setMedium(m_id, m_qnAns, MediaStore::AudioClip, QString()); },
        m_audioFile, [] { MainPlayer::clear(); });
    if (!deleted)
        return false;
    setAudiofilename(QString());
    focusRtb();
    return true;
}

void FlashCard::DeleteVideoMnu_Click()
{
    const bool deleted = deleteMedium(
        "%37%", [&] { CardSideStore::instance().setMedium(m_id, m_qnAns, MediaStore::VideoClip, QString()); },
        m_videoFile, [this] { StopVideo(); });
    if (!deleted)
        return;
    setVideofilename(QString());
    // Without its clip the side shows its text (a side of video only becomes a text side).
    try {
        setFlashtype(QString::number((m_sideType & ~TypeVideo) | TypeText));
    } catch (...) {
    }
    focusRtb();
}

// --- Drops --------------------------------------------------------------------------------------

void FlashCard::DropData(const QMimeData *data, bool onCover)
{
    if (!data)
        return;
    try {
        const QString text = data->hasText() ? data->text() : QString();
        auto toAddCard = [&] {
            if (text.isEmpty() || !coreHooks().showAddCard)
                return;
            AddCardOpening opening;
            opening.sideA = text;
            coreHooks().showAddCard(opening);
        };
        if (onCover) {
            toAddCard();
            return;
        }
        if (!mediaGate())
            return;
        if (data->hasImage()) {
            const QImage picture = qvariant_cast<QImage>(data->imageData());
            if (!picture.isNull()) {
                CapturedPicture() = picture;
                SetImageFromPicture();
                return;
            }
        }
        QString file;
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile()) {
                file = url.toLocalFile();
                break;
            }
        }
        if (!file.isEmpty()) {
            // A dropped file ends the drop: its path, which file managers also give as text, is
            // no card text.
            const QString ext = GetExtension(file);
            static const QStringList pictures{QStringLiteral(".bmp"), QStringLiteral(".jpg"),
                                              QStringLiteral(".gif"), QStringLiteral(".jpeg"),
                                              QStringLiteral(".png")};
            if (pictures.contains(ext))
                InsertImageFile(file);
            else if (ext == QLatin1String(".mp3"))
                InsertAudioFile(file);
            return;
        }
        toAddCard();
    } catch (...) {
    }
}
