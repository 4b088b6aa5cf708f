#include "cardcopy.h"

#include "flashcardrecord.h"
#include "mediastore.h"
#include "sidetext.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/rowstatement.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <filesystem>

namespace {
constexpr int MaxLevels = 100;
constexpr int MaxTags = 100;

struct CardFile
{
    QString source;
    QString target;
    MediaStore::Folder folder = MediaStore::Image;
};

// Every file of a card in a set's folders, side A then side B (picture, audio, video for a copy;
// video, audio, picture for a delete), then the text files and the in-text clips. A file is found
// whatever capitals it was written in (a copy takes the name its row gives); names that are not
// bare are left out, and so is a file that appears twice.
// clips: the in-text clips of the set's audio folder by GUID, when the caller listed the folder
// once for many cards; otherwise the folder is looked at for this card.
QList<CardFile> cardFiles(const FlashCardRecord &card, const StoreFiles &store, int targetSet,
                          bool deleteOrder, const QHash<QString, QStringList> *clips = nullptr)
{
    const int sourceSet = store.setId();
    QList<CardFile> files;
    QSet<QString> seen;
    const auto add = [&](MediaStore::Folder folder, const QString &name) {
        QString source = store.find(folder, name);
        if (source.isEmpty())
            source = MediaStore::filePath(sourceSet, folder, name); // not there: skipped later
        if (source.isEmpty() || seen.contains(source))
            return;
        seen.insert(source);
        files.append(
            {source, targetSet > 0 ? MediaStore::filePath(targetSet, folder, name) : QString(), folder});
    };
    for (int side : {0, 1}) {
        const bool a = side == 0;
        const QString image = a ? card.qnImage : card.ansImage;
        const QString audio = a ? card.qnaudio : card.ansaudio;
        const QString video = a ? card.qnvideo : card.ansvideo;
        if (deleteOrder) {
            add(MediaStore::Video, video);
            add(MediaStore::Audio, audio);
            add(MediaStore::Image, image);
        } else {
            add(MediaStore::Image, image);
            add(MediaStore::Audio, audio);
            add(MediaStore::Video, video);
        }
    }
    for (int side : deleteOrder ? QList<int>{1, 0} : QList<int>{0, 1})
        add(MediaStore::Text, MediaStore::textFileName(side, card.guid));
    for (const QString &clip :
         clips ? clips->value(card.guid) : MediaStore::markerClips(sourceSet, card.guid))
        add(MediaStore::Audio, clip);
    return files;
}

// The group path from a group (first) up to the top-level group (last). A group that no longer
// exists ends the path; a cycle of parents ends it too.
QStringList groupPathOf(qint64 groupId)
{
    QStringList path;
    qint64 id = groupId;
    QSet<qint64> seen;
    while (path.size() < MaxLevels) {
        seen.insert(id);
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT groupname, parentgroup FROM [group] WHERE id=?"), {id});
        if (!q.next())
            break;
        path << q.value(0).toString();
        const qint64 parent = q.value(1).toLongLong(); // NULL reads as 0
        if (parent <= 0 || seen.contains(parent))
            break;
        id = parent;
    }
    return path;
}

QString tagName(qint64 tagId)
{
    return Database::scalar(QStringLiteral("SELECT labelname FROM label WHERE id=?"), {tagId}).toString();
}

// The group path rebuilt by name in the target set; returns the id of the card's own group.
qint64 findOrMakeGroups(const QStringList &path, int targetSet)
{
    qint64 parent = 0;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QString &name = path.at(i);
        if (const qint64 found = FindGroupNamed(name, parent, targetSet)) {
            parent = found;
            continue;
        }
        parent = Database::insert(
            QStringLiteral("INSERT INTO [group](groupname,libraryid,sortnumber,parentgroup) "
                           "VALUES(?,?,10000,?)"),
            {name, targetSet, parent == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(parent)});
    }
    return parent;
}

// The target set's tag of that name (the oldest), made when it has none.
qint64 findOrMakeTag(const QString &name, int targetSet)
{
    const QVariant found = Database::scalar(
        QStringLiteral("SELECT id FROM label WHERE labelname=? AND libraryid=? ORDER BY id LIMIT 1"),
        {name, targetSet});
    return found.isValid()
               ? found.toLongLong()
               : Database::insert(QStringLiteral("INSERT INTO label(labelname,libraryid) VALUES(?,?)"),
                                  {name, targetSet});
}

