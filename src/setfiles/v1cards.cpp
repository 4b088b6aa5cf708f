#include "v1cards.h"

#include "importreport.h"
#include "importtarget.h"
#include "mediacopy.h"
#include "mediafolder.h"
#include "progresspaint.h"
#include "setfileerror.h"
#include "setfileimport.h"

#include "cards/flashcardrecord.h"
#include "cards/richtexthelpers.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/writefailuretext.h"
#include "platform/files/pathutils.h"
#include "platform/files/writewatch.h"
#include "platform/richtext/richtextbox.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

struct Prefix
{
    const char *text;
    int numberFrom; // 1-based position of the card's number in the name
    int side;
    // Audio takes any ending; the others decide between picture and video by it.
    bool audio;
};

QList<Prefix> prefixes(V1Files::Layout layout)
{
    switch (layout) {
    case V1Files::SetFile:
        return {{"qnr", 6, 0, true}, {"ans", 7, 1, true}, {"pic", 4, 1, false}, {"api", 5, 0, false}};
    case V1Files::Backup:
        return {{"qnr", 6, 0, true}, {"ans", 7, 1, true}, {"pic", 4, 1, false}};
    case V1Files::Installation:
        return {{"qnrec", 6, 0, true}, {"ansrec", 7, 1, true}, {"pic", 4, 1, false}};
    }
    return {};
}

bool isPictureEnding(const QString &extension)
{
    static const QStringList list{QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                  QStringLiteral("png")};
    return list.contains(extension, Qt::CaseInsensitive);
}

bool isVideoEnding(const QString &extension)
{
    static const QStringList list{QStringLiteral("mpg"), QStringLiteral("mp4"), QStringLiteral("avi"),
                                  QStringLiteral("mkv"), QStringLiteral("dat"), QStringLiteral("wmv")};
    return list.contains(extension, Qt::CaseInsensitive);
}

QString creatorTag(const QString &creator)
{
    return QStringLiteral("<Creator Name=") + creator + QLatin1Char('>');
}

// Puts a side's text into the column, or its text file when it is long; the plain text is always
// that of the whole text.
QString sideColumn(int side, const QString &offered, const QString &guid, MediaCopy &copy)
{
    const QString rtf = SideText::admit(offered).rtf;
    if (rtf.size() <= MediaStore::MaxColumnRtf)
        return rtf;
    copy.writeText(MediaStore::textFileName(side, guid), rtf);
    return QLatin1String(MediaStore::FileMarker);
}

// The medium a file of a known prefix gives a card, when it gives one.
std::optional<V1MediaFile> mediaFile(const MediaFolder &folder, const QString &path, const Prefix &p,
                                     V1Files::Layout layout, int cardCount)
{
    static const QRegularExpression safeEnding(QStringLiteral("^\\.[A-Za-z0-9]{3}$"));
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString ending = name.right(4);
    const qsizetype from = p.numberFrom - 1;
    const qsizetype length = name.size() - 4 - from;
    if (length < 1 || !safeEnding.match(ending).hasMatch())
        return std::nullopt;
    const QString number = name.mid(from, length);
    bool ok = false;
    const int card = number.toInt(&ok);
    // Digits only: a sign or blanks name no card.
    if (!ok || card < 1 || card > cardCount || number.at(0) < QLatin1Char('0') ||
        number.at(0) > QLatin1Char('9'))
        return std::nullopt;
    V1MediaFile f;
    f.card = card;
    f.side = p.side;
    f.path = path;
    f.ending = ending;
    if (p.audio)
        f.kind = MediaStore::AudioClip;
    else if (isPictureEnding(ending.mid(1)))
        f.kind = MediaStore::Picture;
    // The installation's picture folder holds a card's picture or, whatever else it is, its film.
    else if (layout == V1Files::Installation || isVideoEnding(ending.mid(1)))
        f.kind = MediaStore::VideoClip;
    else
        return std::nullopt;
    if (!folder.takes(f.path))
        return std::nullopt;
    return f;
}

} // namespace

namespace V1Files {

QString mediaFolderBeside(const QString &filePath)
{
    return filePath.left(qMax<qsizetype>(0, filePath.size() - 4)) + QStringLiteral("_files");
}

QList<V1MediaFile> listMedia(const MediaFolder &folder, Layout layout, int cardCount, QStringList *passedOver)
{
    QList<V1MediaFile> out;
    if (!folder.exists())
        return out;
    const QList<Prefix> known = prefixes(layout);
    QDir dir(folder.path());
    // System entries too (pipes, devices, broken links), so that takes() names them.
    const QStringList names = dir.entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const auto prefixed = std::find_if(known.cbegin(), known.cend(), [&](const Prefix &p) {
            return name.startsWith(QLatin1String(p.text), Qt::CaseInsensitive);
        });
        if (prefixed == known.cend())
            continue; // no medium of a card
        const std::optional<V1MediaFile> f =
            mediaFile(folder, dir.filePath(name), *prefixed, layout, cardCount);
        if (f)
            out << *f;
        else if (passedOver)
            *passedOver << name;
    }
    return out;
}

QString GetFileTitle(const QString &path)
{
    return GetFileNamePart(ToSlashes(path), false, false, false);
}

QString plainText(RichTextBox &box, const QString &rtf)
{
    box.setTextRTF(rtf);
    return EntersToSpaces(box.PlainText());
}

