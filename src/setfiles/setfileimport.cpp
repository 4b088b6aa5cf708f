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
#include "platform/pathutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <map>
#include <memory>

namespace {
// One statement prepared once and run for every row of a section.
class Statement
{
public:
    explicit Statement(const QString &sql) : m_query(Database::connection())
    {
        if (!m_query.prepare(sql))
            throw DbError(
                (m_query.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']')).toStdString());
    }

    qint64 run(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant &v : values)
            m_query.bindValue(i++, v);
        return exec();
    }

    qint64 run(const QVariantList &values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            m_query.bindValue(int(i), values.at(i));
        return exec();
    }

private:
    qint64 exec()
    {
        if (!m_query.exec())
            throw DbError(m_query.lastError().text().toStdString());
        return m_query.lastInsertId().toLongLong();
    }

    QSqlQuery m_query;
};

// Rows of one table inserted many to a statement: the driver's cost for each statement is larger
// than SQLite's for each row. Values are bound; a statement's text depends only on how many rows
// it holds (at most 999 values, the smallest limit SQLite has had).
class BatchInsert
{
public:
    // head: "INSERT INTO table(a,b) VALUES"
    BatchInsert(const QString &head, int columns)
        : m_head(head), m_columns(columns), m_rowsPerStatement(qMax(1, 999 / columns))
    {
        m_values.reserve(m_columns * m_rowsPerStatement);
    }

    void add(std::initializer_list<QVariant> row)
    {
        Q_ASSERT(int(row.size()) == m_columns);
        for (const QVariant &v : row)
            m_values.append(v);
        if (m_values.size() == qsizetype(m_columns) * m_rowsPerStatement)
            run();
    }

    // Stores the rows still gathered.
    void finish()
    {
        if (!m_values.isEmpty())
            run();
    }

private:
    void run()
    {
        const int rows = int(m_values.size() / m_columns);
        std::unique_ptr<Statement> &statement = m_statements[rows];
        if (!statement) {
            QStringList marks(m_columns, QStringLiteral("?"));
            const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            statement = std::make_unique<Statement>(m_head + QStringList(rows, row).join(QLatin1Char(',')));
        }
        statement->run(m_values);
        m_values.clear();
    }

    QString m_head;
    int m_columns;
    int m_rowsPerStatement;
    QVariantList m_values;
    std::map<int, std::unique_ptr<Statement>> m_statements;
};