QString stagingName(const QString &target)
{
    return target + QStringLiteral(".copying");
}

// The ids as one bound JSON array, so that any number of cards costs the same few statements.
QString jsonIds(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

const QString InJsonIds = QStringLiteral(" IN (SELECT value FROM json_each(?))");

// Removes the answers of the cards of a set among ids (a JSON array). Each answer removed costs
// the upkeep of the table's three indexes, several times the row itself; when most of the
// table's rows go, its indexes are dropped and built again over the rows that stay, in the same
// transaction.
void deleteAnswers(const QString &ids, int setId, bool mayRebuild)
{
    const QString cards =
        QStringLiteral(" WHERE flashcardid IN (SELECT id FROM flashcard WHERE +libraryid=? AND id") +
        InJsonIds + QLatin1Char(')');
    // Below this many rows the plain delete is fast enough to spare the two counts.
    constexpr qint64 RebuildFrom = 20000;
    if (mayRebuild) {
        const qint64 going =
            Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory") + cards, {setId, ids})
                .toLongLong();
        if (going == 0)
            return;
        if (going >= RebuildFrom &&
            going * 2 >
                Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory")).toLongLong()) {
            QStringList names;
            QStringList creates;
            QSqlQuery q = Database::query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE "
                                                         "type='index' AND tbl_name='flashcardhistory' "
                                                         "AND sql IS NOT NULL ORDER BY name"));
            while (q.next()) {
                names << q.value(0).toString();
                creates << q.value(1).toString();
            }
            q.finish();
            try {
                Database::transact([&] {
                    for (QString name : std::as_const(names))
                        Database::exec(QStringLiteral("DROP INDEX main.\"") +
                                       name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                       QLatin1Char('"'));
                    Database::exec(QStringLiteral("DELETE FROM flashcardhistory") + cards, {setId, ids});
                    for (const QString &create : std::as_const(creates))
                        Database::exec(create);
                });
                return;
            } catch (const DbError &) {
                // An index cannot be dropped while a statement reads: the plain road below.
            }
        }
    }
    Database::exec(QStringLiteral("DELETE FROM flashcardhistory") + cards, {setId, ids});
}

bool replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    return !error;
}

// The columns that name a card's files, as read by fileColumns().
const char *const FileColumnList =
    "id, libraryid, guid, qnImage, ansImage, qnaudio, ansaudio, qnvideo, ansvideo";

// A card as far as its files go, from a row that starts with FileColumnList.
FlashCardRecord fileColumns(const RowStatement &st)
{
    FlashCardRecord c;
    c.id = int(st.columnInteger(0));
    c.libraryid = int(st.columnInteger(1));
    c.guid = st.columnText(2);
    c.qnImage = st.columnText(3);
    c.ansImage = st.columnText(4);
    c.qnaudio = st.columnText(5);
    c.ansaudio = st.columnText(6);
    c.qnvideo = st.columnText(7);
    c.ansvideo = st.columnText(8);
    return c;
}

