#include "backupfileimport.h"

#include "batchinsert.h"
#include "core/rowstatement.h"
#include "importreport.h"
#include "importtarget.h"
#include "mediacopy.h"
#include "mediafolder.h"
#include "progresspaint.h"
#include "recordreader.h"
#include "setfileerror.h"
#include "setfileimport.h"

#include "cards/detailtags.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "core/writefailuretext.h"
#include "library/passwordbox.h"
#include "library/userstore.h"
#include "platform/files/writewatch.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>
#include <memory>

namespace {
// A card of the set before or during the import: its id and the media files it names (lower
// case), which its own files from the backup may replace.
struct SetCard
{
    qint64 id = 0;
    QSet<QString> files;
};

QSet<QString> mediaNames(const FlashCardRecord &c)
{
    QSet<QString> names;
    for (const QString *name : {&c.qnImage, &c.qnaudio, &c.qnvideo, &c.ansImage, &c.ansaudio, &c.ansvideo}) {
        if (!name->isEmpty())
            names.insert(name->toLower());
    }
    return names;
}

QHash<QString, SetCard> setCards(sqlite3 *db, int setId)
{
    RowStatement q(db, "SELECT id, guid, qnImage, qnaudio, qnvideo, ansImage, ansaudio, ansvideo "
                       "FROM flashcard WHERE libraryid=? ORDER BY id");
    q.integer(1, setId);
    QHash<QString, SetCard> cards;
    while (q.step()) {
        const QString guid = q.columnText(1);
        if (cards.contains(guid))
            continue; // two cards with one guid: the first is the one matched
        SetCard &card = cards[guid];
        card.id = q.columnInteger(0);
        for (int c = 2; c <= 7; ++c) {
            const QString name = q.columnText(c);
            if (!name.isEmpty())
                card.files.insert(name.toLower());
        }
    }
    return cards;
}

using IdPair = std::pair<qint64, qint64>; // a card's id and a tag's or group's

// The file's links with both ids mapped to the stored ones, each once, by card; a link whose card
// or tag or group did not come along is left out.
std::vector<IdPair> mappedLinks(const QList<BackupFileV2::Link> &links, const QHash<qint64, qint64> &cardIds,
                                const QHash<qint64, qint64> &ownerIds)
{
    std::vector<IdPair> mapped;
    mapped.reserve(size_t(links.size()));
    for (const BackupFileV2::Link &l : links) {
        const auto card = cardIds.constFind(l.card);
        const auto owner = ownerIds.constFind(l.owner);
        if (card != cardIds.cend() && owner != ownerIds.cend())
            mapped.emplace_back(card.value(), owner.value());
    }
    std::sort(mapped.begin(), mapped.end());
    mapped.erase(std::unique(mapped.begin(), mapped.end()), mapped.end());
    return mapped;
}

// The links a query of card and tag or group ids gives, by card.
std::vector<IdPair> storedLinks(sqlite3 *db, const char *sql, int setId)
{
    RowStatement q(db, sql);
    q.integer(1, setId);
    std::vector<IdPair> links;
    while (q.step())
        links.emplace_back(q.columnInteger(0), q.columnInteger(1));
    std::sort(links.begin(), links.end());
    return links;
}

void showCardProgress(FrmProgress *progress, qsizetype done, qsizetype total)
{
    if (!progress)
        return;
    progress->Label1->setText(InInterfaceDigits(GetLangText(QStringLiteral("%204%")) + QString::number(done) +
                                                GetLangText(QStringLiteral("%11%")) + QString::number(total) +
                                                GetLangText(QStringLiteral("%12%"))));
    PaintProgress(progress, done, total);
}

// The cards: each matched by guid within the set and updated, or added with the next number.
// Returns the file's card ids -> the ids stored, and fills the guids of the cards added.
QHash<qint64, qint64> storeCards(sqlite3 *db, const BackupFileV2 &f, int userId, int setId,
                                 const MediaFolder &media, MediaCopy &copy, QHash<QString, qint64> &added,
                                 BackupFileImport::Result &result, FrmProgress *progress)
{
    QHash<QString, SetCard> cards = setCards(db, setId);
    cards.reserve(cards.size() + f.cards.size());
    qint64 number = 0;
    {
        RowStatement q(db, "SELECT coalesce(max(flashcardnumber),0) FROM flashcard WHERE libraryid=?");
        q.integer(1, setId);
        number = q.firstInteger().value_or(0);
    }
    // The values 1 (userid) to 23 (disabled) are numbered alike in both statements.
    RowStatement update(
        db, "UPDATE flashcard SET userid=?1, mediapercenta=coalesce(?2,mediapercenta), "
            "mediapercentb=coalesce(?3,mediapercentb), title=?4, qntext=?5, qntype=coalesce(?6,qntype), "
            "qnrtext=?7, qnaudio=?8, qnvideo=?9, qnImage=?10, anstext=?11, ansrtext=?12, ansaudio=?13, "
            "ansvideo=?14, ansImage=?15, boxnumber=coalesce(?16,boxnumber), "
            "nextaskdate=coalesce(?17,nextaskdate), anstype=coalesce(?18,anstype), "
            "flashtype=coalesce(?19,flashtype), flashmod=coalesce(?20,flashmod), testmod=?21, detail=?22, "
            "disabled=coalesce(?23,disabled) WHERE id=?24");
    RowStatement insert(
        db, "INSERT INTO flashcard(userid,mediapercenta,mediapercentb,title,qntext,qntype,qnrtext,qnaudio,"
            "qnvideo,qnImage,anstext,ansrtext,ansaudio,ansvideo,ansImage,boxnumber,nextaskdate,anstype,"
            "flashtype,flashmod,testmod,detail,disabled,libraryid,guid,flashcardnumber) "
            "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,"
            "?24,?25,?26)");
    update.integer(1, userId);
    insert.integer(1, userId);
    insert.integer(24, setId);

    const auto bind = [](RowStatement &s, const FlashCardRecord &c, int empty, bool leaveEmpty) {
        // An empty field leaves an updated card's column as it is; a new card has the default.
        const auto number = [&](int column, qint64 value, int bit) {
            if (leaveEmpty && (empty & bit))
                s.null(column);
            else
                s.integer(column, value);
        };
        number(2, c.mediapercenta, BackupFileV2::MediaPercentA);
        number(3, c.mediapercentb, BackupFileV2::MediaPercentB);
        s.text(4, c.title);
        s.text(5, c.qntext);
        number(6, c.qntype, BackupFileV2::QnType);
        s.text(7, c.qnrtext);
        s.text(8, c.qnaudio);
        s.text(9, c.qnvideo);
        s.text(10, c.qnImage);
        s.text(11, c.anstext);
        s.text(12, c.ansrtext);
        s.text(13, c.ansaudio);
        s.text(14, c.ansvideo);
        s.text(15, c.ansImage);
        number(16, c.boxnumber, BackupFileV2::BoxNumber);
        if (leaveEmpty && (empty & BackupFileV2::NextAskDate))
            s.null(17);
        else
            s.real(17, c.nextaskdate);
        number(18, c.anstype, BackupFileV2::AnsType);
        number(19, c.flashtype, BackupFileV2::FlashType);
        number(20, c.flashmod, BackupFileV2::FlashMod);
        s.text(21, c.testmod);
        s.text(22, c.detail);
        number(23, c.disabled ? 1 : 0, BackupFileV2::Disabled);
    };

    static const QSet<QString> noFiles;
    QHash<qint64, qint64> cardIds;
    cardIds.reserve(f.cards.size());
    added.reserve(f.cards.size());
    const qsizetype total = f.cards.size();
    for (qsizetype i = 0; i < total; ++i) {
        const BackupFileV2::Card &card = f.cards.at(i);
        FlashCardRecord row = card.row;
        auto found = cards.find(row.guid);
        copy.copyCard(row, card.row.guid, media, found == cards.end() ? &noFiles : &found->files);
        row.title.truncate(FlashCardRecord::MaxTitle);
        qint64 id = 0;
        if (found != cards.end()) {
            id = found->id;
            bind(update, row, card.empty, true);
            update.integer(24, id);
            update.run();
            found->files.unite(mediaNames(row));
            ++result.updated;
        } else {
            bind(insert, row, card.empty, false);
            insert.text(25, row.guid);
            insert.integer(26, ++number);
            id = insert.run();
            cards.insert(row.guid, SetCard{id, mediaNames(row)});
            added.insert(row.guid, id);
            ++result.added;
        }
        if (!cardIds.contains(card.fileId))
            cardIds.insert(card.fileId, id);
        if ((i + 1) % 100 == 0)
            showCardProgress(progress, i + 1, total);
    }
    return cardIds;
}

// Tags by name within the set, found or added; their links added where missing.
QHash<qint64, qint64> storeTags(sqlite3 *db, const BackupFileV2 &f, int setId, bool newSet,
                                const QHash<qint64, qint64> &cardIds)
{
    QHash<qint64, qint64> tagIds;
    RowStatement find(db, "SELECT id FROM label WHERE libraryid=? AND labelname=? ORDER BY id LIMIT 1");
    RowStatement insert(db, "INSERT INTO label(libraryid,labelname) VALUES(?,?)");
    find.integer(1, setId);
    insert.integer(1, setId);
    for (const BackupFileV2::Tag &t : f.tags) {
        find.text(2, t.name);
        std::optional<qint64> id = find.firstInteger();
        if (!id) {
            insert.text(2, t.name);
            id = insert.run();
        }
        if (!tagIds.contains(t.id))
            tagIds.insert(t.id, *id);
    }

    const std::vector<IdPair> stored =
        newSet ? std::vector<IdPair>()
               : storedLinks(db, "SELECT flashcardid, labelid FROM labelflashcard WHERE libraryid=?", setId);
    BatchInsert insertLink(db, "INSERT INTO labelflashcard(libraryid,flashcardid,labelid) VALUES", 3);
    for (const IdPair &link : mappedLinks(f.tagLinks, cardIds, tagIds)) {
        if (std::binary_search(stored.begin(), stored.end(), link))
            continue; // a tag the card has; the tags it has besides stay too
        insertLink.integer(setId).integer(link.first).integer(link.second);
        insertLink.endRow();
    }
    insertLink.finish();
    return tagIds;
}

// Groups by name under their parent, found or added. A parent is placed before its children
// wherever it comes in the file; a parent the file lacks (or a cycle) leaves a group at the top.
QHash<qint64, qint64> storeGroups(sqlite3 *db, const BackupFileV2 &f, int setId, bool newSet,
                                  const QHash<qint64, qint64> &cardIds)
{
    QSet<qint64> fileIds;
    for (const BackupFileV2::Group &g : f.groups)
        fileIds.insert(g.id);
    RowStatement find(
        db, "SELECT id FROM [group] WHERE libraryid=? AND groupname=? AND coalesce(parentgroup,0)=? "
            "ORDER BY id LIMIT 1");
    RowStatement insert(db,
                        "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,?,?)");
    find.integer(1, setId);
    insert.integer(1, setId);
    QHash<qint64, qint64> groupIds;
    const auto place = [&](const BackupFileV2::Group &g, qint64 parent) {
        find.text(2, g.name);
        find.integer(3, parent);
        std::optional<qint64> id = find.firstInteger();
        if (!id) {
            insert.text(2, g.name);
            insert.integer(3, parent > 0 ? std::optional<qint64>(parent) : std::nullopt);
            insert.integer(4, g.sortNumber.value_or(20000));
            id = insert.run();
        }
        if (!groupIds.contains(g.id))
            groupIds.insert(g.id, *id);
    };
    QList<const BackupFileV2::Group *> waiting;
    for (const BackupFileV2::Group &g : f.groups)
        waiting << &g;
    while (!waiting.isEmpty()) {
        QList<const BackupFileV2::Group *> later;
        for (const BackupFileV2::Group *g : std::as_const(waiting)) {
            if (g->parent == 0 || !fileIds.contains(g->parent))
                place(*g, 0);
            else if (groupIds.contains(g->parent))
                place(*g, groupIds.value(g->parent));
            else
                later << g;
        }
        if (later.size() == waiting.size()) {
            // Groups whose parents wait on each other: the first goes to the top, the rest follow.
            place(*later.takeFirst(), 0);
        }
        waiting = later;
    }

    // A card the file puts into groups ends in just those.
    const std::vector<IdPair> wanted = mappedLinks(f.groupLinks, cardIds, groupIds);
    const std::vector<IdPair> stored =
        newSet ? std::vector<IdPair>()
               : storedLinks(db,
                             "SELECT flashcardid, groupid FROM groupflashcard "
                             "WHERE flashcardid IN (SELECT id FROM flashcard WHERE libraryid=?)",
                             setId);
    RowStatement removeLinks(db, "DELETE FROM groupflashcard WHERE flashcardid=?");
    BatchInsert insertLink(db, "INSERT INTO groupflashcard(groupid,flashcardid) VALUES", 2);
    const auto byCard = [](const IdPair &a, const IdPair &b) { return a.first < b.first; };
    for (auto from = wanted.begin(); from != wanted.end();) {
        const auto to = std::upper_bound(from, wanted.end(), *from, byCard);
        const auto [had, hadEnd] = std::equal_range(stored.begin(), stored.end(), *from, byCard);
        if (had != hadEnd) {
            if (std::equal(from, to, had, hadEnd)) {
                from = to;
                continue; // in just these groups already
            }
            removeLinks.integer(1, from->first);
            removeLinks.run();
        }
        for (; from != to; ++from) {
            insertLink.integer(from->second).integer(from->first);
            insertLink.endRow();
        }
    }
    insertLink.finish();
    return groupIds;
}

// Each answer names the user whose set and cards it belongs to.
void storeHistory(sqlite3 *db, const QList<BackupFileV2::Answer> &history, int setId, int userId,
                  const QHash<QString, qint64> &added)
{
    BatchInsert insert(
        db, "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid,userid) VALUES",
        7);
    for (const BackupFileV2::Answer &a : history) {
        const auto card = added.constFind(a.guid);
        if (card == added.cend())
            continue; // the answer of a card the backup does not hold
        insert.integer(card.value())
            .integer(a.box)
            .real(a.askDate)
            .integer(a.answer)
            .integer(setId)
            .text(a.guid)
            .integer(userId);
        insert.endRow();
    }
    insert.finish();
}

QString dateText(const std::optional<double> &day, const std::optional<double> &time)
{
    const QLocale locale = interfaceLocale();
    QString text;
    if (day)
        text = locale.toString(SerialDate::toDate(*day), QLocale::ShortFormat);
    if (time && *time >= 0 && *time < 1)
        text +=
            QStringLiteral("  ") +
            locale.toString(QTime::fromMSecsSinceStartOfDay(int(std::lround(*time * 86400000.0)) % 86400000),
                            QLocale::ShortFormat);
    return text;
}
} // namespace