QList<qint64> store(QList<V1Card> &cards, const QList<V1MediaFile> &media, ImportTarget &target,
                    void (*addSettings)(int setId), FrmProgress *progress, const Prepare &prepare)
{
    std::unique_ptr<MediaCopy> copy;
    QList<qint64> ids;
    try {
        Database::transact([&] {
            QString delays;
            QString creator;
            if (target.newSet) {
                target.TargetSetId = int(Database::insert(
                    QStringLiteral(
                        "INSERT INTO libraries(userid,libraryname,defaulttestmod,detail) VALUES(?,?,?,?)"),
                    {appState().UserId(), QStringLiteral("") + target.NewSetName,
                     QStringLiteral("") + target.NewSetDelays, creatorTag(target.NewSetCreator)}));
                addSettings(target.TargetSetId);
                MediaStore::clearNewSetFolder(target.TargetSetId);
                delays = target.NewSetDelays;
                creator = target.NewSetCreator;
            } else {
                // Cards taken into an open set study by its own delay list.
                delays = Database::scalar(QStringLiteral("SELECT defaulttestmod FROM libraries WHERE id=?"),
                                          {target.TargetSetId})
                             .toString();
            }
            const int setId = target.TargetSetId;
            if (setId < 1)
                throw SetFileError(SetFileError::Store, QStringLiteral("No set to import into"));
            target.makeLink();
            copy = std::make_unique<MediaCopy>(setId);

            QSet<QString> guids;
            {
                QSqlQuery q =
                    Database::query(QStringLiteral("SELECT guid FROM flashcard WHERE libraryid=?"), {setId});
                while (q.next())
                    guids.insert(q.value(0).toString());
            }
            for (V1Card &card : cards) {
                do
                    card.guid = NewGuid();
                while (guids.contains(card.guid) || copy->guidTaken(card.guid));
                guids.insert(card.guid);
            }
            if (prepare)
                prepare(cards, *copy);

            for (const V1MediaFile &f : media) {
                V1Card &card = cards[f.card - 1];
                const QString name =
                    copy->copy(f.path, MediaStore::folderOf(f.kind),
                               MediaStore::mediaFileName(f.side, f.kind, card.guid, f.ending));
                int &type = f.side == 0 ? card.qntype : card.anstype;
                switch (f.kind) {
                case MediaStore::Picture:
                    (f.side == 0 ? card.qnImage : card.ansImage) = name;
                    type |= 4;
                    break;
                case MediaStore::VideoClip:
                    (f.side == 0 ? card.qnvideo : card.ansvideo) = name;
                    type |= 2;
                    break;
                case MediaStore::AudioClip:
                    (f.side == 0 ? card.qnaudio : card.ansaudio) = name;
                    break;
                }
            }

            const qint64 base =
                Database::scalar(
                    QStringLiteral(
                        "SELECT coalesce(max(flashcardnumber),0) FROM flashcard WHERE libraryid=?"),
                    {setId})
                    .toLongLong();
            RichTextBox box;
            const QString detail = creatorTag(creator);
            const QVariant noDate(QMetaType::fromType<double>());
            ids.reserve(cards.size());
            for (qsizetype k = 0; k < cards.size(); ++k) {
                V1Card &c = cards[k];
                const QString qnPlain = plainText(box, c.qnrtf);
                const QString ansPlain = plainText(box, c.ansrtf);
                if (c.typeByText) {
                    c.qntype = (c.qntype & ~1) | (qnPlain.isEmpty() ? 0 : 1);
                    c.anstype = (c.anstype & ~1) | (ansPlain.isEmpty() ? 0 : 1);
                }
                ids << Database::insert(
                    QStringLiteral(
                        "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,"
                        "qnImage,qnaudio,qnvideo,qntype,anstext,ansrtext,ansImage,ansaudio,ansvideo,anstype,"
                        "flashmod,testmod,detail,boxnumber,lastaskdate,nextaskdate) "
                        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {appState().UserId(),
                     setId,
                     base + k + 1,
                     c.guid,
                     QStringLiteral("") + GetFirstLine(c.title).left(FlashCardRecord::MaxTitle),
                     QStringLiteral("") + qnPlain,
                     sideColumn(0, c.qnrtf, c.guid, *copy),
                     QStringLiteral("") + c.qnImage,
                     QStringLiteral("") + c.qnaudio,
                     QStringLiteral("") + c.qnvideo,
                     c.qntype,
                     QStringLiteral("") + ansPlain,
                     sideColumn(1, c.ansrtf, c.guid, *copy),
                     QStringLiteral("") + c.ansImage,
                     QStringLiteral("") + c.ansaudio,
                     QStringLiteral("") + c.ansvideo,
                     c.anstype,
                     c.flashmod,
                     QStringLiteral("") + delays,
                     detail,
                     c.box,
                     c.lastAsked ? QVariant(*c.lastAsked) : noDate,
                     c.nextAsk});
                PaintProgress(progress, k + 1, cards.size());
            }
            target.linkCards(ids);
            copy->commit();
        });
    } catch (...) {
        if (copy)
            copy->undo();
        if (target.newSet)
            target.TargetSetId = 0;
        throw;
    }
    copy->publish();
    return ids;
}

bool storeShowingProgress(QList<V1Card> &cards, const QList<V1MediaFile> &media, ImportTarget &target,
                          const Prepare &prepare)
{
    bool failed = false;
    const WriteWatch watch;
    {
        const std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%123%")));
        try {
            store(cards, media, target, AddImportLibrarySettings, progress.get(), prepare);
        } catch (const std::exception &) {
            failed = true;
        }
    }
    if (failed)
        ImportReport::tell(
            WithWriteFailure(SetFileImport::refusalText(SetFileError::Store, QString()), watch));
    return !failed;
}

} // namespace V1Files
