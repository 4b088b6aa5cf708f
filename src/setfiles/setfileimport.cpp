#include "setfileimport.h"

#include "importtarget.h"
#include "mediacopy.h"
#include "mediafolder.h"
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
#include "core/settingsstore.h"
#include "platform/pathutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QSqlQuery>

#include <cmath>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
// Appends value in UTF-8 to buffer; returns the length it took.
qint64 appendUtf8(QStringEncoder &encoder, std::string &buffer, const QString &value)
{
    const size_t at = buffer.size();
    buffer.resize(at + size_t(value.size()) * 3);
    const qint64 length = encoder.appendToBuffer(buffer.data() + at, value) - (buffer.data() + at);
    buffer.resize(at + size_t(length));
    return length;
}

// One statement prepared once and run for every row of a section. A text bound must live until
// run().
class RowStatement
{
public:
    RowStatement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            throw DbError(std::string(sqlite3_errmsg(db)) + " [" + sql + "]");
    }
    ~RowStatement() { sqlite3_finalize(m_statement); }
    RowStatement(const RowStatement &) = delete;
    RowStatement &operator=(const RowStatement &) = delete;

    void integer(int column, qint64 value) { check(sqlite3_bind_int64(m_statement, column, value)); }
    void real(int column, double value) { check(sqlite3_bind_double(m_statement, column, value)); }
    void real(int column, const std::optional<double> &value)
    {
        check(value ? sqlite3_bind_double(m_statement, column, *value)
                    : sqlite3_bind_null(m_statement, column));
    }
    // Texts are never Null in the card and name columns: a null string is stored as ''. A text
    // goes in UTF-8, the database's own encoding, so SQLite keeps it without a conversion (and a
    // copy) of its own.
    void text(int column, const QString &value)
    {
        if (!value.isValidUtf16()) {
            // A lone surrogate (a title cut in a pair) goes as SQLite converts it itself.
            check(sqlite3_bind_text16(m_statement, column, value.constData(),
                                      int(value.size() * sizeof(QChar)), SQLITE_STATIC));
            return;
        }
        if (size_t(column) >= m_texts.size())
            m_texts.resize(size_t(column) + 1);
        std::string &buffer = m_texts[size_t(column)];
        buffer.clear();
        const qint64 length = appendUtf8(m_encoder, buffer, value);
        check(sqlite3_bind_text(m_statement, column, buffer.data(), int(length), SQLITE_STATIC));
    }

    // Runs the statement with the values bound; returns the new row's id.
    qint64 run()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_reset(m_statement);
            throw DbError(message);
        }
        sqlite3_reset(m_statement);
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw DbError(sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<std::string> m_texts; // the bound texts in UTF-8, by column
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// Rows of one table inserted many to a statement: SQLite's cost of running a statement is
// larger than its cost of a row. Values are kept until their statement runs; texts are kept in
// UTF-8, the database's own encoding, so SQLite stores them without a conversion of its own. A
// statement's text depends only on how many rows it holds (at most 999 values, the smallest
// limit SQLite has had).
class BatchInsert
{
public:
    // head: "INSERT INTO table(a,b) VALUES"
    BatchInsert(sqlite3 *db, const char *head, int columns)
        : m_db(db), m_head(head), m_columns(columns), m_rowsPerStatement(qMax(1, 999 / columns))
    {
        m_values.reserve(size_t(m_columns) * size_t(m_rowsPerStatement));
    }
    ~BatchInsert()
    {
        for (const auto &[rows, statement] : m_statements)
            sqlite3_finalize(statement);
    }
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    // The values of a row, in the order of the columns.
    BatchInsert &integer(qint64 value)
    {
        m_values.push_back({Value::Integer, value, 0, 0, 0});
        return *this;
    }
    BatchInsert &real(double value)
    {
        m_values.push_back({Value::Real, 0, value, 0, 0});
        return *this;
    }
    BatchInsert &real(const std::optional<double> &value)
    {
        m_values.push_back(value ? Value{Value::Real, 0, *value, 0, 0} : Value{Value::Null, 0, 0, 0, 0});
        return *this;
    }
    // Texts are never Null in the card and name columns: a null string is stored as ''.
    BatchInsert &text(const QString &value)
    {
        if (!value.isValidUtf16()) {
            // A lone surrogate (a title cut in a pair) goes as SQLite converts it itself.
            const qint64 at = qint64(m_utf16.size());
            m_utf16.append(reinterpret_cast<const char16_t *>(value.constData()), size_t(value.size()));
            m_values.push_back({Value::Utf16, 0, 0, at, qint64(value.size())});
            return *this;
        }
        const qint64 at = qint64(m_utf8.size());
        const qint64 length = appendUtf8(m_encoder, m_utf8, value);
        m_values.push_back({Value::Utf8, 0, 0, at, length});
        return *this;
    }
    // Closes a row; a full statement runs.
    void endRow()
    {
        Q_ASSERT(m_values.size() % size_t(m_columns) == 0);
        if (++m_rows == m_rowsPerStatement)
            run();
    }
    // Stores the rows still gathered.
    void finish()
    {
        if (m_rows > 0)
            run();
    }

private:
    struct Value
    {
        enum Kind { Integer, Real, Null, Utf8, Utf16 } kind;
        qint64 integer;
        double real;
        qint64 start; // a text's place in its buffer
        qint64 length;
    };

    sqlite3_stmt *statement(int rows)
    {
        sqlite3_stmt *&s = m_statements[rows];
        if (!s) {
            std::string sql = m_head;
            std::string row = "(";
            for (int c = 0; c < m_columns; ++c)
                row += c == 0 ? "?" : ",?";
            row += ')';
            for (int r = 0; r < rows; ++r)
                sql += (r == 0 ? "" : ",") + row;
            if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
                SQLITE_OK) {
                s = nullptr;
                throw DbError(std::string(sqlite3_errmsg(m_db)) + " [" + m_head + "]");
            }
        }
        return s;
    }

    void run()
    {
        sqlite3_stmt *s = statement(m_rows);
        int column = 0;
        for (const Value &v : m_values) {
            ++column;
            int rc = SQLITE_OK;
            switch (v.kind) {
            case Value::Integer:
                rc = sqlite3_bind_int64(s, column, v.integer);
                break;
            case Value::Real:
                rc = sqlite3_bind_double(s, column, v.real);
                break;
            case Value::Null:
                rc = sqlite3_bind_null(s, column);
                break;
            case Value::Utf8:
                rc = sqlite3_bind_text(s, column, m_utf8.data() + v.start, int(v.length), SQLITE_STATIC);
                break;
            case Value::Utf16:
                rc = sqlite3_bind_text16(s, column, m_utf16.data() + v.start, int(v.length * 2),
                                         SQLITE_STATIC);
                break;
            }
            if (rc != SQLITE_OK)
                throw DbError(sqlite3_errmsg(m_db));
        }
        const int rc = sqlite3_step(s);
        const std::string message = rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        m_values.clear();
        m_utf8.clear();
        m_utf16.clear();
        m_rows = 0;
        if (rc != SQLITE_DONE)
            throw DbError(message);
    }

    sqlite3 *m_db;
    std::string m_head;
    int m_columns;
    int m_rowsPerStatement;
    int m_rows = 0;
    std::vector<Value> m_values;
    std::string m_utf8;
    std::u16string m_utf16;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::map<int, sqlite3_stmt *> m_statements;
};