std::optional<BackupFileImport::Target> BackupFileImport::ask(const BackupFileV2 &f)
{
    const QString lf(QLatin1Char('\n'));
    Target t;
    const std::optional<QVariantList> user = Database::values(
        QStringLiteral("SELECT id FROM users WHERE username=? ORDER BY id LIMIT 1"), {f.userName}, 1);
    if (!user) {
        if (ShowMsgBox(GetLangText(QStringLiteral("%209%")) + lf + GetLangText(QStringLiteral("%272%")) + lf +
                           f.userName,
                       4, QString()) != 6)
            return std::nullopt;
    } else {
        t.userId = user->at(0).toInt();
        // The user logged in has typed the password already.
        if (t.userId != appState().UserId() && !AskUserPassword(t.userId, PasswordCancel::Quiet))
            return std::nullopt;
        t.setId = Database::scalar(
                      QStringLiteral(
                          "SELECT id FROM libraries WHERE libraryname=? AND userid=? ORDER BY id LIMIT 1"),
                      {f.setName, t.userId})
                      .toInt();
    }
    if (t.setId < 1 && ShowMsgBox(GetLangText(QStringLiteral("%111%")) + lf +
                                      GetLangText(QStringLiteral("%80%")) + lf + f.setName,
                                  4, QString()) != 6)
        return std::nullopt;
    const QString made = QLatin1Char(' ') + GetLangText(QStringLiteral("backupnew"));
    const QString confirmation =
        GetLangText(QStringLiteral("%110%")) + f.setName + (t.setId < 1 ? made : QString()) + lf +
        GetLangText(QStringLiteral("%207%")) + f.userName + (t.userId < 1 ? made : QString()) + lf +
        GetLangText(QStringLiteral("backuptime")) + dateText(f.exportDate, f.exportTime) + lf +
        GetLangText(QStringLiteral("%82%"));
    if (ShowMsgBox(confirmation, 4, QString()) != 6)
        return std::nullopt;
    return t;
}

