#include "setstore.h"

#include "picturepicker.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "platform/files/pathutils.h"
#include "platform/pictures/picture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

QList<SetStore::Set> SetStore::listSets(int userId)
{
    QList<Set> sets;
    Database::OpenDB();
    QSqlQuery q = Database::query(
        QStringLiteral(
            "SELECT id, libraryname, icon FROM libraries WHERE enabled<>0 AND userid=? ORDER BY id"),
        {userId});
    while (q.next())
        sets.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toByteArray()});
    return sets;
}

bool SetStore::nameTaken(int userId, const QString &name)
{
    return Database::scalar(
               QStringLiteral(
                   "SELECT 1 FROM libraries WHERE libraryname=? COLLATE NOCASE AND userid=? LIMIT 1"),
               {name, userId})
        .isValid();
}

QString SetStore::newNameFault(const QString &name)
{
    if (name.isEmpty())
        return GetLangText(QStringLiteral("%51%"));
    if (nameTaken(appState().UserId(), name))
        return GetLangText(QStringLiteral("%194%"));
    return QString();
}

int SetStore::createSet(int userId, const QString &name, const QString &creator, const QString &delays)
{
    Database::OpenDB();
    const QString delayList = delays.isEmpty() ? QString::fromLatin1(DefaultDelays) : delays;
    const int id =
        AddLibrary(name, userId, delayList, QStringLiteral("<Creator Name=") + creator + QLatin1Char('>'));
    MediaStore::clearNewSetFolder(id);
    makeMediaFolders(id);
    return id;
}

void SetStore::renameSet(int id, const QString &name)
{
    Database::exec(QStringLiteral("UPDATE libraries SET libraryname=? WHERE id=?"), {name, id});
}

void SetStore::deleteSet(int id)
{
    Database::OpenDB();
    // Read while the rows are there: what a folder that is a link holds of the set's.
    const QStringList behindLinks = MediaStore::namedFilesBehindLinks(id);
    // Recorded before the rows go: a kill once they are gone leaves the next start what to finish.
    // A record that cannot be written (a full disk) does not stop the delete, which the user
    // asked for and which frees room: without it, only a kill between the commit and the removal
    // below leaves the set's files behind its links, where the user finds them; none is lost. The
    // failure goes to the write watch the caller keeps, if any.
    MediaStore::recordRemoval(id, behindLinks);
    auto dropRecord = qScopeGuard([id] { MediaStore::dropRemoval(id); });
    Database::transact([&] {
        const QVariantList one{id};
        const QVariantList two{id, id};
        // Links first, while the rows they point at can still be found.
        Database::exec(
            QStringLiteral(
                "DELETE FROM groupflashcard WHERE groupid IN (SELECT id FROM \"group\" WHERE libraryid=?) "
                "OR flashcardid IN (SELECT id FROM flashcard WHERE libraryid=?)"),
            two);
        Database::exec(QStringLiteral("DELETE FROM labelflashcard WHERE libraryid=? "
                                      "OR labelid IN (SELECT id FROM label WHERE libraryid=?) "
                                      "OR flashcardid IN (SELECT id FROM flashcard WHERE libraryid=?)"),
                       {id, id, id});
        Database::exec(QStringLiteral("DELETE FROM flashcardhistory WHERE libraryid=? "
                                      "OR flashcardid IN (SELECT id FROM flashcard WHERE libraryid=?)"),
                       two);
        Database::exec(QStringLiteral("DELETE FROM \"group\" WHERE libraryid=?"), one);
        Database::exec(QStringLiteral("DELETE FROM label WHERE libraryid=?"), one);
        Database::exec(QStringLiteral("DELETE FROM parentflashcard WHERE libraryid=?"), one);
        Database::exec(QStringLiteral("DELETE FROM librarysettings WHERE libraryid=?"), one);
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE libraryid=?"), one);
        Database::exec(QStringLiteral("DELETE FROM libraries WHERE id=?"), one);
    });
    dropRecord.dismiss();
    // Files go only once the rows are gone for good.
    MediaStore::removeSetFolder(id, behindLinks);
    QFile::remove(iconPath(id));
}

void SetStore::changeOwner(int id, int userId)
{
    Database::OpenDB();
    Database::transact([&] {
        Database::exec(QStringLiteral("UPDATE libraries SET userid=? WHERE id=?"), {userId, id});
        Database::exec(QStringLiteral("UPDATE flashcard SET userid=? WHERE libraryid=?"), {userId, id});
    });
}