// The in-text clips of a set's audio folder by GUID, listed once for many cards: the names
// MediaStore::markerClips finds for one card.
QHash<QString, QStringList> setClips(int setId)
{
    QHash<QString, QStringList> clips;
    const QString audio = MediaStore::folderPath(setId, MediaStore::Audio);
    if (audio.isEmpty())
        return clips;
    static const QRegularExpression clip(QStringLiteral("^text(?:Qn|Ans)([A-Z]{16})_[0-9]+\\.mp3$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList names = QDir(audio).entryList({QStringLiteral("text*_*.mp3")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = clip.match(name);
        if (m.hasMatch())
            clips[m.captured(1).toUpper()] << name;
    }
    return clips;
}

// A card to copy: what it is found by, and its files once they are in place.
struct CopiedCard
{
    FlashCardRecord files; // the columns naming its files (fileColumns)
    int at = 0;            // its place among the ids asked for, from 1
    qint64 group = 0;      // the group of its first group link; 0 for none
    QList<qint64> tags;    // the ids of its tags, in order, at most MaxTags
    int newId = 0;
};

// The cards among ids that can go to the target set (each once, in the order given), with their
// first group link and their tags.
QList<CopiedCard> copySources(const QList<qint64> &ids, int targetSet)
{
    QList<qint64> order;
    QHash<qint64, CopiedCard> found;
    const QString json = jsonIds(ids);
    {
        RowStatement st(
            Database::handle(),
            (QStringLiteral("SELECT %1 FROM flashcard WHERE id").arg(QLatin1String(FileColumnList)) +
             InJsonIds)
                .toUtf8()
                .constData());
        st.text(1, json);
        while (st.step()) {
            CopiedCard c;
            c.files = fileColumns(st);
            if (c.files.libraryid != targetSet)
                found.insert(c.files.id, c);
        }
    }
    if (found.isEmpty())
        return {};
    {
        RowStatement st(Database::handle(),
                        (QStringLiteral("SELECT flashcardid, groupid FROM groupflashcard WHERE flashcardid") +
                         InJsonIds + QStringLiteral(" ORDER BY rowid"))
                            .toUtf8()
                            .constData());
        st.text(1, json);
        QSet<qint64> seen;
        while (st.step()) {
            const qint64 card = st.columnInteger(0);
            if (seen.contains(card))
                continue;
            seen.insert(card);
            if (found.contains(card))
                found[card].group = st.columnInteger(1);
        }
    }
    {
        // Tags of any set, each once, as the card carries them.
        RowStatement st(
            Database::handle(),
            (QStringLiteral("SELECT DISTINCT x.flashcardid, l.id FROM labelflashcard x JOIN label l "
                            "ON l.id=x.labelid WHERE x.flashcardid") +
             InJsonIds + QStringLiteral(" ORDER BY x.flashcardid, l.id"))
                .toUtf8()
                .constData());
        st.text(1, json);
        while (st.step()) {
            const auto it = found.find(st.columnInteger(0));
            if (it != found.end() && it->tags.size() < MaxTags)
                it->tags << st.columnInteger(1);
        }
    }
    QList<CopiedCard> cards;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto it = found.find(ids.at(i));
        if (it == found.end())
            continue;
        it->at = int(i + 1);
        cards << *it;
        found.erase(it);
    }
    return cards;
}

QString asideName(const QString &target)
{
    return target + QStringLiteral(".replaced");
}

// Copies a card's files beside their final names, then puts them in place, a file of the same
// name in the target set set aside. False, with nothing of the
// card's left behind, when a file cannot be copied or put in place. placedHere: the targets that
// earlier cards of the same copy put in place, with their sources; placedTargets and setAside
// gain what this card put in place and set aside.
bool placeCardFiles(const QList<CardFile> &files, QHash<QString, QString> &placedHere,
                    QList<std::pair<QString, QString>> &setAside, QStringList &placedTargets)
{
    QList<CardFile> staged;
    const auto dropStaged = [&] {
        for (const CardFile &f : staged)
            QFile::remove(stagingName(f.target));
    };
    for (const CardFile &f : files) {
        // Another card of this copy put the same file there already.
        if (const auto it = placedHere.constFind(f.target); it != placedHere.cend()) {
            if (*it == f.source)
                continue;
            dropStaged();
            return false;
        }
        // A side's text file passes the side's gate: one past the bound is not carried as it is,
        // but what the gate keeps of it.
        const std::optional<SideText::Admitted> admitted =
            f.folder == MediaStore::Text ? SideText::admitFile(f.source) : std::nullopt;
        if (admitted ? !MediaStore::writeTextFile(stagingName(f.target), admitted->rtf)
                     : !CopyMediaFile(f.source, stagingName(f.target))) {
            QFile::remove(stagingName(f.target));
            dropStaged();
            return false;
        }
        staged << f;
    }
    QList<CardFile> placed;
    QSet<QString> aside;
    const auto undo = [&] {
        for (const CardFile &f : std::as_const(placed)) {
            QFile::remove(f.target);
            if (aside.contains(f.target))
                replaceFile(asideName(f.target), f.target);
        }
        dropStaged();
    };
    for (const CardFile &f : std::as_const(staged)) {
        if (FileExists(f.target)) {
            if (!replaceFile(f.target, asideName(f.target))) {
                undo();
                return false;
            }
            aside.insert(f.target);
        }
        if (!replaceFile(stagingName(f.target), f.target)) {
            if (aside.contains(f.target))
                replaceFile(asideName(f.target), f.target);
            aside.remove(f.target);
            undo();
            return false;
        }
        placed << f;
    }
    for (const CardFile &f : std::as_const(placed)) {
        placedHere.insert(f.target, f.source);
        placedTargets << f.target;
        if (aside.contains(f.target))
            setAside.append({asideName(f.target), f.target});
    }
    return true;
}

