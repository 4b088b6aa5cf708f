#include "setfileimport.h"

#include "batchinsert.h"
#include "core/rowstatement.h"
#include "importlimits.h"
#include "importreport.h"
#include "importtarget.h"
#include "mediacopy.h"
#include "mediafolder.h"
#include "progresspaint.h"
#include "recordreader.h"
#include "setfileerror.h"
#include "setfilev2.h"

#include "cards/detailtags.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/writefailuretext.h"
#include "platform/files/pathutils.h"
#include "platform/files/writewatch.h"
#include "platform/widgets/textdirection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>

#include <memory>
#include <sqlite3.h>

namespace {
// Texts are never Null in the card and name columns.
QVariant text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

int createSet(const SetFileV2::SetValues &set, const ImportTarget &target)
{
    const int id = int(Database::insert(
        QStringLiteral("INSERT INTO libraries(userid,libraryname,defaulttestmod,detail,icon,"
                       "FlashCardPositionPercentH,FlashCardPositionPercentv,FlashCardPosition,method) "
                       "VALUES(?,?,?,?,?,?,?,?,?)"),
        {appState().UserId(), text(target.NewSetName), text(target.NewSetDelays), text(set.detail),
         set.icon.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(set.icon), set.percentH,
         set.percentV, set.position, text(set.method)}));
    AddImportLibrarySettings(id);
    try {
        ApplyLibrarySettingsTag(set.detail, id);
    } catch (const DetailTagError &) {
        // A settings tag that cannot be read carries no settings; the set is whole without them.
    }
    return id;
}

} // namespace