BackupFileImport::Result BackupFileImport::store(const BackupFileV2 &f,
                                                 const QList<BackupFileV2::Answer> &history,
                                                 const Target &target, const MediaFolder &media,
                                                 FrmProgress *progress)
{
    std::unique_ptr<MediaCopy> copy;
    Result result;
    try {
        Database::transact([&] {
            result = Result();
            result.userId = target.userId > 0 ? target.userId : AddUser(f.userName);
            const bool newSet = target.setId < 1;
            if (newSet) {
                // The settings the detail carries are applied here, so that a tag that cannot be
                // read costs its settings, not the backup.
                result.setId = AddLibrary(f.setName, result.userId, f.delays, QString());
                if (!f.detail.isEmpty()) {
                    Database::exec(QStringLiteral("UPDATE libraries SET detail=? WHERE id=?"),
                                   {f.detail, result.setId});
                    try {
                        ApplyLibrarySettingsTag(f.detail, result.setId);
                    } catch (const DetailTagError &) {
                    }
                }
                MediaStore::clearNewSetFolder(result.setId);
            } else {
                result.setId = target.setId;
            }
            const int setId = result.setId;
            copy = std::make_unique<MediaCopy>(setId);
            // Rows go in through the engine's own handle, with statements prepared once.
            sqlite3 *db = Database::handle();
            QHash<QString, qint64> added; // guid -> id of the cards this import added
            const QHash<qint64, qint64> cardIds =
                storeCards(db, f, result.userId, setId, media, *copy, added, result, progress);
            QHash<qint64, qint64> groupIds, tagIds;
            if (f.hasSections) {
                tagIds = storeTags(db, f, setId, newSet, cardIds);
                groupIds = storeGroups(db, f, setId, newSet, cardIds);
            }
            // A set that was here keeps its own answers; only a new one takes the backup's.
            if (newSet) {
                if (!history.isEmpty() && progress) {
                    progress->Label1->setText(GetLangText(QStringLiteral("%205%")));
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }
                storeHistory(db, history, setId, result.userId, added);
                TranslateSetFilters(setId, groupIds, tagIds);
            }
            copy->commit();
        });
    } catch (...) {
        if (copy)
            copy->undo();
        throw;
    }
    // The rows are stored; a file that cannot be moved now is moved at the next start.
    copy->publish();
    return result;
}