// Texts are never Null in the card and name columns.
QVariant text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

void paintProgress(FrmProgress *progress, qint64 done, qint64 total)
{
    if (!progress)
        return;
    const int value = total <= 0 ? 100 : int(std::lrint(double(done) * 100.0 / double(total)));
    if (progress->PValue() == value)
        return;
    progress->setPValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

// The set's filters name groups and tags by the exporter's ids: they follow the id maps, and one
// whose group or tag did not come along is cleared rather than left pointing at another set's.
void translateFilters(int setId, const QHash<qint64, qint64> &groups, const QHash<qint64, qint64> &tags)
{
    const LibraryFilter stored = GetLibraryFilter(setId);
    QStringList mapped;
    for (const qint64 old : Database::parseIdList(stored.labels)) {
        if (tags.contains(old))
            mapped << QString::number(tags.value(old));
    }
    const std::pair<const char *, QString> changes[] = {
        {"ActiveGroup", QString::number(groups.value(stored.group, 0))},
        {"Activelabel", QStringLiteral("") + mapped.join(QLatin1Char(','))},
    };
    // Only rows the file brought are changed; a set without them keeps having none.
    for (const auto &[name, value] : changes)
        Database::exec(
            QStringLiteral(
                "UPDATE librarysettings SET parametervalue=? WHERE libraryid=? AND parametername=?"),
            {value, setId, QString::fromLatin1(name)});
}

// Carries a card's files from the media folder into the store, renaming those named by its
// guid when the card got a new one. Names without a file in the folder stay as they are (the
// card names media that did not come along), except that a renamed card's names follow its guid.
void copyCardMedia(FlashCardRecord &card, const QString &oldGuid, const MediaFolder &media, MediaCopy &copy)
{
    const bool renamed = card.guid != oldGuid && IsGuid(oldGuid);
    const auto rename = [&](const QString &name) {
        if (!renamed)
            return name;
        QString n = name;
        n.replace(oldGuid, card.guid, Qt::CaseInsensitive);
        return IsBareFileName(n) ? n : name;
    };
    const std::pair<QString *, MediaStore::Folder> columns[] = {
        {&card.qnImage, MediaStore::Image},  {&card.qnaudio, MediaStore::Audio},
        {&card.qnvideo, MediaStore::Video},  {&card.ansImage, MediaStore::Image},
        {&card.ansaudio, MediaStore::Audio}, {&card.ansvideo, MediaStore::Video}};
    for (const auto &[name, folder] : columns) {
        if (name->isEmpty())
            continue;
        const QString source = media.find(folder, *name);
        const QString target = rename(*name);
        *name = source.isEmpty() ? target : copy.copy(source, folder, target);
    }
    if (!media.exists())
        return;
    for (int side : {0, 1}) {
        const QString &rtf = side == 0 ? card.qnrtext : card.ansrtext;
        if (rtf != QLatin1String(MediaStore::FileMarker))
            continue;
        const QString source =
            media.find(MediaStore::Text, MediaStore::sidePrefix(side) + oldGuid + QStringLiteral(".dat"));
        if (!source.isEmpty())
            copy.copyExact(source, MediaStore::Text, MediaStore::textFileName(side, card.guid));
    }
    if (!oldGuid.isEmpty()) {
        for (const MediaFolder::Clip &clip : media.clips(oldGuid))
            copy.copyExact(clip.path, MediaStore::Audio,
                           MediaStore::markerClipName(clip.qnAns, card.guid, clip.number));
    }
}
} // namespace