int SetFileImport::store(const SetFileV2 &f, ImportTarget &target, const MediaFolder &media,
                         FrmProgress *progress)
{
    std::unique_ptr<MediaCopy> copy;
    int added = 0;
    try {
        Database::transact([&] {
            if (target.newSet) {
                target.TargetSetId = createSet(f.set, target);
                MediaStore::clearNewSetFolder(target.TargetSetId);
            }
            const int setId = target.TargetSetId;
            if (setId < 1)
                throw SetFileError(SetFileError::Store, QStringLiteral("No set to import into"));
            target.makeLink();
            copy = std::make_unique<MediaCopy>(setId);

            const int userId = appState().UserId();
            const int base =
                Database::scalar(
                    QStringLiteral(
                        "SELECT coalesce(max(flashcardnumber),0) FROM flashcard WHERE libraryid=?"),
                    {setId})
                    .toInt();
            QSet<QString> guids;
            {
                QSqlQuery q =
                    Database::query(QStringLiteral("SELECT guid FROM flashcard WHERE libraryid=?"), {setId});
                while (q.next())
                    guids.insert(q.value(0).toString());
            }
            const double lastAsked = SerialDate::today() - 1;

            // The new cards' ids are given here; the sequence moves past them as it would for
            // ids the database gave.
            qint64 nextId =
                Database::scalar(
                    QStringLiteral(
                        "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name='flashcard'),0),"
                        "coalesce((SELECT max(id) FROM flashcard),0))+1"))
                    .toLongLong();
            // Rows go in through the engine's own handle: through the driver every value would
            // become a QVariant converted again, which costs more than SQLite's work for the row.
            sqlite3 *db = Database::handle();
            // One card a statement: for a row this wide, statements of many rows were slower.
            RowStatement insertCard(
                db, "INSERT INTO "
                    "flashcard(id,userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,qnImage,"
                    "qnaudio,qnvideo,qntype,anstext,ansrtext,ansImage,ansaudio,ansvideo,anstype,"
                    "mediapercenta,mediapercentb,flashmod,testmod,detail,boxnumber,lastaskdate,nextaskdate,"
                    "test,flashtype) "
                    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            // The same for every card.
            insertCard.integer(2, userId);
            insertCard.integer(3, setId);
            insertCard.real(25, lastAsked);
            // Two cards of a set never share a guid: a taken one, or one whose text file or clips
            // the store holds already, gives way to a new one.
            const auto available = [&](const QString &g) {
                return !guids.contains(g) && !copy->guidTaken(g);
            };
            QHash<qint64, qint64> cardIds;       // the file's id -> the new id
            QHash<QString, QString> guidChanges; // the file's guid -> the guid stored
            QList<qint64> newIds;
            newIds.reserve(f.cards.size());
            cardIds.reserve(f.cards.size());
            guidChanges.reserve(f.cards.size());
            guids.reserve(guids.size() + f.cards.size());
            for (const FlashCardRecord &c : f.cards) {
                FlashCardRecord card = c;
                if (!IsGuid(card.guid) || !available(card.guid)) {
                    do
                        card.guid = NewGuid();
                    while (!available(card.guid));
                }
                guids.insert(card.guid);
                copy->copyCard(card, c.guid, media);
                card.title.truncate(FlashCardRecord::MaxTitle);
                const qint64 id = nextId++;
                insertCard.integer(1, id);
                insertCard.integer(4, qint64(base) + card.flashcardnumber);
                insertCard.text(5, card.guid);
                insertCard.text(6, card.title);
                insertCard.text(7, card.qntext);
                insertCard.text(8, card.qnrtext);
                insertCard.text(9, card.qnImage);
                insertCard.text(10, card.qnaudio);
                insertCard.text(11, card.qnvideo);
                insertCard.integer(12, card.qntype);
                insertCard.text(13, card.anstext);
                insertCard.text(14, card.ansrtext);
                insertCard.text(15, card.ansImage);
                insertCard.text(16, card.ansaudio);
                insertCard.text(17, card.ansvideo);
                insertCard.integer(18, card.anstype);
                insertCard.integer(19, card.mediapercenta);
                insertCard.integer(20, card.mediapercentb);
                insertCard.integer(21, card.flashmod);
                insertCard.text(22, card.testmod);
                insertCard.text(23, card.detail);
                insertCard.integer(24, card.boxnumber);
                insertCard.real(26, card.nextaskdate);
                insertCard.text(27, card.test);
                insertCard.integer(28, card.flashtype);
                insertCard.run();
                if (!cardIds.contains(c.id))
                    cardIds.insert(c.id, id);
                if (!guidChanges.contains(c.guid))
                    guidChanges.insert(c.guid, card.guid);
                newIds << id;
                ++added;
                PaintProgress(progress, added, f.cards.size());
            }
            target.linkCards(newIds);

            if (!f.parents.isEmpty()) {
                RowStatement insertParent(
                    db,
                    "INSERT INTO parentflashcard(flashcardguid,parentflashcardguid,libraryid) VALUES(?,?,?)");
                insertParent.integer(3, setId);
                for (const SetFileV2::ParentLink &p : f.parents) {
                    const QString guid = guidChanges.value(p.guid, p.guid);
                    const QString parentGuid = guidChanges.value(p.parentGuid, p.parentGuid);
                    insertParent.text(1, guid);
                    insertParent.text(2, parentGuid);
                    insertParent.run();
                }
            }

            QHash<qint64, qint64> groupIds, tagIds;
            if (f.version == SetFileV2::V207) {
                // Groups first, then their parents: a group may come before its parent.
                RowStatement insertGroup(
                    db, "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,NULL,?)");
                insertGroup.integer(1, setId);
                QList<qint64> newGroups;
                for (const SetFileV2::Group &g : f.groups) {
                    insertGroup.text(2, g.name);
                    insertGroup.integer(3, g.sortNumber.value_or(20000));
                    const qint64 id = insertGroup.run();
                    newGroups << id;
                    if (!groupIds.contains(g.id))
                        groupIds.insert(g.id, id);
                }
                RowStatement setParent(db, "UPDATE [group] SET parentgroup=? WHERE id=?");
                for (qsizetype i = 0; i < f.groups.size(); ++i) {
                    const qint64 parent = f.groups.at(i).parent;
                    if (parent > 0 && groupIds.contains(parent)) {
                        setParent.integer(1, groupIds.value(parent));
                        setParent.integer(2, newGroups.at(i));
                        setParent.run();
                    }
                }
                // Links whose group, tag or card did not come along are left out.
                BatchInsert insertGroupLink(db, "INSERT INTO groupflashcard(groupid,flashcardid) VALUES", 2);
                for (const SetFileV2::Link &l : f.groupLinks) {
                    const auto group = groupIds.constFind(l.owner);
                    const auto card = cardIds.constFind(l.card);
                    if (group != groupIds.cend() && card != cardIds.cend()) {
                        insertGroupLink.integer(group.value()).integer(card.value());
                        insertGroupLink.endRow();
                    }
                }
                insertGroupLink.finish();
                RowStatement insertTag(db, "INSERT INTO label(libraryid,labelname) VALUES(?,?)");
                insertTag.integer(1, setId);
                for (const SetFileV2::Tag &t : f.tags) {
                    insertTag.text(2, t.name);
                    const qint64 id = insertTag.run();
                    if (!tagIds.contains(t.id))
                        tagIds.insert(t.id, id);
                }
                BatchInsert insertTagLink(
                    db, "INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES", 3);
                for (const SetFileV2::Link &l : f.tagLinks) {
                    const auto tag = tagIds.constFind(l.owner);
                    const auto card = cardIds.constFind(l.card);
                    if (tag != tagIds.cend() && card != cardIds.cend()) {
                        insertTagLink.integer(tag.value()).integer(card.value()).integer(setId);
                        insertTagLink.endRow();
                    }
                }
                insertTagLink.finish();
                BatchInsert insertAnswer(
                    db,
                    "INSERT INTO "
                    "flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid,userid) VALUES",
                    7);
                for (const SetFileV2::Answer &a : f.history) {
                    const auto card = cardIds.constFind(a.card);
                    if (card == cardIds.cend())
                        continue;
                    const auto changed = guidChanges.constFind(a.guid);
                    insertAnswer.integer(card.value())
                        .integer(a.box)
                        .real(a.askDate)
                        .integer(a.answer)
                        .integer(setId);
                    insertAnswer.text(changed == guidChanges.cend() ? a.guid : changed.value())
                        .integer(userId);
                    insertAnswer.endRow();
                }
                insertAnswer.finish();
            }
            if (target.newSet)
                TranslateSetFilters(setId, groupIds, tagIds);
            copy->commit();
        });
    } catch (...) {
        if (copy)
            copy->undo();
        if (target.newSet)
            target.TargetSetId = 0;
        throw;
    }
    // The cards are stored; a file that cannot be moved now is moved at the next start.
    copy->publish();
    return added;
}

QString SetFileImport::refusalText(int kind, const QString &header)
{
    const QString lf(QLatin1Char('\n'));
    switch (kind) {
    case SetFileError::Header:
        return GetLangText(QStringLiteral("%192%")) + lf + GetLangText(QStringLiteral("%152%")) + lf +
               QStringLiteral("File header: ") + header;
    case SetFileError::Damaged:
        return GetLangText(QStringLiteral("%192%")) + lf + GetLangText(QStringLiteral("setfiledamaged"));
    case SetFileError::MediaName:
        return GetLangText(QStringLiteral("%192%")) + lf + GetLangText(QStringLiteral("setfilemedianame"));
    case SetFileError::TooLarge:
        return GetLangText(QStringLiteral("setfiletoolarge"))
            .replace(QLatin1String("%1"), ImportLimits::sizeText(ImportLimits::active().maxSetFileBytes));
    case SetFileError::Unreadable:
        return GetLangText(QStringLiteral("setfilenoread"))
            .replace(QLatin1String("%1"), isolatePath(QDir::toNativeSeparators(header)));
    default:
        return GetLangText(QStringLiteral("setfileimportfailed"));
    }
}

void SetFileImport::ReadSetFileV2(const QString &path)
{
    if (Database::OpenDB() != 0)
        return;
    SetFileV2 content;
    try {
        content = RecordReader::parseFile(path, [](RecordReader &in) { return SetFileV2::parse(in); });
    } catch (const SetFileError &e) {
        // A header refused is the error's text.
        ImportReport::tell(refusalText(e.kind(), QString::fromUtf8(e.what())));
        return;
    }

    ImportTarget::Inputs inputs;
    inputs.linkName = content.set.name;
    // The file's name: re-importing one's own export under another name meets no name clash.
    inputs.setName = GetFileNamePart(path, false, false, false);
    inputs.creator = GetCreatorName(content.set.detail);
    inputs.delays = content.set.delays;
    ImportTarget target = ImportTarget::ask(inputs, FrmMain::instance());
    if (target.stop)
        return;

    int kind = -1;
    const MediaFolder media(MediaFolder::besideFile(path, QStringLiteral("_files")));
    const WriteWatch watch;
    {
        const std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%123%")));
        try {
            store(content, target, media, progress.get());
        } catch (const SetFileError &e) {
            kind = e.kind();
        } catch (const std::exception &) {
            kind = SetFileError::Store;
        }
    }
    media.tellLeftOut();
    if (kind >= 0)
        ImportReport::tell(WithWriteFailure(refusalText(kind, QString()), watch));
}