QString BackupFileImport::refusalText(int kind, const QString &header)
{
    switch (kind) {
    case SetFileError::Header:
        return GetLangText(QStringLiteral("%274%")) + QLatin1Char('\n') + header;
    case SetFileError::Damaged:
        return GetLangText(QStringLiteral("setfiledamaged"));
    case SetFileError::MediaName:
        return GetLangText(QStringLiteral("setfilemedianame"));
    case SetFileError::TooLarge:
    case SetFileError::Unreadable:
        return SetFileImport::refusalText(kind, header);
    default:
        return GetLangText(QStringLiteral("setfileimportfailed"));
    }
}

void BackupFileImport::ImportBackupFile(const QString &path)
{
    if (Database::OpenDB() != 0)
        return;
    BackupFileV2 content;
    QList<BackupFileV2::Answer> history;
    const MediaFolder media(MediaFolder::besideFile(path));
    try {
        content = RecordReader::parseFile(path, [](RecordReader &in) { return BackupFileV2::parse(in); });
        const QString historyFile = media.file(QLatin1String(BackupFileV2::HistoryFile));
        if (!historyFile.isEmpty())
            history = RecordReader::parseFile(
                historyFile, [](RecordReader &in) { return BackupFileV2::parseHistory(in); });
    } catch (const SetFileError &e) {
        ImportReport::tell(refusalText(e.kind(), QString::fromUtf8(e.what())));
        return;
    }

    const std::optional<Target> target = ask(content);
    if (!target)
        return;
    bool failed = false;
    const WriteWatch watch;
    {
        const std::unique_ptr<FrmProgress> progress = ShowProgress(GetLangText(QStringLiteral("%273%")));
        try {
            store(content, history, *target, media, progress.get());
        } catch (const std::exception &) {
            failed = true;
        }
    }
    media.tellLeftOut();
    if (failed) {
        ImportReport::tell(WithWriteFailure(refusalText(SetFileError::Store, QString()), watch));
        return;
    }
    // The file keeps neither the password nor the dates cards were last asked: the user is told
    // what did not come back, and a user made anew is open to anyone until its password is set.
    QString told = GetLangText(QStringLiteral("backuprestored"));
    if (target->userId < 1)
        told +=
            QLatin1Char('\n') +
            GetLangText(QStringLiteral("backupnopassword")).replace(QLatin1String("%1"), content.userName);
    ImportReport::tell(told);
}