// The copies' rows, in the order of the cards: group paths and tags found or made by name in the
// target set, numbers after the set's largest, ids as the table would give them one by one.
void writeCopies(QList<CopiedCard> &cards, int targetSet, int targetUser, bool move, int box)
{
    if (cards.isEmpty())
        return;
    QHash<qint64, qint64> groups; // source group -> target group (0: no path)
    QHash<qint64, qint64> tags;   // source tag -> target tag
    for (const CopiedCard &c : std::as_const(cards)) {
        if (c.group != 0 && !groups.contains(c.group)) {
            const QStringList path = groupPathOf(c.group);
            groups.insert(c.group, path.isEmpty() ? 0 : findOrMakeGroups(path, targetSet));
        }
        for (qint64 tag : c.tags) {
            if (!tags.contains(tag))
                tags.insert(tag, findOrMakeTag(tagName(tag), targetSet));
        }
    }
    const qint64 firstNumber =
        Database::scalar(
            QStringLiteral("SELECT coalesce(max(flashcardnumber),0)+1 FROM flashcard WHERE libraryid=?"),
            {targetSet})
            .toLongLong();
    const qint64 firstId =
        Database::scalar(
            QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE "
                           "name='flashcard'),0), coalesce((SELECT max(id) FROM flashcard),0))+1"))
            .toLongLong();
    Database::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS cardcopies(pos INTEGER PRIMARY KEY, "
                                  "source INTEGER, target INTEGER, number INTEGER, grp INTEGER)"));
    Database::exec(QStringLiteral("DELETE FROM temp.cardcopies"));
    {
        RowStatement st(Database::handle(),
                        "INSERT INTO temp.cardcopies(pos, source, target, number, grp) VALUES(?,?,?,?,?)");
        qint64 pos = 0;
        for (CopiedCard &c : cards) {
            c.newId = int(firstId + pos);
            st.integer(1, pos);
            st.integer(2, c.files.id);
            st.integer(3, c.newId);
            st.integer(4, firstNumber + pos);
            const qint64 group = groups.value(c.group);
            if (group != 0)
                st.integer(5, group);
            else
                st.null(5);
            st.run();
            ++pos;
        }
    }
    // As a card read into a record and written back: texts never Null, numbers 0 for Null.
    const auto text = [](const char *c) {
        return QStringLiteral("coalesce(CAST(f.%1 AS TEXT),'')").arg(QLatin1String(c));
    };
    const auto number = [](const char *c) {
        return QStringLiteral("coalesce(CAST(round(f.%1) AS INTEGER),0)").arg(QLatin1String(c));
    };
    QStringList columns{QStringLiteral("p.target"), QStringLiteral("?1"), QStringLiteral("?2"),
                        QStringLiteral("p.number")};
    for (const char *c : {"guid", "title", "qntext", "qnrtext", "qnImage", "qnaudio", "qnvideo"})
        columns << text(c);
    columns << number("qntype");
    for (const char *c : {"anstext", "ansrtext", "ansImage", "ansaudio", "ansvideo"})
        columns << text(c);
    for (const char *c : {"anstype", "mediapercenta", "mediapercentb", "flashmod"})
        columns << number(c);
    columns << text("testmod") << text("detail");
    // A copy given a box is dated 1 January 1990.
    columns << QStringLiteral("CASE WHEN ?3=-1 THEN %1 ELSE ?3 END").arg(number("boxnumber"))
            << QStringLiteral("CASE WHEN ?3=-1 THEN CAST(f.lastaskdate AS REAL) ELSE ?4 END")
            << QStringLiteral("CASE WHEN ?3=-1 THEN coalesce(CAST(f.nextaskdate AS REAL),0) ELSE ?4 END")
            << QStringLiteral("0") << QStringLiteral("NULL") << text("test") << number("flashtype");
    const int written = Database::exec(
        QStringLiteral(
            "INSERT INTO flashcard(id,userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,"
            "qnImage,qnaudio,qnvideo,qntype,anstext,ansrtext,ansImage,ansaudio,ansvideo,anstype,"
            "mediapercenta,mediapercentb,flashmod,testmod,detail,boxnumber,lastaskdate,nextaskdate,"
            "disabled,lastedit,test,flashtype) SELECT ") +
            columns.join(QLatin1Char(',')) +
            QStringLiteral(" FROM temp.cardcopies p JOIN main.flashcard f ON f.id=p.source ORDER BY p.pos"),
        {targetUser, targetSet, box, SerialDate::fromDate(QDate(1990, 1, 1))});
    if (written != cards.size())
        throw DbError("The copies of the cards could not all be written.");
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) SELECT grp, target FROM "
                                  "temp.cardcopies WHERE grp IS NOT NULL ORDER BY pos"));
    {
        RowStatement st(Database::handle(),
                        "INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)");
        for (const CopiedCard &c : std::as_const(cards)) {
            for (qint64 tag : c.tags) {
                st.integer(1, tags.value(tag));
                st.integer(2, c.newId);
                st.integer(3, targetSet);
                st.run();
            }
        }
    }
    if (move)
        Database::exec(
            QStringLiteral("DELETE FROM flashcard WHERE id IN (SELECT source FROM temp.cardcopies)"));
    Database::exec(QStringLiteral("DELETE FROM temp.cardcopies"));
}

} // namespace

