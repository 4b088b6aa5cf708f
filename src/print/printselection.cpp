#include "printselection.h"

#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "core/database.h"
#include "platform/richtext/richtextbox.h"

#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace {
constexpr int TextBit = 1;
constexpr int PictureBit = 4;

// The card list's ids as a JSON array for one bound value, so a list of any length is one
// parameter; only integers go in.
QString idArray(const QString &cardIds)
{
    QString inner = cardIds.trimmed();
    if (inner.startsWith(QLatin1Char('(')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(')')))
        inner.chop(1);
    QStringList ids;
    for (qint64 id : Database::parseIdList(inner))
        ids << QString::number(id);
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString sideText(const QString &stored, int setId, int qnAns, const QString &guid)
{
    // A text file that cannot be read prints an empty side, not the word that points to it; one
    // past the bound the words that say so.
    return SideText::shown(setId, qnAns, guid, stored);
}
} // namespace

QString PrintSelection::orderText(int sort)
{
    switch (sort) {
    case PrintOptions::BoxDescending:
        return QStringLiteral(" order by boxnumber desc");
    case PrintOptions::BoxAscending:
        return QStringLiteral(" order by boxnumber");
    case PrintOptions::LastAskedDescending:
        return QStringLiteral(" order by lastaskdate desc");
    case PrintOptions::ByTitle:
        return QStringLiteral(" order by title");
    case PrintOptions::ByNumber:
        return QStringLiteral(" order by flashcardnumber");
    default:
        return QStringLiteral(" order by id");
    }
}

int PrintSelection::pictureShare(int type, int stored)
{
    int share = stored > 0 ? stored : -100 - stored;
    if (!(type & TextBit))
        share = share > 0 ? 100 : share < 0 ? -100 : 0; // the sign alone, times 100
    return share;
}

QString PrintSelection::removeLeadingEnters(const QString &rtf, RichTextBox &box)
{
    box.setTextRTF(rtf);
    if (!box.Text().startsWith(QLatin1String("\r\n")))
        return rtf;
    while (box.Text().startsWith(QLatin1String("\r\n"))) {
        box.setSelStart(0);
        box.setSelLength(2);
        box.setSelText(QString());
    }
    return box.TextRTF();
}

namespace {
// The rows of the chosen list: " FROM flashcard WHERE ..." with its parameters.
QString listRows(const PrintOptions &options, int userId, int setId, double today, QVariantList &params)
{
    QString sql = QStringLiteral(" FROM flashcard WHERE userid=? AND libraryid=?");
    params = {userId, setId};
    const double day = std::floor(today);
    switch (options.list) {
    case PrintOptions::AskedTodayBox1:
        sql += QStringLiteral(" AND disabled=0 AND lastaskdate>=? AND lastaskdate<? AND boxnumber=1");
        params << day << day + 1;
        break;
    case PrintOptions::AskedToday:
        sql += QStringLiteral(" AND disabled=0 AND lastaskdate>=? AND lastaskdate<?");
        params << day << day + 1;
        break;
    case PrintOptions::CardList:
        sql += QStringLiteral(" AND id IN (SELECT value FROM json_each(?))");
        params << idArray(options.cardIds);
        break;
    default:
        sql += QStringLiteral(" AND disabled=0");
        break;
    }
    return sql;
}
} // namespace

int PrintSelection::count(const PrintOptions &options, int userId, int setId, double today)
{
    QVariantList params;
    const QString rows = listRows(options, userId, setId, today, params);
    return Database::scalar(QStringLiteral("SELECT count(*)") + rows, params).toInt();
}

QList<PrintCard> PrintSelection::gather(const PrintOptions &options, int userId, int setId, double today)
{
    QVariantList params;
    QString sql =
        QStringLiteral("SELECT %1, %2, flashcardnumber, guid, qntype, anstype, qnImage, ansImage, "
                       "mediapercenta, mediapercentb, qnaudio, ansaudio")
            .arg(SideText::column(QStringLiteral("qnrtext")), SideText::column(QStringLiteral("ansrtext"))) +
        listRows(options, userId, setId, today, params);
    // Cards that sort alike keep the order they were added in.
    sql += orderText(options.sort) + QStringLiteral(", id");

    QList<PrintCard> cards;
    std::unique_ptr<RichTextBox> box;
    QSqlQuery query = Database::query(sql, params);
    while (query.next()) {
        PrintCard card;
        card.QnText = query.value(0).toString();
        card.AnsText = query.value(1).toString();
        card.flashcardnumber = query.value(2).toInt();
        card.guid = query.value(3).toString();
        card.QnAudio = query.value(10).toString();
        card.AnsAudio = query.value(11).toString();
        if (options.pictures) {
            const int qnType = query.value(4).toInt();
            const int ansType = query.value(5).toInt();
            if (qnType & PictureBit) {
                card.QnPicture = query.value(6).toString();
                card.QnShare = pictureShare(qnType, query.value(8).toInt());
            }
            if (ansType & PictureBit) {
                card.AnsPicture = query.value(7).toString();
                card.AnsShare = pictureShare(ansType, query.value(9).toInt());
            }
        }
        card.AnsText = sideText(card.AnsText, setId, 1, card.guid);
        card.QnText = sideText(card.QnText, setId, 0, card.guid);
        if ((options.removeEnters || options.plainTexts) && !box)
            box = std::make_unique<RichTextBox>();
        if (options.plainTexts) {
            box->setTextRTF(card.QnText);
            card.QnPlain = box->Text();
            box->setTextRTF(card.AnsText);
            card.AnsPlain = box->Text();
        }
        if (options.removeEnters) {
            card.QnText = removeLeadingEnters(card.QnText, *box);
            card.AnsText = removeLeadingEnters(card.AnsText, *box);
        }
        cards << std::move(card);
    }
    return cards;
}