bool SetStore::setIcon(int id, const QImage &picture)
{
    const QString path = iconPath(id);
    if (!PicturePicker::saveBmp(PicturePicker::fitted(picture), path))
        return false;
    bool read = false;
    const QByteArray bytes = ReadBoundedFile(path, MaxPictureFileBytes, &read);
    if (!read)
        return false;
    Database::exec(QStringLiteral("UPDATE libraries SET icon=? WHERE id=?"), {bytes, id});
    return true;
}

bool SetStore::openSet(int id)
{
    AppState &s = appState();
    Database::OpenDB();
    QString name, delays, detail;
    int position = 0, percentH = 0, percentV = 0;
    {
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT libraryname, defaulttestmod, detail, FlashCardPosition, FlashCardPositionPercentH, "
                "FlashCardPositionPercentv FROM libraries WHERE id=?"),
            {id});
        if (!q.next())
            return false;
        name = q.value(0).toString();
        delays = q.value(1).toString();
        detail = q.value(2).toString();
        position = q.value(3).toInt();
        percentH = q.value(4).toInt();
        percentV = q.value(5).toInt();
    }
    // The set's own filters and test settings; a set without a row for one starts from none,
    // rather than keeping what the previously opened set had.
    int askTestMod = 0, activeGroup = 0, testOrder = 0;
    QString activeLabel;
    {
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT parametername, parametervalue FROM librarysettings WHERE libraryid=? ORDER BY rowid"),
            {id});
        while (q.next()) {
            const QString key = q.value(0).toString().toLower();
            const QString value = q.value(1).toString().trimmed();
            if (key == QLatin1String("asktestmod"))
                askTestMod = value.toInt();
            else if (key == QLatin1String("activegroup"))
                activeGroup = value.toInt();
            else if (key == QLatin1String("testorder"))
                testOrder = value.toInt();
            else if (key == QLatin1String("activelabel"))
                activeLabel = value;
        }
    }

    Database::transact([&] {
        if (s.LibraryId() != id)
            s.SetLibraryId(id);
        s.SetFlashCardPosition(position);
        s.FlashCardPositionPercentH = percentH;
        s.FlashCardPositionPercentV = percentV;
        // Name and detail first: the setters below read them.
        s.LibraryName = name;
        s.DefaultDelayList = delays;
        s.SetLibraryDetail(detail);
        s.SetAskTestMod(askTestMod);
        s.SetActiveGroup(activeGroup);
        s.SetTestOrder(testOrder);
        s.SetActiveLabel(activeLabel);
        Database::exec(QStringLiteral("UPDATE libraries SET lastreview=? WHERE id=?"),
                       {SerialDate::now(), id});
    });
    return true;
}

void SetStore::makeMediaFolders(int id)
{
    MediaStore::makeSetFolders(id);
}

QString SetStore::mediaFolder(int id)
{
    return appState().DataFolder + QStringLiteral("data/(") + QString::number(id) + QStringLiteral(")/");
}

QString SetStore::iconPath(int id)
{
    return PicturePicker::folder() + QLatin1Char('l') + QString::number(id) + QStringLiteral(".bmp");
}

int SetStore::countCards(int id)
{
    return Database::scalar(QStringLiteral("SELECT count(id) FROM flashcard WHERE libraryid=?"), {id})
        .toInt();
}

int SetStore::countLearned(int id)
{
    return Database::scalar(
               QStringLiteral(
                   "SELECT count(id) FROM flashcard WHERE libraryid=? AND boxnumber>3 AND boxnumber<10"),
               {id})
        .toInt();
}

int SetStore::countNotPassed(int id)
{
    const double today = SerialDate::today();
    return Database::scalar(QStringLiteral("SELECT count(id) FROM flashcard WHERE libraryid=? AND disabled=0 "
                                           "AND lastaskdate>=? AND lastaskdate<? AND boxnumber=1"),
                            {id, today, today + 1.0})
        .toInt();
}

QVariant SetStore::lastAskDate(int id)
{
    const QVariant v =
        Database::scalar(QStringLiteral("SELECT max(lastaskdate) FROM flashcard WHERE libraryid=?"), {id});
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

QVariant SetStore::lastReview(int id)
{
    const QVariant v = Database::scalar(QStringLiteral("SELECT lastreview FROM libraries WHERE id=?"), {id});
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}