// Texts are never Null in the card and name columns.
QVariant text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant optionalReal(const std::optional<double> &d)
{
    return d ? QVariant(*d) : QVariant(QMetaType::fromType<double>());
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
    QList<std::pair<QString, QString>> changes;
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT parametername, parametervalue FROM librarysettings WHERE libraryid=? "
                           "AND parametername IN ('ActiveGroup','Activelabel')"),
            {setId});
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString value = q.value(1).toString();
            if (name.compare(QLatin1String("ActiveGroup"), Qt::CaseInsensitive) == 0) {
                changes.append({name, QString::number(groups.value(value.trimmed().toLongLong(), 0))});
            } else {
                QStringList mapped;
                for (const qint64 old : Database::parseIdList(value)) {
                    if (tags.contains(old))
                        mapped << QString::number(tags.value(old));
                }
                changes.append({name, QStringLiteral("") + mapped.join(QLatin1Char(','))});
            }
        }
    }
    for (const auto &[name, value] : changes)
        Database::exec(
            QStringLiteral(
                "UPDATE librarysettings SET parametervalue=? WHERE libraryid=? AND parametername=?"),
            {value, setId, name});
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
            if (target.newSet)
                target.TargetSetId = createSet(f.set, target);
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

            // The new cards' ids are given here, so many cards go in one statement; the
            // sequence moves past them as it would for ids the database gave.
            qint64 nextId =
                Database::scalar(
                    QStringLiteral(
                        "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name='flashcard'),0),"
                        "coalesce((SELECT max(id) FROM flashcard),0))+1"))
                    .toLongLong();
            BatchInsert insertCard(
                QStringLiteral(
                    "INSERT INTO "
                    "flashcard(id,userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,qnImage,"
                    "qnaudio,qnvideo,qntype,anstext,ansrtext,ansImage,ansaudio,ansvideo,anstype,"
                    "mediapercenta,"
                    "mediapercentb,flashmod,testmod,detail,boxnumber,lastaskdate,nextaskdate,test,flashtype) "
                    "VALUES"),
                28);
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
            for (const FlashCardRecord &c : f.cards) {
                FlashCardRecord card = c;
                if (!IsGuid(card.guid) || !available(card.guid)) {
                    do
                        card.guid = NewGuid();
                    while (!available(card.guid));
                }
                guids.insert(card.guid);
                copyCardMedia(card, c.guid, media, *copy);
                card.title = card.title.left(FlashCardRecord::MaxTitle);
                const qint64 id = nextId++;
                insertCard.add({id,
                                userId,
                                setId,
                                base + card.flashcardnumber,
                                card.guid,
                                text(card.title),
                                text(card.qntext),
                                text(card.qnrtext),
                                text(card.qnImage),
                                text(card.qnaudio),
                                text(card.qnvideo),
                                card.qntype,
                                text(card.anstext),
                                text(card.ansrtext),
                                text(card.ansImage),
                                text(card.ansaudio),
                                text(card.ansvideo),
                                card.anstype,
                                card.mediapercenta,
                                card.mediapercentb,
                                card.flashmod,
                                text(card.testmod),
                                text(card.detail),
                                card.boxnumber,
                                lastAsked,
                                card.nextaskdate,
                                text(card.test),
                                card.flashtype});
                if (!cardIds.contains(c.id))
                    cardIds.insert(c.id, id);
                if (!guidChanges.contains(c.guid))
                    guidChanges.insert(c.guid, card.guid);
                newIds << id;
                ++added;
                paintProgress(progress, added, f.cards.size());
            }
            insertCard.finish();
            target.linkCards(newIds);

            if (!f.parents.isEmpty()) {
                Statement insertParent(
                    QStringLiteral("INSERT INTO parentflashcard(flashcardguid,parentflashcardguid,libraryid) "
                                   "VALUES(?,?,?)"));
                for (const SetFileV2::ParentLink &p : f.parents)
                    insertParent.run({text(guidChanges.value(p.guid, p.guid)),
                                      text(guidChanges.value(p.parentGuid, p.parentGuid)), setId});
            }

            QHash<qint64, qint64> groupIds, tagIds;
            if (f.version == SetFileV2::V207) {
                // Groups first, then their parents: a group may come before its parent.
                Statement insertGroup(QStringLiteral(
                    "INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,NULL,?)"));
                QList<qint64> newGroups;
                for (const SetFileV2::Group &g : f.groups) {
                    const qint64 id = insertGroup.run({setId, text(g.name), g.sortNumber.value_or(20000)});
                    newGroups << id;
                    if (!groupIds.contains(g.id))
                        groupIds.insert(g.id, id);
                }
                Statement setParent(QStringLiteral("UPDATE [group] SET parentgroup=? WHERE id=?"));
                for (qsizetype i = 0; i < f.groups.size(); ++i) {
                    const qint64 parent = f.groups.at(i).parent;
                    if (parent > 0 && groupIds.contains(parent))
                        setParent.run({groupIds.value(parent), newGroups.at(i)});
                }
                // Links whose group, tag or card did not come along are left out.
                BatchInsert insertGroupLink(
                    QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES"), 2);
                for (const SetFileV2::Link &l : f.groupLinks) {
                    const auto group = groupIds.constFind(l.owner);
                    const auto card = cardIds.constFind(l.card);
                    if (group != groupIds.cend() && card != cardIds.cend())
                        insertGroupLink.add({group.value(), card.value()});
                }
                insertGroupLink.finish();
                Statement insertTag(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"));
                for (const SetFileV2::Tag &t : f.tags) {
                    const qint64 id = insertTag.run({setId, text(t.name)});
                    if (!tagIds.contains(t.id))
                        tagIds.insert(t.id, id);
                }
                BatchInsert insertTagLink(
                    QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES"), 3);
                for (const SetFileV2::Link &l : f.tagLinks) {
                    const auto tag = tagIds.constFind(l.owner);
                    const auto card = cardIds.constFind(l.card);
                    if (tag != tagIds.cend() && card != cardIds.cend())
                        insertTagLink.add({tag.value(), card.value(), setId});
                }
                insertTagLink.finish();
                BatchInsert insertAnswer(
                    QStringLiteral(
                        "INSERT INTO "
                        "flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid,guid,userid) "
                        "VALUES"),
                    7);
                for (const SetFileV2::Answer &a : f.history) {
                    const auto card = cardIds.constFind(a.card);
                    if (card != cardIds.cend())
                        insertAnswer.add({card.value(), a.box, optionalReal(a.askDate), a.answer, setId,
                                          text(guidChanges.value(a.guid, a.guid)), userId});
                }
                insertAnswer.finish();
            }
            if (target.newSet)
                translateFilters(setId, groupIds, tagIds);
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
    inputs.setName = GetFileNamePart(path, false, false, false);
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
