// The media commands of a card side: the menus that offer them, the steps they share, deletes and
// drops. The commands of each medium are in cardmediapictures.cpp, cardmediasounds.cpp,
// cardmediafilms.cpp and cardmediacapture.cpp.
#include "cardmediacommands.h"

#include "cardmenu.h"

#include "capturemodule.h"
#include "flashcard.h"

#include "cards/cardsidestore.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/picturerefusaltext.h"
#include "core/writefailuretext.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"
#include "platform/pictures/picture.h"
#include "platform/processes/asidework.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/prompt.h"

#include "platform/widgets/afterdrop.h"
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>

namespace {
constexpr int Yes = 6;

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

int CardMediaCommands::himetric(int pixels)
{
    // A picture's size in the unit of pictures in the text, 0.01 mm, at 96 pixels to the inch.
    return int(std::lround(pixels * 2540.0 / 96.0));
}

QString CardMediaCommands::dataFile(const char *name)
{
    return appState().DataFolder + QLatin1String(name);
}

bool CardMediaCommands::ask(const char *key)
{
    return ShowMsgBox(GetLangText(QLatin1String(key)), 4, QString()) == Yes;
}

void CardMediaCommands::tell(const char *key)
{
    ShowMsgBox(GetLangText(QLatin1String(key)), 0, QString());
}

void CardMediaCommands::tellWriteFailure(const WriteWatch &watch, const QString &target)
{
    QString message = GetLangText("cardmediafailed");
    if (watch.failed())
        message += QLatin1Char('\n') +
                   WriteFailureText(watch.path().startsWith(target) ? target : watch.path(), watch.error());
    ShowMsgBox(message, 0, QString());
}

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

bool CardMediaCommands::storeDroppedFile(int kind, const QString &fileName, qint64 limit,
                                         const char *question)
{
    if (overSizeLimit(fileName, limit))
        return false;
    if (kind == MediaStore::Picture && !pictureFileShowable(fileName))
        return false;
    if (!m_side.mediumFile(kind).isEmpty()) {
        if (!ask(question))
            return false;
        // A No to the delete still takes the new medium; a row that cannot be changed takes none.
        if (deleteMedium(kind) == Deleted::Failed)
            return false;
    }
    return storeSideMedia(kind, fileName, GetExtension(fileName));
}

bool CardMediaCommands::pictureFileShowable(const QString &fileName)
{
    // Shared with the worker, which finishes on its own when the program quits meanwhile.
    const auto why = std::make_shared<PictureRefusal>(PictureRefusal::None);
    const std::optional<QImage> picture =
        readAside([fileName, why] { return LoadImageFile(fileName, why.get()); });
    if (!picture)
        return false;
    if (!picture->isNull())
        return true;
    ShowMsgBox(PictureRefusalText(*why), 0, QString());
    return false;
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
    // The drop ends once its data is taken: what it stores, opens or refuses comes after it.
    const auto afterDrop = [this](std::function<void()> what) {
        AfterDrop::run(this, [what = std::move(what)] {
            try {
                what();
            } catch (...) {
            }
        });
    };
    try {
        // Text and pictures are each taken within their bound; one past it is refused and said.
        auto toAddCard = [&] {
            if (!coreHooks().showAddCard)
                return;
            const PastedData::Text text = PastedData::text(data, PasteLimits::MaxTextBytes);
            afterDrop([text] {
                if (PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes) || text.text.isEmpty() ||
                    !coreHooks().showAddCard)
                    return;
                AddCardOpening opening;
                opening.sideA = text.text;
                coreHooks().showAddCard(opening);
            });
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
        PastedData::Urls dropped;
        const bool stayed = whileSideStays([&]() -> std::optional<QImage> {
                                dropped = PastedData::urls(data, PasteLimits::MaxTextBytes);
                                return QImage();
                            }).has_value();
        if (!stayed || PastedData::ownerFailed(dropped.status))
            return;
        if (dropped.status == PastedData::TooLarge) {
            afterDrop([dropped] { PastedData::refuseIfTooLarge(dropped, PasteLimits::MaxTextBytes, true); });
            return;
        }
        for (const QUrl &url : dropped.urls) {
            if (url.isLocalFile()) {
                file = url.toLocalFile();
                break;
            }
        }
        const PastedData::PastedPicture picture = pastedPicture(data); // a metafile as the bitmap it draws
        if (picture.status == PastedData::Picture) {
            afterDrop([this, image = picture.image] {
                CapturedPicture() = image;
                setImageFromPicture();
            });
            return;
        }
        if (picture.status != PastedData::NoPicture) {
            afterDrop([picture] { PastedData::refuseIfNotTaken(picture); });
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
                afterDrop([this, file] { insertImageFile(file); });
            else if (ext == QLatin1String(".mp3"))
                afterDrop([this, file] { insertAudioFile(file); });
            return;
        }
        toAddCard();
    } catch (...) {
    }
}
