// The side's picture from a file, the clipboard or the picture editor, and pictures put into the
// side's text.
#include "cardmediacommands.h"

#include "capturemodule.h"
#include "flashcard.h"
#include "shownpictures.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/processes/asidework.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/waitforprogram.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

void CardMediaCommands::addImageFromDialog()
{
    addImageFile(askMediaFile(QStringLiteral("Image Files|*.gif;*.jpg;*.jpeg;*.bmp;*.png")));
    m_side.focusText();
}

void CardMediaCommands::addImageFile(const QString &fileName)
{
    if (fileName.isEmpty() || overSizeLimit(fileName, appState().MaxImageFileSize) ||
        !pictureFileShowable(fileName))
        return;
    if (storeSideMedia(MediaStore::Picture, fileName, pickedExtension(fileName)))
        switchPaneOn(FlashCard::TypePicture);
}

void CardMediaCommands::insertImageFile(const QString &fileName)
{
    if (storeDroppedFile(MediaStore::Picture, fileName, appState().MaxImageFileSize, "%195%"))
        switchPaneOn(FlashCard::TypePicture);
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

namespace {
// An editor that returns sooner than this has likely handed the file on rather than shown it.
constexpr qint64 EditorHandOffMilliseconds = 10000;

// A file another program saves is taken as written once it has stayed the same this long, seen
// this many times over (so that a pause of this program is not taken for the file's stillness),
// and is waited for at most this long in all (CardMediaCommands::setSaveWaitTime).
constexpr qint64 SaveStillMilliseconds = 1000;
constexpr int SaveStillLooks = 10;
constexpr qint64 SaveWaitMilliseconds = 30000;
// How often a working copy an editor's window may still save into is looked at.
constexpr int FollowMilliseconds = 250;
qint64 s_saveWaitMilliseconds = SaveWaitMilliseconds;

// The picture editor's working copies in the data folder: "tempimg-", six letters or digits of the
// copy's own and a picture's extension, one for each hand-off. "tempimg." and an extension is the
// one copy of earlier runs, and the captured picture on its way into the store.
constexpr QLatin1String EditorCopyStem("tempimg-");
constexpr QLatin1String ScratchStem("tempimg.");
constexpr int EditorCopyMarks = 6;

bool isLetterOrDigit(QChar c)
{
    const char l = c.toLatin1(); // 0 for a character beyond Latin-1
    return (l >= '0' && l <= '9') || (l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z');
}

bool isPictureExtension(QStringView extension)
{
    return !extension.isEmpty() && extension.size() <= 8 &&
           std::all_of(extension.begin(), extension.end(), isLetterOrDigit);
}

bool isEditorCopyName(const QString &name)
{
    if (name.startsWith(ScratchStem))
        return isPictureExtension(QStringView(name).mid(ScratchStem.size()));
    if (!name.startsWith(EditorCopyStem))
        return false;
    const QStringView marks = QStringView(name).mid(EditorCopyStem.size(), EditorCopyMarks);
    const qsizetype dot = EditorCopyStem.size() + EditorCopyMarks;
    return marks.size() == EditorCopyMarks && std::all_of(marks.begin(), marks.end(), isLetterOrDigit) &&
           name.size() > dot && name.at(dot) == QLatin1Char('.') &&
           isPictureExtension(QStringView(name).mid(dot + 1));
}

// A working copy of its own for one hand-off to the picture editor (extension with its dot), made
// empty under a name no other file has: the editor may still hold an earlier copy open and save
// there, and a card takes back only the copy handed out for it. Empty when none can be made.
QString newEditorCopy(const QString &extension)
{
    QTemporaryFile file(appState().DataFolder + EditorCopyStem + QString(EditorCopyMarks, QLatin1Char('X')) +
                        extension);
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

// The working copies handed out, in the data folder's record, each with the state the program
// last left it in: as handed out, or as a save was taken from it. One found otherwise at the next
// start was saved into after that, and holds a picture that reached no card.
constexpr QLatin1String CopyRecordName("editorcopies.lst");
constexpr qint64 MaxCopyRecordBytes = 64 * 1024;

QString copyRecordPath()
{
    return appState().DataFolder + CopyRecordName;
}

// What tells one save of a copy from another: its size, time of change and file; empty when it
// is not there.
QString copyState(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec))
        .arg(quint64(info.st_ino));
}

// The record: copy name -> state.
QMap<QString, QString> readCopyRecord()
{
    QMap<QString, QString> record;
    for (const QByteArray &line : ReadBoundedFile(copyRecordPath(), MaxCopyRecordBytes).split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        const QString name = QString::fromUtf8(line.left(tab));
        if (tab > 0 && isEditorCopyName(name) && !name.startsWith(ScratchStem))
            record.insert(name, QString::fromLatin1(line.mid(tab + 1)));
    }
    return record;
}

void writeCopyRecord(const QMap<QString, QString> &record)
{
    if (record.isEmpty()) {
        QFile::remove(copyRecordPath());
        return;
    }
    QByteArray bytes;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        bytes += it.key().toUtf8() + '\t' + it.value().toLatin1() + '\n';
    WholeFile::writeFile(copyRecordPath(), bytes);
}

// Notes the copy as the program left it (in that state; as it is now); forgets it.
void noteCopyAs(const QString &path, const QString &state)
{
    QMap<QString, QString> record = readCopyRecord();
    record.insert(QFileInfo(path).fileName(), state);
    writeCopyRecord(record);
}

void noteCopy(const QString &path)
{
    noteCopyAs(path, copyState(path));
}

void forgetCopy(const QString &path)
{
    QMap<QString, QString> record = readCopyRecord();
    if (record.remove(QFileInfo(path).fileName()) > 0)
        writeCopyRecord(record);
}

// A name in the data folder for a copy kept at start: "painted" and the time of its save.
QString keptCopyName(const QFileInfo &copy)
{
    const QString stem =
        QStringLiteral("painted ") + copy.lastModified().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    const QString extension = QLatin1Char('.') + copy.suffix();
    QString name = stem + extension;
    for (int n = 2; QFileInfo::exists(copy.dir().filePath(name)); ++n)
        name = stem + QStringLiteral(" (%1)").arg(n) + extension;
    return copy.dir().filePath(name);
}

// What tells one state of a file from another: a save writes it anew, or puts another in its place.
struct FileState
{
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    static FileState of(const QString &path)
    {
        FileState state;
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            state = {true, info.st_dev, info.st_ino, info.st_size, info.st_ctim};
        return state;
    }
    bool operator==(const FileState &o) const
    {
        return there == o.there && device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The picture another program saved at path, read while the window goes on painting. One that
// cannot be read may be read while it is still being written: it is read again once the file has
// changed and then stayed the same, for as long as it goes on changing within the bound, and once
// more, as it is then, when the bound is reached while it still changes. A null picture when it
// cannot be read still; nothing when the application began to quit meanwhile. *readState takes
// the file's state as it was last read.
std::optional<QImage> readStillSave(const QString &path, QString *readState)
{
    QElapsedTimer waited;
    waited.start();
    for (bool lastRead = false;;) {
        FileState last = FileState::of(path);
        *readState = copyState(path);
        const std::optional<QImage> picture = AsideWork::read([path] { return LoadImageFile(path); });
        if (!picture || !picture->isNull() || lastRead)
            return picture;
        bool changed = false;
        QElapsedTimer still;
        still.start();
        int looks = 0;
        if (!AsideWork::waitUntil([&] {
                const FileState now = FileState::of(path);
                if (!(now == last)) {
                    last = now;
                    changed = true;
                    still.restart();
                    looks = 0;
                }
                return (++looks >= SaveStillLooks && still.elapsed() >= SaveStillMilliseconds) ||
                       waited.elapsed() >= s_saveWaitMilliseconds;
            }))
            return std::nullopt;
        if (!changed)
            return QImage();
        lastRead = waited.elapsed() >= s_saveWaitMilliseconds;
    }
}
} // namespace

QStringList CardMediaCommands::clearEditorCopies()
{
    const QMap<QString, QString> record = readCopyRecord();
    const QDir folder(appState().DataFolder);
    const QFileInfoList found =
        folder.entryInfoList({ScratchStem + QLatin1Char('*'), EditorCopyStem + QLatin1Char('*')},
                             QDir::Files | QDir::Hidden | QDir::System);
    QStringList kept;
    for (const QFileInfo &file : found) {
        // Only a plain file of a name the editor is given: never a folder or a link, whose target
        // the program did not write.
        if (!isEditorCopyName(file.fileName()) || file.isSymLink() || !file.isFile())
            continue;
        const QString path = file.absoluteFilePath();
        const auto known = record.constFind(file.fileName());
        if (known != record.cend() && *known != copyState(path)) {
            const QString keptAs = keptCopyName(file);
            if (QFile::rename(path, keptAs)) {
                kept << keptAs;
                continue;
            }
        }
        QFile::remove(path);
    }
    QFile::remove(copyRecordPath());
    return kept;
}

void CardMediaCommands::setSaveWaitTime(qint64 ms)
{
    s_saveWaitMilliseconds = ms;
}

std::optional<QImage> CardMediaCommands::readEditorSave(const QString &workingFile, QString *readState)
{
    QString state;
    const std::optional<QImage> picture =
        whileSideStays([&workingFile, &state] { return readStillSave(workingFile, &state); });
    if (readState)
        *readState = state;
    if (picture && picture->isNull())
        tell("imageeditorunreadable");
    return picture;
}

CardMediaCommands::EditorOutcome CardMediaCommands::runPictureEditor(const QString &workingFile)
{
    // What the file holds, compared before and after without holding a large picture twice.
    const auto contents = [&workingFile] {
        QFile f(workingFile);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        return OpenBoundedFile(f, MaxPictureFileBytes) && hash.addData(&f) ? hash.result() : QByteArray();
    };
    const QByteArray given = contents();
    const QString editor = appState().EditImageProgram;
    int result = -1;
    QElapsedTimer ran;
    ran.start();
    try {
        if (editor.isEmpty())
            throw std::runtime_error("no picture editor");
        // The user's program: it runs on when this program closes or is killed meanwhile.
        result = ShellAndWait(editor, {workingFile}, SwShowNormal, 1800);
    } catch (const std::exception &) {
        tell("noimageeditor");
        return EditorOutcome::NotSaved;
    }
    // An editor still open after the wait may still be writing the file: nothing is taken from it.
    // The program's close ended the wait: the user asked for it, and is told nothing.
    if (result == ProgramWaitEnded)
        return EditorOutcome::StillOpen;
    if (result != 0) {
        tell("imageeditortimeout");
        return EditorOutcome::StillOpen;
    }
    if (contents() != given)
        return EditorOutcome::Saved;
    // An editor that hands the file to a window of its own already open returns at once, before
    // anything is saved there: the user says when it is. Until then, and when the user leaves it,
    // the editor may still write the working copy, which stays (the next start clears it).
    if (ran.elapsed() < EditorHandOffMilliseconds) {
        while (ask("imageeditorhandedoff")) {
            if (contents() != given)
                return EditorOutcome::SavedStillOpen;
        }
        return EditorOutcome::StillOpen;
    }
    // Closed without saving: nothing to take.
    return EditorOutcome::NotSaved;
}

void CardMediaCommands::paintToCard()
{
    // A copy followed until now stays as it was last taken.
    if (m_follow)
        m_follow->stop();
    const QString file = m_side.mediumFile(MediaStore::Picture);
    QByteArray head;
    if (QFile f(file); !file.isEmpty() && OpenRegularFile(f))
        head = f.read(64);
    // The paint program edits the stored file itself, in a copy of its bytes under its extension,
    // never the picture as shrunk for showing: a camera's original stays one unless the program
    // saved it. A metafile, which paint programs do not open, is handed as the picture it draws.
    const QString storedExtension = pickedExtension(file);
    const bool own = !head.isEmpty() && MetafileReader::kindOf(head) == MetafileReader::Kind::NotMetafile &&
                     storedExtension.startsWith(QLatin1Char('.')) &&
                     isPictureExtension(QStringView(storedExtension).mid(1));
    QImage shown;
    if (!own) {
        // The side's metafile may still be drawing: its drawing is waited for, never started
        // again. One that cannot be drawn gives a white page.
        shown = m_side.shownPicture();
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
    }
    const QString extension = own ? storedExtension : QStringLiteral(".jpg");
    const QString working = newEditorCopy(extension);
    const bool ready =
        !working.isEmpty() && (own ? WholeFile::copyFile(file, working) : writePage(working, shown));
    if (ready)
        noteCopy(working);
    const EditorOutcome outcome = ready ? runPictureEditor(working) : EditorOutcome::NotSaved;
    if (outcome == EditorOutcome::NotSaved || outcome == EditorOutcome::StillOpen) {
        // An editor still open keeps its working copy, where the user may still save: nothing
        // saved there later is taken, and the next start keeps it apart.
        if (outcome == EditorOutcome::NotSaved && !working.isEmpty()) {
            QFile::remove(working);
            forgetCopy(working);
        }
        m_side.focusText();
        return;
    }
    // What the paint program left must be a picture, within the size limit as it was read: the
    // editor may have been writing it still when it was first looked at.
    QString read;
    const std::optional<QImage> left = readEditorSave(working, &read);
    const bool stored = left && !left->isNull() && !overSizeLimit(working, appState().MaxImageFileSize) &&
                        storeSideMedia(MediaStore::Picture, working, extension);
    if (stored)
        switchPaneOn(FlashCard::TypePicture);
    if (outcome == EditorOutcome::SavedStillOpen) {
        // The editor's window may save again: what it saves reaches the card while it is shown.
        if (left)
            followEditorCopy(working, extension, read);
    } else {
        forgetCopy(working);
        if (stored)
            QFile::remove(working);
    }
    m_side.focusText();
}

void CardMediaCommands::followEditorCopy(const QString &workingFile, const QString &extension,
                                         const QString &taken)
{
    if (!m_follow) {
        m_follow = new QTimer(this);
        m_follow->setInterval(FollowMilliseconds);
        connect(m_follow, &QTimer::timeout, this, &CardMediaCommands::takeLaterSave);
    }
    m_followed = {workingFile, extension, taken, taken, m_side.cardId(), m_side.sideNumber(), m_side.setId()};
    noteCopyAs(workingFile, taken);
    m_follow->start();
}

void CardMediaCommands::takeLaterSave()
{
    const FollowedCopy followed = m_followed;
    // Followed while the side shows the card; the copy then stays, as the program left it.
    if (m_side.cardId() != followed.card || m_side.sideNumber() != followed.side ||
        m_side.setId() != followed.set) {
        m_follow->stop();
        return;
    }
    // A save is read once the copy stayed the same from one look to the next: the editor may be
    // writing it still.
    const QString now = copyState(followed.path);
    const bool still = now == followed.seen;
    m_followed.seen = now;
    if (now.isEmpty() || now == followed.taken || !still)
        return;
    m_follow->stop();
    const QPointer<CardMediaCommands> alive(this);
    QString read;
    const std::optional<QImage> left = readEditorSave(followed.path, &read);
    if (!alive || !left)
        return;
    if (!left->isNull() && !overSizeLimit(followed.path, appState().MaxImageFileSize) &&
        storeSideMedia(MediaStore::Picture, followed.path, followed.extension))
        switchPaneOn(FlashCard::TypePicture);
    // Another hand-off may have begun meanwhile: it is followed instead.
    if (m_followed.path == followed.path)
        followEditorCopy(followed.path, followed.extension, read);
}

void CardMediaCommands::imageFileIntoText()
{
    const QString path = askMediaFile(QStringLiteral("Image File|*.jpg;*.jpeg;*.gif;*.bmp;*.png"));
    if (path.isEmpty())
        return;
    // The file's own bytes go into the text where they fit: a JPEG stays a JPEG, never a PNG of
    // it several times larger.
    const auto encoded = std::make_shared<QByteArray>();
    const std::optional<QImage> picture = readAside([path, encoded] {
        QFile f(path);
        if (!OpenRegularFile(f) || f.size() == 0 || f.size() > MaxPictureFileBytes)
            return QImage();
        *encoded = f.read(f.size());
        const QImage read = PictureFromBytes(*encoded);
        if (!encoded->startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) &&
            !encoded->startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
            encoded->clear();
        return read;
    });
    if (picture)
        pasteLoadedPicture(*picture, false, *encoded);
}

void CardMediaCommands::paintIntoText()
{
    const QString bmp = newEditorCopy(QStringLiteral(".bmp"));
    const bool ready = !bmp.isEmpty() && writePage(bmp, QImage());
    if (ready)
        noteCopy(bmp);
    const EditorOutcome outcome = ready ? runPictureEditor(bmp) : EditorOutcome::NotSaved;
    if (outcome == EditorOutcome::NotSaved || outcome == EditorOutcome::StillOpen) {
        if (outcome == EditorOutcome::NotSaved && !bmp.isEmpty()) {
            QFile::remove(bmp);
            forgetCopy(bmp);
        }
        m_side.focusText();
        return;
    }
    QString read;
    if (const std::optional<QImage> picture = readEditorSave(bmp, &read)) {
        // A window of the editor's still open may save again: the copy stays as it was taken, and
        // a later save is kept apart at the next start.
        if (outcome == EditorOutcome::SavedStillOpen) {
            noteCopyAs(bmp, read);
        } else {
            forgetCopy(bmp);
            if (!picture->isNull())
                QFile::remove(bmp);
        }
        pasteLoadedPicture(*picture, true);
    }
}

// A picture read from a file into the text: nothing for an unreadable one, the size message for
// one over 80 mm; an empty drawing (under 0.02 mm) is dropped when asked.
void CardMediaCommands::pasteLoadedPicture(const QImage &picture, bool dropEmpty, const QByteArray &encoded)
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
    m_side.insertPictureIntoText(picture, encoded);
    m_side.focusText();
}