int CopyFlashCard(int cardId, int targetSetId, int targetUserId, bool move, int box)
{
    return CopyFlashCard(cardId, targetSetId, targetUserId, move, box, nullptr);
}

int CopyFlashCard(int cardId, int targetSetId, int targetUserId, bool move, int box, CardFileLog *log)
{
    QList<int> newIds;
    CopyFlashCards({cardId}, targetSetId, targetUserId, move, box, log, {}, &newIds);
    return newIds.value(0);
}

int CopyFlashCards(const QList<qint64> &cardIds, int targetSetId, int targetUserId, bool move, int box,
                   CardFileLog *log, const std::function<void(int)> &progress, QList<int> *newIds)
{
    if (newIds)
        newIds->clear();
    Database::OpenDB();
    if (targetSetId < 1 || cardIds.isEmpty())
        return 0;
    // This copy's own file work, handed to the caller's log once its rows are written: a failure
    // takes back only what this copy did.
    CardFileLog mine;
    QList<CopiedCard> copies;
    try {
        Database::transact([&] {
            const QList<CopiedCard> cards = copySources(cardIds, targetSetId);
            QHash<int, QHash<QString, QStringList>> clips; // by source set
            QHash<int, StoreFiles> stores;
            QHash<QString, QString> placedHere;
            bool folders = false;
            for (const CopiedCard &c : cards) {
                const int sourceSet = c.files.libraryid;
                if (!clips.contains(sourceSet)) {
                    clips.insert(sourceSet, setClips(sourceSet));
                    stores.insert(sourceSet, StoreFiles(sourceSet));
                }
                QList<CardFile> files;
                for (const CardFile &f :
                     cardFiles(c.files, stores[sourceSet], targetSetId, false, &clips[sourceSet])) {
                    if (FileExists(f.source) && !f.target.isEmpty())
                        files << f;
                }
                if (!files.isEmpty() && !folders)
                    folders = MediaStore::makeSetFolders(targetSetId);
                if (files.isEmpty() ||
                    (folders && placeCardFiles(files, placedHere, mine.m_setAside, mine.m_placed))) {
                    copies << c;
                    if (move) {
                        for (const CardFile &f : std::as_const(files))
                            mine.m_toRemove.append({sourceSet, f.folder, f.source});
                    }
                }
                if (progress)
                    progress(c.at);
            }
            writeCopies(copies, targetSetId, targetUserId, move, box);
        });
    } catch (...) {
        mine.rolledBack();
        throw;
    }
    if (log) {
        log->m_placed << mine.m_placed;
        log->m_setAside << mine.m_setAside;
        log->m_toRemove << mine.m_toRemove;
    } else {
        // Only now that the copies are stored do the moved cards' files go.
        mine.committed();
    }
    if (newIds) {
        for (const CopiedCard &c : std::as_const(copies))
            *newIds << c.newId;
    }
    return int(copies.size());
}

bool DeleteFlashCard(int cardId, int setId)
{
    return DeleteFlashCard(cardId, setId, nullptr);
}

