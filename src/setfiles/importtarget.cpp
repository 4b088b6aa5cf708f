#include "importtarget.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "library/frmlibraryname.h"
#include "library/groupstore.h"
#include "library/setstore.h"

#include <QSqlError>
#include <QSqlQuery>

ImportTarget ImportTarget::ask(const Inputs &inputs, QWidget *parent)
{
    ImportTarget t;
    const AppState &s = appState();
    if (s.LibraryId() > 0) {
        t.TargetSetId = s.LibraryId();
        t.stop = false;
        if (ShowMsgBox(GetLangText(QStringLiteral("%81%")), 4) == 6) {
            t.linkName = ShowInputBox(GetLangText(QStringLiteral("%89%")), QString(), inputs.linkName);
            t.LinkMode = t.linkName.isEmpty() ? NoLink : GroupLink;
        } else if (ShowMsgBox(GetLangText(QStringLiteral("%76%")), 4) == 6) {
            t.linkName = ShowInputBox(GetLangText(QStringLiteral("%95%")), QString(), inputs.linkName);
            t.LinkMode = t.linkName.isEmpty() ? NoLink : TagLink;
        }
        return t;
    }
    const std::optional<FrmLibraryName::Entries> entries = FrmLibraryName::ask(
        parent, inputs.setName, inputs.creator, false, inputs.delays, SetStore::newNameFault);
    if (!entries || entries->name.isEmpty())
        return t;
    t.stop = false;
    t.newSet = true;
    t.NewSetName = entries->name;
    t.NewSetCreator = entries->creator;
    t.NewSetDelays = entries->delays;
    return t;
}

void ImportTarget::makeLink()
{
    LinkId = 0;
    if (LinkMode == GroupLink)
        LinkId = GroupStore::NewGroup(linkName, 0, TargetSetId);
    else if (LinkMode == TagLink)
        LinkId = Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                                  {TargetSetId, linkName});
}

void ImportTarget::linkCards(const QList<qint64> &cardIds) const
{
    if (LinkMode == NoLink || LinkId <= 0 || cardIds.isEmpty())
        return;
    QSqlQuery q(Database::connection());
    const bool group = LinkMode == GroupLink;
    const QString sql =
        group ? QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)")
              : QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)");
    if (!q.prepare(sql))
        throw DbError(q.lastError().text().toStdString());
    for (const qint64 card : cardIds) {
        q.bindValue(0, LinkId);
        q.bindValue(1, card);
        if (!group)
            q.bindValue(2, TargetSetId);
        if (!q.exec())
            throw DbError(q.lastError().text().toStdString());
    }
}

void AddImportLibrarySettings(int setId)
{
    static const char *const rows[][2] = {{"Add Font 1", ""}, {"Add Font 2", ""}, {"Asktestmod", "0"}};
    Database::transact([&] {
        for (const auto &row : rows)
            Database::exec(
                QStringLiteral(
                    "INSERT INTO librarysettings(libraryid,parametername,parametervalue) VALUES(?,?,?)"),
                {setId, QString::fromLatin1(row[0]), QStringLiteral("") + QString::fromLatin1(row[1])});
    });
}

void TranslateSetFilters(int setId, const QHash<qint64, qint64> &groups, const QHash<qint64, qint64> &tags)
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
    for (const auto &[name, value] : changes)
        Database::exec(
            QStringLiteral(
                "UPDATE librarysettings SET parametervalue=? WHERE libraryid=? AND parametername=?"),
            {value, setId, QString::fromLatin1(name)});
}
