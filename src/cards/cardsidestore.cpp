#include "cardsidestore.h"

#include "answerhistory.h"
#include "mediastore.h"
#include "sidetext.h"

#include "core/database.h"
#include "core/serialdate.h"

#include <QDir>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The columns a side writes by name; a name is spliced into the statement, so only these pass.
bool sideColumn(const QString &column)
{
    static const QSet<QString> columns{
        QStringLiteral("testmod"),       QStringLiteral("flashmod"), QStringLiteral("mediapercenta"),
        QStringLiteral("mediapercentb"), QStringLiteral("qnImage"),  QStringLiteral("ansImage"),
        QStringLiteral("QnAudio"),       QStringLiteral("AnsAudio"), QStringLiteral("QnVideo"),
        QStringLiteral("AnsVideo"),      QStringLiteral("qntype"),   QStringLiteral("anstype"),
    };
    return columns.contains(column);
}

void touch(int cardId, double when)
{
    Database::exec(QStringLiteral("UPDATE flashcard SET lastedit=? WHERE id=?"),
                   {when == 0 ? SerialDate::now() : when, cardId});
}
} // namespace

CardSideStore &CardSideStore::instance()
{
    static CardSideStore store;
    return store;
}

template <typename Fn> void CardSideStore::write(int cardId, Changed change, Fn &&fn)
{
    change.cardId = cardId;
    emit aboutToChange(cardId, change.what);
    Database::transact(fn);
    emit changed(change);
}

void CardSideStore::requireCard(int cardId)
{
    if (Database::values(QStringLiteral("SELECT 1 FROM flashcard WHERE id=?"), {cardId}, 1))
        return;
    emit cardMissing(cardId);
    throw CardGone();
}

// --- Reads ----------------------------------------------------------------------------------------

std::optional<CardSideStore::SideRow> CardSideStore::sideRow(int cardId, int qnAns)
{
    const std::optional<QVariantList> q = Database::values(
        QStringLiteral(
            "SELECT testmod, flashmod, mediapercenta, mediapercentb, qntype, anstype FROM flashcard "
            "WHERE id=?"),
        {cardId}, 6);
    if (!q)
        return std::nullopt;
    return SideRow{q->value(0), q->value(1), q->value(qnAns == 0 ? 2 : 3), q->value(qnAns == 0 ? 4 : 5)};
}

QVariant CardSideStore::title(int cardId)
{
    return Database::scalar(QStringLiteral("SELECT title FROM flashcard WHERE id=?"), {cardId});
}

QString CardSideStore::groupPath(int cardId)
{
    // One statement on the card's road: the walk up the tree keeps the ids it passed, so a damaged
    // tree whose parents loop ends where the loop closes rather than hanging the view.
    const std::optional<QVariantList> path = Database::values(
        QStringLiteral(
            "WITH RECURSIVE up(id, name, parent, depth, seen) AS ("
            "SELECT id, groupname, parentgroup, 0, ',' || id || ',' FROM [group] "
            "WHERE id=(SELECT groupid FROM groupflashcard WHERE flashcardid=? LIMIT 1) AND id>0 "
            "UNION ALL SELECT g.id, g.groupname, g.parentgroup, up.depth+1, up.seen || g.id || ',' "
            "FROM up JOIN [group] g ON g.id=up.parent "
            "WHERE up.parent>0 AND instr(up.seen, ',' || g.id || ',')=0) "
            "SELECT group_concat(ifnull(name, '') || '\\', '') FROM "
            "(SELECT name FROM up ORDER BY depth DESC)"),
        {cardId}, 1);
    return path ? path->value(0).toString() : QString();
}

QStringList CardSideStore::tagNames(int cardId)
{
    QStringList names;
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT label.labelname FROM label, labelflashcard WHERE "
                                       "label.id=labelflashcard.labelid AND labelflashcard.flashcardid=?"),
                        {cardId});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList CardSideStore::tagNamesOf(const QString &idList)
{
    return Database::GetLabelNames(idList).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString CardSideStore::percentColumn(int qnAns)
{
    return qnAns == 0 ? QStringLiteral("mediapercenta") : QStringLiteral("mediapercentb");
}

QString CardSideStore::typeColumn(int qnAns)
{
    return qnAns == 0 ? QStringLiteral("qntype") : QStringLiteral("anstype");
}

QString CardSideStore::mediaColumn(int qnAns, int kind)
{
    static const char *const columns[3][2] = {
        {"qnImage", "ansImage"}, {"QnAudio", "AnsAudio"}, {"QnVideo", "AnsVideo"}};
    return QLatin1String(columns[std::clamp(kind, 0, 2)][qnAns == 0 ? 0 : 1]);
}

// --- Writes ---------------------------------------------------------------------------------------

void CardSideStore::setColumn(int cardId, const QString &column, const QVariant &value)
{
    setColumns(cardId, {{column, value}});
}

void CardSideStore::setColumns(int cardId, const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[column, value] : values) {
        if (!sideColumn(column))
            throw DbError(("not a column of a card side: " + column).toStdString());
    }
    write(cardId, {0, Columns}, [&] {
        for (const auto &[column, value] : values)
            Database::exec(QStringLiteral("UPDATE flashcard SET ") + column +
                               QStringLiteral("=? WHERE id=? AND ") + column + QStringLiteral(" IS NOT ?"),
                           {value, cardId, value});
    });
}

