// The media commands of a card side, and the menus that offer them.
#include "cardmediacommands.h"

#include "cardmenu.h"

#include "capturemodule.h"
#include "flashcard.h"
#include "frmcapture.h"
#include "frmrecord.h"
#include "shownpictures.h"

#include "cards/cardsidestore.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "platform/asidework.h"
#include "platform/filedialogs.h"
#include "platform/metafile.h"
#include "platform/pasteddata.h"
#include "platform/pastelimits.h"
#include "platform/pathutils.h"
#include "platform/picture.h"
#include "platform/prompt.h"
#include "platform/shellapp.h"
#include "platform/wholefile.h"
#include "platform/writewatch.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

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

// Says that a picked file did not reach the card, and why; a file written under a passing name is
// named by the place it was meant for.
void tellWriteFailure(const WriteWatch &watch, const QString &target)
{
    QString message = GetLangText("cardmediafailed");
    if (watch.failed())
        message += QLatin1Char('\n') +
                   WriteFailureText(watch.path().startsWith(target) ? target : watch.path(), watch.error());
    ShowMsgBox(message, 0, QString());
}

// Hands the drop targets' drag events to a handler; everything else passes.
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

CardMediaCommands::CardMediaCommands(CardMediaSide &side, QObject *parent) : QObject(parent), m_side(side)
{
    buildMenus();
}

// --- Menus --------------------------------------------------------------------------------------

