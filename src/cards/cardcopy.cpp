#include "cardcopy.h"

#include "flashcardrecord.h"
#include "mediastore.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "platform/pathutils.h"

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
};

// Every file of a card in a set's folders, side A then side B (picture, audio, video for a copy;
// video, audio, picture for a delete), then the text files and the in-text clips. Names that are
// not bare are left out, and so is a file that appears twice.
// clips: the in-text clips of the set's audio folder by GUID, when the caller listed the folder
// once for many cards; otherwise the folder is looked at for this card.
QList<CardFile> cardFiles(const FlashCardRecord &card, int sourceSet, int targetSet, bool deleteOrder,
                          const QHash<QString, QStringList> *clips = nullptr)
{
    QList<CardFile> files;
    QSet<QString> seen;
    const auto add = [&](MediaStore::Folder folder, const QString &name) {
        const QString source = MediaStore::filePath(sourceSet, folder, name);
        if (source.isEmpty() || seen.contains(source))
            return;
        seen.insert(source);
        files.append({source, targetSet > 0 ? MediaStore::filePath(targetSet, folder, name) : QString()});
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

// The card's group path from its own group (first) up to the top-level group (last). A group that
// no longer exists ends the path; a cycle of parents ends it too.
QStringList groupPath(int cardId)
{
    QStringList path;
    QVariant group = Database::scalar(QStringLiteral("SELECT groupid FROM groupflashcard WHERE flashcardid=? "
                                                     "ORDER BY rowid LIMIT 1"),
                                      {cardId});
    QSet<qint64> seen;
    while (group.isValid() && path.size() < MaxLevels) {
        const qint64 id = group.toLongLong();
        seen.insert(id);
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT groupname, parentgroup FROM [group] WHERE id=?"), {id});
        if (!q.next())
            break;
        path << q.value(0).toString();
        const qint64 parent = q.value(1).toLongLong(); // NULL reads as 0
        if (parent <= 0 || seen.contains(parent))
            break;
        group = parent;
    }
    return path;
}

QStringList tagNames(int cardId)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT labelname FROM label WHERE id IN "
                                                 "(SELECT labelid FROM labelflashcard WHERE flashcardid=?) "
                                                 "ORDER BY id LIMIT ?"),
                                  {cardId, MaxTags});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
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

void linkTags(const QStringList &names, int cardId, int targetSet)
{
    for (const QString &name : names) {
        const QVariant found =
            Database::scalar(QStringLiteral("SELECT id FROM label WHERE labelname=? AND libraryid=? "
                                            "ORDER BY id LIMIT 1"),
                             {name, targetSet});
        const qint64 tag =
            found.isValid()
                ? found.toLongLong()
                : Database::insert(QStringLiteral("INSERT INTO label(labelname,libraryid) VALUES(?,?)"),
                                   {name, targetSet});
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
            {tag, cardId, targetSet});
    }
}

QString stagingName(const QString &target)
{
    return target + QStringLiteral(".copying");
}

// A staged file that could not be put in place: the copy is given up like a failed file copy.
struct PlacingFailed
{
};

bool replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    return !error;
}
} // namespace

int CopyFlashCard(int cardId, int targetSetId, int targetUserId, bool move, int box)
{
    return CopyFlashCard(cardId, targetSetId, targetUserId, move, box, nullptr);
}