void CardSideStore::setDetail(int cardId, const QString &detail)
{
    write(cardId, {0, Columns}, [&] {
        Database::exec(QStringLiteral("UPDATE flashcard SET detail=? WHERE id=?"), {detail, cardId});
    });
}

void CardSideStore::setSideType(int cardId, int qnAns, int type)
{
    setColumn(cardId, typeColumn(qnAns), type);
}

void CardSideStore::setMedium(int cardId, int qnAns, int kind, const QString &name)
{
    const QString column = mediaColumn(qnAns, kind);
    write(cardId, {0, Columns | LastEdit}, [&] {
        requireCard(cardId);
        Database::exec(QStringLiteral("UPDATE flashcard SET ") + column +
                           QStringLiteral("=? WHERE id=? AND ") + column + QStringLiteral(" IS NOT ?"),
                       {name, cardId, name});
        touch(cardId, 0);
    });
}

void CardSideStore::clearPicture(int cardId, int qnAns)
{
    const QString p = MediaStore::sidePrefix(qnAns);
    write(cardId, {0, Columns | LastEdit}, [&] {
        requireCard(cardId);
        Database::exec(QStringLiteral("UPDATE flashcard SET ") + p + QStringLiteral("Image='', ") + p +
                           QStringLiteral("type=") + p + QStringLiteral("type & 3 WHERE id=?"),
                       {cardId});
        touch(cardId, 0);
    });
}

void CardSideStore::saveRichText(int cardId, int qnAns, int setId, const QString &guid,
                                 const QString &offered, int maxColumn)
{
    // Before the card is looked at: what is said of the side is said once, whatever follows.
    const QString rtf = SideText::admit(offered).rtf;
    const QString update = QStringLiteral("UPDATE flashcard SET ") + MediaStore::sidePrefix(qnAns) +
                           QStringLiteral("rtext=? WHERE id=?");
    const QString path = MediaStore::textFilePath(setId, qnAns, guid);
    // Before the text file: a card that is gone gets none.
    requireCard(cardId);
    if (rtf.size() <= maxColumn) {
        // The column first: an old text file goes only once the column holds the text.
        write(cardId, {0, SideFile | LastEdit}, [&] {
            Database::exec(update, {rtf, cardId});
            touch(cardId, 0);
        });
        MediaStore::removeUnnamed(setId, MediaStore::Text, path);
        return;
    }
    // The file first (written whole under a temporary name, then renamed), then "File".
    if (path.isEmpty() || !QDir().mkpath(MediaStore::folderPath(setId, MediaStore::Text)) ||
        !MediaStore::writeTextFile(path, rtf))
        throw DbError("the side's text file cannot be written");
    write(cardId, {0, SideFile | LastEdit}, [&] {
        Database::exec(update, {QLatin1String(MediaStore::FileMarker), cardId});
        touch(cardId, 0);
    });
}

void CardSideStore::setTitle(int cardId, const QString &title, bool withLastEdit)
{
    write(cardId, {0, withLastEdit ? Title | LastEdit : Changes(Title)}, [&] {
        requireCard(cardId);
        Database::exec(QStringLiteral("UPDATE flashcard SET title=? WHERE id=?"), {title, cardId});
        if (withLastEdit)
            touch(cardId, 0);
    });
}

void CardSideStore::setLastEdit(int cardId, double when)
{
    write(cardId, {0, LastEdit}, [&] { touch(cardId, when); });
}

CardSideStore::Changed CardSideStore::setBox(int cardId, int box, int setId, const QString &guid)
{
    const double now = SerialDate::now();
    Changed change{cardId, Box, box, now};
    emit aboutToChange(cardId, change.what);
    Database::transact([&] {
        requireCard(cardId);
        if (const auto before = Database::values(
                QStringLiteral("SELECT boxnumber, nextaskdate, disabled FROM flashcard WHERE id=?"), {cardId},
                3)) {
            change.previousBox = before->value(0).toInt();
            change.previousNextAskDate = before->value(1).toDouble();
            change.previousDisabled = before->value(2).toInt() != 0;
        }
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=?, lastaskdate=?, nextaskdate=?, "
                                      "disabled=0 WHERE id=?"),
                       {box, now, now, cardId});
        AnswerHistory::add(cardId, box, now, 3, setId, guid);
    });
    emit changed(change);
    return change;
}