void CardMediaCommands::buildMenus()
{
    const auto item = addCardMenuItem;
    auto sub = [](QMenu *menu, const char *name, const QString &title) {
        auto *m = new QMenu(title, menu);
        m->setObjectName(QLatin1String(name));
        menu->addMenu(m);
        return m;
    };
    auto top = [this](const char *name) {
        auto *m = new QMenu(m_side.mediaWidget());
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

    connect(MnuEditImage, &QAction::triggered, this, &CardMediaCommands::paintToCard);
    connect(DeleteImageMnu, &QAction::triggered, this, [this] { deleteMedium(MediaStore::Picture); });
    connect(AddImageMnu, &QAction::triggered, this, &CardMediaCommands::addImageFromDialog);
    connect(CaptureImageMnu, &QAction::triggered, this, &CardMediaCommands::captureImage);
    connect(MnuPastImage, &QAction::triggered, this, &CardMediaCommands::pasteImage);
    connect(MnuPaintToFlashCard, &QAction::triggered, this, &CardMediaCommands::paintToCard);
    connect(ImageFromFileTextMnu, &QAction::triggered, this, &CardMediaCommands::imageFileIntoText);
    connect(CaptureImageTextMnu, &QAction::triggered, this, &CardMediaCommands::captureIntoText);
    connect(MnuPaintToText, &QAction::triggered, this, &CardMediaCommands::paintIntoText);
    connect(DeleteAudioMnu, &QAction::triggered, this, [this] { deleteMedium(MediaStore::AudioClip); });
    connect(AddAudioMnu, &QAction::triggered, this, &CardMediaCommands::addAudioFromDialog);
    connect(RecAudioMnu, &QAction::triggered, this, &CardMediaCommands::recordAudio);
    connect(InsertAudioFileMnu, &QAction::triggered, this, &CardMediaCommands::audioFileIntoText);
    connect(InsertRecordAudioMnu, &QAction::triggered, this, &CardMediaCommands::recordIntoText);
    connect(AddVideoFile, &QAction::triggered, this, &CardMediaCommands::addVideoFromDialog);
    connect(DeleteVideoMnu, &QAction::triggered, this, [this] { deleteMedium(MediaStore::VideoClip); });
    connect(MnuImageEdit, &QAction::triggered, this, &CardMediaCommands::paintToCard);
}

void CardMediaCommands::watchDrops(const QList<QWidget *> &takers, const QList<QWidget *> &ignorers,
                                   QWidget *cover, QWidget *picture)
{
    auto *filter = new DropFilter(this, [this, takers, cover, picture](QObject *watched, QEvent *event) {
        const QEvent::Type type = event->type();
        if (watched == picture && type == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            imageClickMenu();
            return true;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (type == QEvent::Drop && takers.contains(static_cast<QWidget *>(watched)))
            dropData(drop->mimeData(), watched == cover);
        return true;
    });
    for (const QList<QWidget *> &list : {takers, ignorers}) {
        for (QWidget *w : list) {
            w->setAcceptDrops(true);
            w->installEventFilter(filter);
        }
    }
}

void CardMediaCommands::prepareImageMenu()
{
    const bool has = !m_side.mediumFile(MediaStore::Picture).isEmpty();
    MnuEditImage->setVisible(has);
    DeleteImageMnu->setVisible(has);
    AddImageFlashMnu->menuAction()->setVisible(!has);
    InsertImageTextMnu->menuAction()->setVisible(m_side.layoutBits() & FlashCard::TypeText);
}

void CardMediaCommands::prepareAudioMenu()
{
    const bool has = !m_side.mediumFile(MediaStore::AudioClip).isEmpty();
    DeleteAudioMnu->setVisible(has);
    AddAudioFlashcardMnu->menuAction()->setVisible(!has);
    InsertAudioTextMnu->menuAction()->setVisible((m_side.layoutBits() & FlashCard::TypeText) &&
                                                 m_side.cardId() > 0);
}

void CardMediaCommands::imageOptions()
{
    if (gate()) {
        prepareImageMenu();
        m_side.popupMenu(AImageMnu);
    }
    m_side.focusText();
}

void CardMediaCommands::addImage()
{
    if (gate())
        m_side.popupMenu(AddImageFlashMnu);
    m_side.focusText();
}

void CardMediaCommands::audioOptions()
{
    if (gate()) {
        prepareAudioMenu();
        m_side.popupMenu(AAudioMnu);
    }
    m_side.focusText();
}

void CardMediaCommands::videoMenu()
{
    if (gate())
        m_side.popupMenu(AVideoMnu);
}

// The two right-click menus change the store too: offered only where the other media menus are,
// so a generated test (which shows a stored card's media) never edits or deletes them.
void CardMediaCommands::deleteVideoMenu()
{
    if (gate())
        m_side.popupMenu(DVideoMnu);
}

void CardMediaCommands::imageClickMenu()
{
    if (gate() && !m_side.mediumFile(MediaStore::Picture).isEmpty())
        m_side.popupMenu(MnuImageClick);
}

// --- Shared steps -------------------------------------------------------------------------------

bool CardMediaCommands::overSizeLimit(const QString &path, qint64 limit)
{
    if (QFileInfo(path).size() < limit)
        return false;
    tell("%105%");
    return true;
}

void CardMediaCommands::switchPaneOn(int bit)
{
    if (m_side.layoutBits() & bit)
        return;
    try {
        m_side.setLayoutBits((m_side.layoutBits() + bit) & (bit == FlashCard::TypePicture ? 5 : 3));
    } catch (...) {
    }
}

QString CardMediaCommands::pickedExtension(const QString &path)
{
    // The extension as it stands, so that "photo.jpeg" is stored as ".jpeg", not "jpeg".
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? path.right(4) : QLatin1Char('.') + suffix;
}

QString CardMediaCommands::askMediaFile(const QString &filter)
{
    const QString qtFilter = FileDialogs::qtFilter(filter);
    QVariant answer;
    if (Prompt::intercept({Prompt::OpenFile, QString(), QString(), 0, qtFilter}, &answer))
        return answer.toString();
    return FileDialogs::showOpen(m_side.mediaWidget(), QString(), QString(), qtFilter);
}

bool CardMediaCommands::storeSideMedia(int kind, const QString &source, const QString &extension)
{
    const auto k = MediaStore::Kind(kind);
    const QString name = MediaStore::mediaFileName(m_side.sideNumber(), k, m_side.cardGuid(), extension);
    if (name.isEmpty() || m_side.setId() <= 0)
        return false;
    MediaStore::makeSetFolders(m_side.setId());
    const QString target = MediaStore::filePath(m_side.setId(), MediaStore::folderOf(k), name);
    if (target.isEmpty())
        return false;
    // The copy stays without a name until the row names it: a row that cannot be written leaves
    // the old file (which may have the same name) and the row as they were, and a kill leaves
    // nothing behind.
    const WriteWatch watch;
    WholeFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || !copy.copyFrom(source) || !copy.finish()) {
        copy.cancelWriting();
        tellWriteFailure(watch, target);
        return false;
    }
    try {
        if (m_side.cardId() > 0)
            CardSideStore::instance().setMedium(m_side.cardId(), m_side.sideNumber(), kind, name);
    } catch (const std::exception &) {
        copy.cancelWriting();
        m_side.showSaveFailure();
        return false;
    }
    if (!copy.commit()) {
        tellWriteFailure(watch, target);
        return false;
    }
    const QString old = m_side.mediumFile(kind);
    m_side.setMediumFile(kind, target);
    // A new medium with another extension gets another name: the old file would be left behind.
    if (!old.isEmpty() && old != target)
        MediaStore::removeUnnamed(m_side.setId(), MediaStore::folderOf(k), old);
    return true;
}

// --- The side's picture, audio and video --------------------------------------------------------

void CardMediaCommands::addImageFromDialog()
{
    addImageFile(askMediaFile(QStringLiteral("Image Files|*.gif;*.jpg;*.jpeg;*.bmp;*.png")));
    m_side.focusText();
}

void CardMediaCommands::addImageFile(const QString &fileName)
{
    if (fileName.isEmpty() || overSizeLimit(fileName, appState().MaxImageFileSize))
        return;
    if (storeSideMedia(MediaStore::Picture, fileName, pickedExtension(fileName)))
        switchPaneOn(FlashCard::TypePicture);
}

void CardMediaCommands::addVideoFromDialog()
{
    const QString path = askMediaFile(QStringLiteral(
        "Video Files(*.wmv,*.avi,*.mpg,*.mp4,*.mkv,*.dat)|*.wmv;*.avi;*.mpg;*.mp4;*.mkv;*.dat"));
    if (!path.isEmpty() && !overSizeLimit(path, appState().MaxVideoFileSize) &&
        storeSideMedia(MediaStore::VideoClip, path, pickedExtension(path)))
        switchPaneOn(FlashCard::TypeVideo);
    m_side.focusText();
}

void CardMediaCommands::addAudioFromDialog()
{
    const QString path = askMediaFile(QStringLiteral("Audio Files(*.mp3,*.wav)|*.mp3;*.wav"));
    if (!path.isEmpty() && !overSizeLimit(path, appState().MaxAudioFileSize))
        storeSideMedia(MediaStore::AudioClip, path, pickedExtension(path));
    m_side.focusText();
}

bool CardMediaCommands::record()
{
    const QString path = dataFile("temprecord.mp3");
    QFile::remove(path);
    try {
        FrmRecord::recordModal(m_side.mediaWidget(), path);
    } catch (...) {
    }
    return QFileInfo(path).size() > 0;
}

void CardMediaCommands::recordAudio()
{
    if (!m_side.mediumFile(MediaStore::AudioClip).isEmpty())
        return;
    if (record()) {
        MainPlayer::clear();
        const QString path = dataFile("temprecord.mp3");
        if (!overSizeLimit(path, appState().MaxAudioFileSize))
            storeSideMedia(MediaStore::AudioClip, path, QStringLiteral(".mp3"));
    }
}

void CardMediaCommands::insertImageFile(const QString &fileName)
{
    if (overSizeLimit(fileName, appState().MaxImageFileSize))
        return;
    if (!m_side.mediumFile(MediaStore::Picture).isEmpty()) {
        if (!ask("%195%"))
            return;
        // A No to the delete still takes the new picture; a row that cannot be changed takes none.
        if (deleteMedium(MediaStore::Picture) == Deleted::Failed)
            return;
    }
    if (storeSideMedia(MediaStore::Picture, fileName, GetExtension(fileName)))
        switchPaneOn(FlashCard::TypePicture);
}

void CardMediaCommands::insertAudioFile(const QString &fileName)
{
    if (overSizeLimit(fileName, appState().MaxAudioFileSize))
        return;
    if (!m_side.mediumFile(MediaStore::AudioClip).isEmpty()) {
        if (!ask("%196%"))
            return;
        if (deleteMedium(MediaStore::AudioClip) == Deleted::Failed)
            return;
    }
    if (storeSideMedia(MediaStore::AudioClip, fileName, GetExtension(fileName)))
        m_side.playAudioClip();
}

// --- Pictures from the screen, the clipboard and the paint program -----------------------------

bool CardMediaCommands::captureScreen()
{
    const qint16 state = m_side.hostWindowState();
    m_side.setHostWindowState(1);
    try {
        FrmCapture::captureModal(m_side.mediaWidget(), 6000, 5000);
    } catch (...) {
        CapturedPicture() = QImage();
    }
    m_side.setHostWindowState(state);
    return !CapturedPicture().isNull();
}

void CardMediaCommands::captureImage()
{
    if (!gate())
        return;
    if (captureScreen())
        storeCapturedPicture();
    m_side.focusText();
}

void CardMediaCommands::storeCapturedPicture()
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
        switchPaneOn(FlashCard::TypePicture);
    }
}