int CopyFlashCard(int cardId, int targetSetId, int targetUserId, bool move, int box, CardFileLog *log)
{
    Database::OpenDB();
    if (targetSetId < 1)
        return 0;
    const std::optional<FlashCardRecord> card = FlashCardRecord::load(cardId);
    if (!card || card->libraryid == targetSetId)
        return 0;
    // The files come from the card's own set, which is the current set for every caller.
    const int sourceSet = card->libraryid;
    const QStringList path = groupPath(cardId);
    const QStringList tags = tagNames(cardId);

    // 1. Every file that exists is copied beside its final name; nothing is in place yet.
    QList<CardFile> files;
    for (const CardFile &f : cardFiles(*card, sourceSet, targetSetId, false)) {
        if (FileExists(f.source) && !f.target.isEmpty())
            files << f;
    }
    if (!files.isEmpty() && !MediaStore::makeSetFolders(targetSetId))
        return 0;
    QList<CardFile> staged;
    const auto dropStaged = [&] {
        for (const CardFile &f : staged)
            QFile::remove(stagingName(f.target));
    };
    for (const CardFile &f : files) {
        if (!CopyMediaFile(f.source, stagingName(f.target))) {
            QFile::remove(stagingName(f.target));
            dropStaged();
            return 0;
        }
        staged << f;
    }

    // 2. The rows, and the staged files put in place, in one transaction. A file of the same name
    // in the target set (a card with the same identity) is set aside until the copy is stored.
    QList<CardFile> placed;
    QSet<QString> setAside;
    const auto asideName = [](const QString &target) { return target + QStringLiteral(".replaced"); };
    const auto undoPlacing = [&] {
        for (const CardFile &f : placed) {
            QFile::remove(f.target);
            if (setAside.contains(f.target))
                replaceFile(asideName(f.target), f.target);
        }
        dropStaged();
    };
    int newId = 0;
    try {
        Database::transact([&] {
            FlashCardRecord copy = *card;
            copy.id = 0;
            copy.userid = targetUserId;
            copy.libraryid = targetSetId;
            copy.flashcardnumber = 0; // the target set's largest number plus 1
            if (box != -1) {
                copy.boxnumber = box;
                const double day = SerialDate::fromDate(QDate(1990, 1, 1));
                copy.lastaskdate = day;
                copy.nextaskdate = day;
            }
            copy.disabled = false;
            copy.lastedit.reset();
            newId = copy.insertRow();
            if (!path.isEmpty())
                Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                               {findOrMakeGroups(path, targetSetId), newId});
            linkTags(tags, newId, targetSetId);
            if (move)
                Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {cardId});
            for (const CardFile &f : staged) {
                if (FileExists(f.target)) {
                    if (!replaceFile(f.target, asideName(f.target)))
                        throw PlacingFailed();
                    setAside.insert(f.target);
                }
                if (!replaceFile(stagingName(f.target), f.target)) {
                    if (setAside.contains(f.target))
                        replaceFile(asideName(f.target), f.target);
                    setAside.remove(f.target);
                    throw PlacingFailed();
                }
                placed << f;
            }
        });
    } catch (const PlacingFailed &) {
        undoPlacing();
        return 0;
    } catch (...) {
        undoPlacing();
        throw;
    }
    if (log) {
        for (const CardFile &f : std::as_const(placed))
            log->m_placed << f.target;
        for (const QString &target : std::as_const(setAside))
            log->m_setAside.append({asideName(target), target});
        if (move) {
            for (const CardFile &f : files)
                log->m_toRemove << f.source;
        }
        return newId;
    }
    for (const QString &target : std::as_const(setAside))
        QFile::remove(asideName(target));

    // 3. Only now that the copy is stored does a moved card's files go.
    if (move) {
        for (const CardFile &f : files)
            QFile::remove(f.source);
    }
    return newId;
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
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard WHERE id=? AND libraryid=?"),
                                  {cardId, setId});
    if (!q.next())
        return false;
    const FlashCardRecord card = FlashCardRecord::fromQuery(q);
    q.finish();
    const QList<CardFile> files = cardFiles(card, setId, 0, true);
    // Its links and history go with it, or the charts and the group counts would still see it.
    Database::transact([&] {
        for (const char *table : {"groupflashcard", "labelflashcard", "flashcardhistory"})
            Database::exec(QStringLiteral("DELETE FROM %1 WHERE flashcardid=?").arg(QLatin1String(table)),
                           {cardId});
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {cardId});
    });
    for (const CardFile &f : files) {
        if (log)
            log->m_toRemove << f.source;
        else
            QFile::remove(f.source);
    }
    return true;
}

int DeleteFlashCards(const QList<qint64> &cardIds, int setId, CardFileLog *log)
{
    if (setId == 0)
        setId = appState().LibraryId();
    if (cardIds.isEmpty())
        return 0;
    Database::OpenDB();
    // The ids go in as one bound JSON array, so any number of cards costs the same few statements.
    QStringList parts;
    parts.reserve(cardIds.size());
    for (qint64 id : cardIds)
        parts << QString::number(id);
    const QString ids = QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    const QString inList = QStringLiteral(" IN (SELECT value FROM json_each(?))");

    // The set's in-text clips, listed once.
    QHash<QString, QStringList> clips;
    const QString audio = MediaStore::folderPath(setId, MediaStore::Audio);
    if (!audio.isEmpty()) {
        // The names MediaStore::markerClips finds for one card.
        static const QRegularExpression clip(QStringLiteral("^text(?:Qn|Ans)([A-Z]{16})_[0-9]+\\.mp3$"));
        const QStringList names =
            QDir(audio).entryList({QStringLiteral("text*_*.mp3")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            const QRegularExpressionMatch m = clip.match(name);
            if (m.hasMatch())
                clips[m.captured(1)] << name;
        }
    }
    QList<CardFile> files;
    QList<qint64> found;
    {
        // Found by id; "+" keeps the set's index from turning this into a walk over the whole set.
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT * FROM flashcard WHERE +libraryid=? AND id") + inList, {setId, ids});
        while (q.next()) {
            const FlashCardRecord card = FlashCardRecord::fromQuery(q);
            found << card.id;
            files << cardFiles(card, setId, 0, true, &clips);
        }
    }
    if (found.isEmpty())
        return 0;
    parts.clear();
    for (qint64 id : std::as_const(found))
        parts << QString::number(id);
    const QString foundIds = QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    Database::transact([&] {
        for (const char *table : {"groupflashcard", "labelflashcard", "flashcardhistory"})
            Database::exec(QStringLiteral("DELETE FROM %1 WHERE flashcardid").arg(QLatin1String(table)) +
                               inList,
                           {foundIds});
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id") + inList, {foundIds});
    });
    for (const CardFile &f : std::as_const(files)) {
        if (log)
            log->m_toRemove << f.source;
        else
            QFile::remove(f.source);
    }
    return int(found.size());
}

void CardFileLog::committed()
{
    for (const auto &[aside, target] : std::as_const(m_setAside))
        QFile::remove(aside);
    for (const QString &file : std::as_const(m_toRemove))
        QFile::remove(file);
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
