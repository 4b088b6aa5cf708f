#include "cardadder.h"

#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "cards/richtexthelpers.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>

#include <cmath>

namespace {
constexpr int Yes = 6;
constexpr int YesNo = 4;

QString bareName(const QString &path)
{
    return path.isEmpty() ? QString() : GetFileNamePart(path, true, false, false);
}
} // namespace

QString CardAdder::titleForColumn(const QString &title)
{
    return title.size() > MaxTitle ? title.left(MaxTitle) + QStringLiteral("...") : title;
}

QString CardAdder::proposedTitle(const QString &text)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'), 1);
    return cr < 0 ? text : text.left(cr);
}

QString CardAdder::SetTitle(const QString &text)
{
    return ShowInputBox(GetLangText(QStringLiteral("%96%")), GetLangText(QStringLiteral("%201%")),
                        proposedTitle(text));
}

bool CardAdder::sideBUnused(const NewCardSide &sideB)
{
    return sideB.text.isEmpty() && sideB.rtf.size() < ShortSideBRtf && sideB.image.isEmpty() &&
           sideB.audio.isEmpty() && sideB.video.isEmpty();
}

int CardAdder::flashModAfterSideBRule(int flashMod, const NewCardSide &sideB)
{
    return sideBUnused(sideB) ? (flashMod & 254) : flashMod;
}

QList<qint64> CardAdder::tagIds(const QString &labelIds)
{
    QList<qint64> ids;
    const QStringList pieces = labelIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            continue;
        ids.append(id);
        if (ids.size() == MaxTags)
            break;
    }
    return ids;
}

CardAdder::Check CardAdder::confirm(const QString &typedTitle, const QString &sideAText, bool sideAEmpty)
{
    Check check;
    check.title = typedTitle;
    if (check.title.isEmpty()) {
        check.title = SetTitle(sideAText);
        if (check.title.isEmpty())
            return check;
    }

    if (sideAEmpty && ShowMsgBox(GetLangText(QStringLiteral("%191%")), YesNo, QString()) != Yes)
        return check;

    Database::OpenDB();
    int sameTitle = 0;
    try {
        sameTitle = Database::scalar(QStringLiteral("SELECT id FROM flashcard WHERE title=? AND libraryid=? "
                                                    "AND disabled=0 ORDER BY id LIMIT 1"),
                                     {check.title, appState().LibraryId()})
                        .toInt();
    } catch (const DbError &) {
        sameTitle = 0;
    }
    if (sameTitle > 0 && ShowMsgBox(GetLangText(QStringLiteral("%14%")), YesNo, QString()) != Yes) {
        if (ShowMsgBox(GetLangText(QStringLiteral("%290%")), YesNo, QString()) == Yes)
            check.showCardId = sameTitle;
        return check;
    }
    check.proceed = true;
    return check;
}

CardAdder::Stored CardAdder::store(const NewCard &card)
{
    Database::OpenDB();
    const AppState &s = appState();
    const int setId = s.LibraryId();

    FlashCardRecord row;
    row.guid = card.guid;
    row.userid = s.UserId();
    row.libraryid = setId;
    row.title = titleForColumn(card.title);
    row.mediapercenta = card.sideA.percent;
    row.mediapercentb = card.sideB.percent;
    row.qntext = EntersToSpaces(card.sideA.text);
    row.qnrtext = card.sideA.rtf;
    row.qnImage = bareName(card.sideA.image);
    row.qnaudio = bareName(card.sideA.audio);
    row.qnvideo = bareName(card.sideA.video);
    row.anstext = QStringLiteral("");
    row.ansrtext = card.sideB.rtf;
    row.ansImage = bareName(card.sideB.image);
    row.ansaudio = bareName(card.sideB.audio);
    row.ansvideo = bareName(card.sideB.video);

    // Yesterday at midnight, and now with the time of day in single precision, kept from rounding
    // past the moment so that a card in a box above 0 is due at once.
    const QDateTime moment = QDateTime::currentDateTime();
    const double day = SerialDate::fromDate(moment.date());
    const double fraction = SerialDate::fromDateTime(moment) - day;
    float single = float(fraction);
    if (double(single) > fraction)
        single = std::nextafter(single, 0.0f);
    row.lastaskdate = day - 1;
    row.nextaskdate = day + double(single);

    row.boxnumber = card.boxNumber;
    row.testmod = s.DefaultDelayList;
    row.flashmod = flashModAfterSideBRule(card.flashMod, card.sideB);
    row.qntype = card.sideA.type;
    row.detail = card.detail;
    row.anstype = card.sideB.type;
    row.flashcardnumber = 0; // the set's largest plus 1, read inside the transaction

    const QList<qint64> tags = tagIds(card.labelIds);
    const int group = s.ActiveGroup();
    QStringList textFiles;
    try {
        Database::transact([&] {
            // The side's text files are written first, then the row that names them.
            row.insert();
            for (int side : {0, 1}) {
                if ((side == 0 ? row.qnrtext : row.ansrtext) == QLatin1String(MediaStore::FileMarker))
                    textFiles << MediaStore::textFilePath(setId, side, row.guid);
            }
            for (qint64 tag : tags)
                Database::exec(
                    QStringLiteral("INSERT INTO labelflashcard(flashcardid,labelid,libraryid) VALUES(?,?,?)"),
                    {row.id, tag, setId});
            if (group > 0)
                Database::exec(QStringLiteral("INSERT INTO groupflashcard(flashcardid,groupid) VALUES(?,?)"),
                               {row.id, group});
        });
    } catch (...) {
        for (const QString &path : textFiles)
            QFile::remove(path);
        throw;
    }
    return {row.id, row.flashcardnumber, row.flashmod};
}