void CardMediaCommands::pasteImage()
{
    if (!gate())
        return;
    // Within the bounds of a pasted picture, read before it is decoded; a metafile is stored as
    // the bitmap it draws, drawn aside.
    const PastedData::PastedPicture pasted = pastedPicture(QGuiApplication::clipboard()->mimeData());
    if (PastedData::refuseIfNotTaken(pasted))
        return;
    CapturedPicture() = pasted.image;
    setImageFromPicture();
}

void CardMediaCommands::setImageFromPicture()
{
    if (!m_side.mediumFile(MediaStore::Picture).isEmpty()) {
        if (!ask("%195%"))
            return;
        if (deleteMedium(MediaStore::Picture) == Deleted::Failed)
            return;
    }
    const QImage &picture = CapturedPicture();
    if (picture.isNull() || himetric(picture.width()) < 2 || himetric(picture.height()) < 2) {
        tell("%187%");
        return;
    }
    storeCapturedPicture();
    m_side.focusText();
}

bool CardMediaCommands::writePage(const QString &workingFile, const QImage &start)
{
    // Editors open a picture, not an empty file: a new drawing starts on a white page.
    QImage page = start;
    if (page.isNull()) {
        page = QImage(480, 360, QImage::Format_RGB888);
        page.fill(Qt::white);
    }
    QFile::remove(workingFile);
    return SavePicture(page.convertToFormat(QImage::Format_RGB888), workingFile);
}