int SetFileImport::store(const SetFileV2 &f, ImportTarget &target, const QString &mediaFolder,
                         FrmProgress *progress)
{
    const MediaFolder media(mediaFolder);
    std::unique_ptr<MediaCopy> copy;
    QStringList madeFolders; // media folders made here, removed again when the import fails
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
            for (const QString &folder :
                 {appState().DataFolder + QStringLiteral("data/"), MediaStore::setFolder(setId),
                  MediaStore::folderPath(setId, MediaStore::Image),
                  MediaStore::folderPath(setId, MediaStore::Audio),
                  MediaStore::folderPath(setId, MediaStore::Video),
                  MediaStore::folderPath(setId, MediaStore::Text)}) {
                if (!QFileInfo::exists(folder))
                    madeFolders.prepend(folder);
            }
            // A folder that cannot be made makes the copies into it fail, which undoes the import.
            MediaStore::makeSetFolders(setId);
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
                copyCardMedia(card, c.guid, media, *copy);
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
                paintProgress(progress, added, f.cards.size());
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
                translateFilters(setId, groupIds, tagIds);
            copy->commit();
        });
    } catch (...) {
        if (copy)
            copy->undo();
        // Only emptied folders go: a folder the import did not make is never removed.
        for (const QString &folder : std::as_const(madeFolders))
            QDir().rmdir(folder);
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
    default:
        return GetLangText(QStringLiteral("setfileimportfailed"));
    }
}

void SetFileImport::ReadSetFileV2(const QString &path)
{
    if (Database::OpenDB() != 0)
        return;
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ShowMsgBox(refusalText(SetFileError::Damaged, QString()), 0, QString());
            return;
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            ShowMsgBox(refusalText(SetFileError::Damaged, QString()), 0, QString());
            return;
        }
    }
    const QString header = QString::fromLatin1(bytes.left(SetFileV2::HeaderSize));
    SetFileV2 content;
    try {
        content = SetFileV2::parse(bytes);
    } catch (const SetFileError &e) {
        ShowMsgBox(refusalText(e.kind(), header), 0, QString());
        return;
    }
    bytes.clear();

    ImportTarget::Inputs inputs;
    inputs.linkName = content.set.name;
    // The name the set had where it was exported; the file's name only when the file names none.
    inputs.setName =
        content.set.name.isEmpty() ? GetFileNamePart(path, false, false, false) : content.set.name;
    inputs.creator = GetCreatorName(content.set.detail);
    inputs.delays = content.set.delays;
    ImportTarget target = ImportTarget::ask(inputs, FrmMain::instance());
    if (target.stop)
        return;

    int kind = -1;
    {
        auto progress = std::make_unique<FrmProgress>();
        progress->Label1->setText(GetLangText(QStringLiteral("%123%")));
        progress->show();
        progress->setPValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            store(content, target, MediaFolder::besideFile(path, QStringLiteral("_files")), progress.get());
        } catch (const SetFileError &e) {
            kind = e.kind();
        } catch (const std::exception &) {
            kind = SetFileError::Store;
        }
    }
    if (kind >= 0)
        ShowMsgBox(refusalText(kind, header), 0, QString());
}
