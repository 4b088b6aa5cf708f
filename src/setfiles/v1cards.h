#pragma once

#include "cards/mediastore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FrmProgress;
class ImportTarget;
class MediaCopy;
class MediaFolder;
class RichTextBox;

// A card of the program's first version (a set file, a backup file or an installation folder) as
// it is to be stored. Values left alone are the card table's defaults.
struct V1Card
{
    QString title;
    QString qnrtf;
    QString ansrtf;
    int qntype = 1;
    int anstype = 1;
    int flashmod = 1;
    // The text bit (1) of each side's type follows whether the side has plain text.
    bool typeByText = false;
    int box = 0;
    std::optional<double> lastAsked;
    double nextAsk = 0;
    // Given when the card is stored; the media names follow it.
    QString guid;
    QString qnImage, qnaudio, qnvideo, ansImage, ansaudio, ansvideo;
};

// A media file of a version-1 folder: a prefix, the card's position (from 1) and an ending of a
// dot and three letters or digits.
struct V1MediaFile
{
    int card = 0;
    int side = 0; // 0 side A, 1 side B
    MediaStore::Kind kind = MediaStore::AudioClip;
    QString path;
    QString ending; // as written, e.g. ".JPG"
};

namespace V1Files {

// The prefixes of media names differ between the set file, the backup and the installation.
enum Layout { SetFile, Backup, Installation };

// The media folder beside a version-1 file: its path less the last four characters (".qdp",
// ".qdt"), followed by "_files"; found without regard to case.
QString mediaFolderBeside(const QString &filePath);

// The media files of a folder that belong to one of cardCount cards, in name order. A name
// without a known prefix, without a whole number of a card there, or with an ending that is not a
// dot and three letters or digits is passed over; picture and video endings are compared without
// regard to case. A picture prefix with another ending is passed over too, except in an
// installation's folder, where it is the card's film. passedOver, when given, receives the names
// of the files of a known prefix that were passed over, links and other entries that are no plain
// file among them.
QList<V1MediaFile> listMedia(const MediaFolder &folder, Layout layout, int cardCount,
                             QStringList *passedOver = nullptr);

// The name offered for a new set, group or tag: the part of the path after its last separator
// and before its last dot; empty when there is no dot there.
QString GetFileTitle(const QString &path);

// The plain text of a rich text, as a card's text column holds it.
QString plainText(RichTextBox &box, const QString &rtf);

// Stores the cards into the target in one transaction: the new set (when asked: its row, the
// settings addSettings gives it, its media folders), the group or tag, the cards numbered after
// the set's highest number with the set's delay list, their media copied from the files listed,
// their long sides in text files, the links. prepare runs once every card has its guid, before
// any card is stored, for work that needs the guids and the copy (clips of markers). On failure
// nothing stays and SetFileError or DbError is thrown. Returns the cards' new ids.
using Prepare = std::function<void(QList<V1Card> &cards, MediaCopy &copy)>;
QList<qint64> store(QList<V1Card> &cards, const QList<V1MediaFile> &media, ImportTarget &target,
                    void (*addSettings)(int setId), FrmProgress *progress, const Prepare &prepare = {});

// The readers' last step: store() with the progress window of the import shown, and the message
// that nothing was imported when it fails. False on failure.
bool storeShowingProgress(QList<V1Card> &cards, const QList<V1MediaFile> &media, ImportTarget &target,
                          const Prepare &prepare = {});

} // namespace V1Files