bool CardMediaCommands::runPictureEditor(const QString &workingFile)
{
    // What the file holds, compared before and after without holding a large picture twice.
    const auto contents = [&workingFile] {
        QFile f(workingFile);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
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

void CardMediaCommands::paintToCard()
{
    const QString file = m_side.mediumFile(MediaStore::Picture);
    QByteArray head;
    if (QFile f(file); !file.isEmpty() && f.open(QIODevice::ReadOnly))
        head = f.read(64);
    // The paint program edits the stored file itself, in a copy of its bytes under its extension,
    // never the picture as shrunk for showing: a camera's original stays one unless the program
    // saved it. A metafile, which paint programs do not open, is handed as the picture it draws.
    const bool own = !head.isEmpty() && MetafileReader::kindOf(head) == MetafileReader::Kind::NotMetafile;
    const QString extension = own ? pickedExtension(file) : QStringLiteral(".jpg");
    const QString working = appState().DataFolder + QStringLiteral("tempimg") + extension;
    bool ready = false;
    if (own) {
        QFile::remove(working);
        ready = WholeFile::copyFile(file, working);
    } else {
        // The side's metafile may still be drawing: its drawing is waited for, never started
        // again. One that cannot be drawn gives a white page.
        QImage shown = m_side.shownPicture();
        if (shown.isNull() && !file.isEmpty()) {
            const std::optional<QImage> drawn = whileSideStays([&file]() -> std::optional<QImage> {
                ShownPictures::Look look = ShownPictures::look(file);
                if (!AsideWork::waitUntil([&] {
                        if (look.state == ShownPictures::State::Drawing)
                            look = ShownPictures::look(file);
                        return look.state != ShownPictures::State::Drawing;
                    }))
                    return std::nullopt;
                return look.picture.toImage();
            });
            if (!drawn)
                return;
            shown = *drawn;
        }
        ready = writePage(working, shown);
    }
    if (!ready || !runPictureEditor(working)) {
        if (own)
            QFile::remove(working);
        m_side.focusText();
        return;
    }
    if (overSizeLimit(working, appState().MaxImageFileSize)) {
        m_side.focusText();
        return;
    }
    // What the paint program left must be a picture.
    const std::optional<QImage> left = readAside([working] { return LoadImageFile(working); });
    if (left && !left->isNull() && storeSideMedia(MediaStore::Picture, working, extension)) {
        switchPaneOn(FlashCard::TypePicture);
        if (own)
            QFile::remove(working);
    }
    m_side.focusText();
}

// --- Pictures and audio clips inside the text ---------------------------------------------------

void CardMediaCommands::imageFileIntoText()
{
    const QString path = askMediaFile(QStringLiteral("Image File|*.jpg;*.jpeg;*.gif;*.bmp;*.png"));
    if (path.isEmpty())
        return;
    if (const std::optional<QImage> picture = readAside([path] { return LoadImageFile(path); }))
        pasteLoadedPicture(*picture, false);
}

void CardMediaCommands::captureIntoText()
{
    if (!gate())
        return;
    if (captureScreen()) {
        const QImage picture = CapturedPicture();
        if (himetric(picture.width()) > 11000 || himetric(picture.height()) > 11000) {
            tell("%122%");
            return;
        }
        m_side.insertPictureIntoText(picture);
    }
    m_side.focusText();
}

void CardMediaCommands::paintIntoText()
{
    const QString bmp = dataFile("tempimg.bmp");
    if (!writePage(bmp, QImage()) || !runPictureEditor(bmp)) {
        m_side.focusText();
        return;
    }
    if (const std::optional<QImage> picture = readAside([bmp] { return LoadImageFile(bmp); }))
        pasteLoadedPicture(*picture, true);
}

PastedData::PastedPicture CardMediaCommands::pastedPicture(const QMimeData *data)
{
    // Read and decoded aside (another program's clipboard is waited for, a metafile is drawn by
    // the drawer), with the window's events running: what comes belongs to the side only while
    // it still shows the same card.
    PastedData::PastedPicture pasted;
    const bool stayed = whileSideStays([&]() -> std::optional<QImage> {
                            pasted = PastedData::picture(data, [](const QByteArray &bytes) {
                                return AsideWork::read([bytes] { return PictureFromBytes(bytes); });
                            });
                            return QImage();
                        }).has_value();
    if (!stayed) {
        pasted = PastedData::PastedPicture();
        pasted.status = PastedData::Abandoned;
    }
    return pasted;
}

std::optional<QImage> CardMediaCommands::readAside(const std::function<QImage()> &read)
{
    return whileSideStays([&read] { return AsideWork::read(read); });
}

std::optional<QImage> CardMediaCommands::whileSideStays(const std::function<std::optional<QImage>()> &wait)
{
    const QPointer<CardMediaCommands> alive(this);
    const int card = m_side.cardId();
    const int side = m_side.sideNumber();
    const int set = m_side.setId();
    const std::optional<QImage> picture = wait();
    if (!picture || !alive || m_side.cardId() != card || m_side.sideNumber() != side || m_side.setId() != set)
        return std::nullopt;
    return picture;
}

// A picture read from a file into the text: nothing for an unreadable one, the size message for
// one over 80 mm; an empty drawing (under 0.02 mm) is dropped when asked.
void CardMediaCommands::pasteLoadedPicture(const QImage &picture, bool dropEmpty)
{
    if (picture.isNull()) {
        m_side.focusText();
        return;
    }
    if (himetric(picture.width()) > 8000 || himetric(picture.height()) > 8000) {
        tell("%121%");
        return;
    }
    if (dropEmpty && (himetric(picture.width()) < 2 || himetric(picture.height()) < 2))
        return;
    m_side.insertPictureIntoText(picture);
    m_side.focusText();
}

void CardMediaCommands::insertMarkerClip(const QString &source)
{
    // Markers have two digits: a side holds at most 99 clips, and none is ever overwritten.
    const int n = NextMarkerNumber(m_side.plainText());
    if (n > 99)
        return;
    const QString name = MediaStore::markerClipName(m_side.sideNumber(), m_side.cardGuid(), n);
    if (name.isEmpty() || m_side.setId() <= 0)
        return;
    MediaStore::makeSetFolders(m_side.setId());
    const QString target = MediaStore::filePath(m_side.setId(), MediaStore::Audio, name);
    const WriteWatch watch;
    if (target.isEmpty())
        return;
    if (!CopyMediaFile(source, target)) {
        tellWriteFailure(watch, target);
        return;
    }
    if (!m_side.insertMarkerIntoText(QStringLiteral("<") + (n < 10 ? QStringLiteral("0") : QString()) +
                                     QString::number(n) + QStringLiteral(")")))
        QFile::remove(target);
}

void CardMediaCommands::audioFileIntoText()
{
    const QString path = askMediaFile(QStringLiteral("Audio Files(*.mp3)|*.mp3"));
    if (path.isEmpty())
        return;
    if (!overSizeLimit(path, appState().MaxAudioFileSize))
        insertMarkerClip(path);
    m_side.focusText();
}

void CardMediaCommands::recordIntoText()
{
    if (m_side.cardId() <= 0) {
        tell("%102%");
        return;
    }
    if (record()) {
        MainPlayer::clear();
        const QString path = dataFile("temprecord.mp3");
        if (!overSizeLimit(path, appState().MaxAudioFileSize))
            insertMarkerClip(path);
    }
    m_side.focusText();
}

// --- Deletes ------------------------------------------------------------------------------------

// Asks, clears the medium's column (with the last edit) and deletes its file. A row that cannot
// be cleared keeps its file and the side keeps showing it: a row must never name a deleted file.
CardMediaCommands::Deleted CardMediaCommands::deleteMedium(int kind)
{
    static const char *const questions[] = {"%33%", "%32%", "%37%"};
    if (!ask(questions[kind])) {
        m_side.focusText();
        return Deleted::Refused;
    }
    try {
        if (m_side.cardId() > 0) {
            if (kind == MediaStore::Picture)
                CardSideStore::instance().clearPicture(m_side.cardId(), m_side.sideNumber());
            else
                CardSideStore::instance().setMedium(m_side.cardId(), m_side.sideNumber(), kind, QString());
        }
    } catch (const std::exception &) {
        m_side.showSaveFailure();
        m_side.focusText();
        return Deleted::Failed;
    }
    // A player holding the file lets it go.
    if (kind == MediaStore::AudioClip)
        MainPlayer::clear();
    else if (kind == MediaStore::VideoClip)
        m_side.stopVideo();
    MediaStore::removeUnnamed(m_side.setId(), MediaStore::folderOf(MediaStore::Kind(kind)),
                              m_side.mediumFile(kind));
    m_side.setMediumFile(kind, QString());
    // Without its picture the side keeps its other panes; without its clip it shows its text (a
    // side of video only becomes a text side).
    try {
        if (kind == MediaStore::Picture)
            m_side.setLayoutBits(m_side.layoutBits() & 11);
        else if (kind == MediaStore::VideoClip)
            m_side.setLayoutBits((m_side.layoutBits() & ~FlashCard::TypeVideo) | FlashCard::TypeText);
    } catch (...) {
    }
    m_side.focusText();
    return Deleted::Done;
}

// --- Drops --------------------------------------------------------------------------------------

void CardMediaCommands::dropData(const QMimeData *data, bool onCover)
{
    if (!data)
        return;
    try {
        // Text and pictures are each taken within their bound; one past it is refused and said.
        auto toAddCard = [&] {
            if (!coreHooks().showAddCard)
                return;
            const PastedData::Text text = PastedData::text(data, PasteLimits::MaxTextBytes);
            if (PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes) || text.text.isEmpty())
                return;
            AddCardOpening opening;
            opening.sideA = text.text;
            coreHooks().showAddCard(opening);
        };
        if (onCover) {
            toAddCard();
            return;
        }
        if (!gate())
            return;
        // The file it names is taken first: the drop's data may be gone once a metafile was
        // drawn with the window's events running.
        QString file;
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile()) {
                file = url.toLocalFile();
                break;
            }
        }
        const PastedData::PastedPicture picture = pastedPicture(data); // a metafile as the bitmap it draws
        if (PastedData::refuseIfNotTaken(picture))
            return;
        if (picture.status == PastedData::Picture) {
            CapturedPicture() = picture.image;
            setImageFromPicture();
            return;
        }
        if (!file.isEmpty()) {
            // A dropped file ends the drop: its path, which file managers also give as text, is
            // no card text.
            const QString ext = GetExtension(file);
            static const QStringList pictures{QStringLiteral(".bmp"), QStringLiteral(".jpg"),
                                              QStringLiteral(".gif"), QStringLiteral(".jpeg"),
                                              QStringLiteral(".png")};
            if (pictures.contains(ext))
                insertImageFile(file);
            else if (ext == QLatin1String(".mp3"))
                insertAudioFile(file);
            return;
        }
        toAddCard();
    } catch (...) {
    }
}