bool DeleteFlashCard(int cardId, int setId, CardFileLog *log)
{
    if (setId == 0)
        setId = appState().LibraryId();
    if (cardId == 0)
        return false;
    Database::OpenDB();
    QSqlQuery q = Database::query(QStringLiteral("SELECT ") + FlashCardRecord::columnList() +
                                      QStringLiteral(" FROM flashcard WHERE id=? AND libraryid=?"),
                                  {cardId, setId});
    if (!q.next())
        return false;
    const FlashCardRecord card = FlashCardRecord::fromQuery(q);
    q.finish();
    const QList<CardFile> files = cardFiles(card, StoreFiles(setId), 0, true);
    // Its links and history go with it, or the charts and the group counts would still see it.
    Database::transact([&] {
        for (const char *table : {"groupflashcard", "labelflashcard", "flashcardhistory"})
            Database::exec(QStringLiteral("DELETE FROM %1 WHERE flashcardid=?").arg(QLatin1String(table)),
                           {cardId});
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {cardId});
    });
    CardFileLog own;
    for (const CardFile &f : files)
        (log ? log : &own)->m_toRemove.append({setId, f.folder, f.source});
    own.committed();
    return true;
}

int DeleteFlashCards(const QList<qint64> &cardIds, int setId, CardFileLog *log)
{
    if (setId == 0)
        setId = appState().LibraryId();
    if (cardIds.isEmpty())
        return 0;
    Database::OpenDB();
    const QString ids = jsonIds(cardIds);
    const QString &inList = InJsonIds;

    // The set's in-text clips, listed once.
    const QHash<QString, QStringList> clips = setClips(setId);
    const StoreFiles store(setId);
    QList<CardFile> files;
    QList<qint64> found;
    {
        // Found by id; "+" keeps the set's index from turning this into a walk over the whole set.
        RowStatement q(Database::handle(),
                       (QStringLiteral("SELECT %1 FROM flashcard WHERE +libraryid=? AND id")
                            .arg(QLatin1String(FileColumnList)) +
                        inList)
                           .toUtf8()
                           .constData());
        q.integer(1, setId);
        q.text(2, ids);
        while (q.step()) {
            const FlashCardRecord card = fileColumns(q);
            found << card.id;
            files << cardFiles(card, store, 0, true, &clips);
        }
    }
    if (found.isEmpty())
        return 0;
    const QString foundIds = jsonIds(found);
    Database::transact([&] {
        deleteAnswers(foundIds, setId, false);
        for (const char *table : {"groupflashcard", "labelflashcard"})
            Database::exec(QStringLiteral("DELETE FROM %1 WHERE flashcardid").arg(QLatin1String(table)) +
                               inList,
                           {foundIds});
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id") + inList, {foundIds});
    });
    CardFileLog own;
    for (const CardFile &f : std::as_const(files))
        (log ? log : &own)->m_toRemove.append({setId, f.folder, f.source});
    own.committed();
    return int(found.size());
}

void CardFileLog::committed()
{
    for (const auto &[aside, target] : std::as_const(m_setAside))
        QFile::remove(aside);
    // Checked only now that the rows are stored: a row written in the same transaction (a copy
    // moved into the set of a card of its GUID) keeps the file it names.
    for (const Departing &file : std::as_const(m_toRemove))
        MediaStore::removeUnnamed(file.setId, MediaStore::Folder(file.folder), file.path);
    *this = CardFileLog();
}

void CardFileLog::rolledBack()
{
    for (const QString &file : std::as_const(m_placed))
        QFile::remove(file);
    for (const auto &[aside, target] : std::as_const(m_setAside))
        replaceFile(aside, target);
    *this = CardFileLog();
}

qint64 FindGroupNamed(const QString &name, qint64 parent, int setId)
{
    const QVariant found =
        parent == 0
            ? Database::scalar(QStringLiteral("SELECT id FROM [group] WHERE libraryid=? AND "
                                              "(parentgroup IS NULL OR parentgroup=0) AND groupname=? "
                                              "ORDER BY id LIMIT 1"),
                               {setId, name})
            : Database::scalar(QStringLiteral("SELECT id FROM [group] WHERE libraryid=? AND "
                                              "parentgroup=? AND groupname=? ORDER BY id LIMIT 1"),
                               {setId, parent, name});
    return found.isValid() ? found.toLongLong() : 0;
}

void DeleteFlashCardAnswers(const QList<qint64> &cardIds, int setId)
{
    if (setId == 0)
        setId = appState().LibraryId();
    if (cardIds.isEmpty())
        return;
    Database::OpenDB();
    Database::transact([&] { deleteAnswers(jsonIds(cardIds), setId, true); });
}
