#include "flashcardrecord.h"

#include "mediastore.h"
#include "sidetext.h"

#include "core/database.h"
#include "platform/files/pathutils.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <iterator>

namespace {
QVariant text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s; // a Null text would be stored as NULL
}

QVariant date(const std::optional<double> &d)
{
    return d ? QVariant(*d) : QVariant(QMetaType::fromType<double>());
}

std::optional<double> optionalDate(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// The columns a card is read with, in the order of the query below.
constexpr const char *Columns[] = {
    "id",          "userid",      "libraryid", "flashcardnumber", "guid",        "title",
    "qntext",      "anstext",     "qnrtext",   "ansrtext",        "qnImage",     "ansImage",
    "qnaudio",     "ansaudio",    "qnvideo",   "ansvideo",        "qntype",      "anstype",
    "mediapercenta", "mediapercentb", "flashmod", "testmod",      "detail",      "boxnumber",
    "lastaskdate", "nextaskdate", "disabled",  "lastedit",        "test",        "flashtype"};
constexpr int ColumnCount = int(std::size(Columns));

QString selectColumns()
{
    return QStringLiteral("SELECT ") + FlashCardRecord::columnList() +
           QStringLiteral(" FROM flashcard WHERE id=?");
}

int columnIndex(const char *name)
{
    for (int i = 0; i < ColumnCount; ++i) {
        if (std::strcmp(Columns[i], name) == 0)
            return i;
    }
    return -1;
}

// Builds a card from v(name), the value of one column.
template <typename Value> FlashCardRecord build(Value v)
{
    const auto s = [&](const char *name) { return v(name).toString(); };
    const auto i = [&](const char *name) { return v(name).toInt(); };
    FlashCardRecord c;
    c.id = i("id");
    c.userid = i("userid");
    c.libraryid = i("libraryid");
    c.flashcardnumber = i("flashcardnumber");
    c.guid = s("guid");
    c.title = s("title");
    c.qntext = s("qntext");
    c.anstext = s("anstext");
    c.qnrtext = s("qnrtext");
    c.ansrtext = s("ansrtext");
    c.qnImage = s("qnImage");
    c.ansImage = s("ansImage");
    c.qnaudio = s("qnaudio");
    c.ansaudio = s("ansaudio");
    c.qnvideo = s("qnvideo");
    c.ansvideo = s("ansvideo");
    c.qntype = i("qntype");
    c.anstype = i("anstype");
    c.mediapercenta = i("mediapercenta");
    c.mediapercentb = i("mediapercentb");
    c.flashmod = i("flashmod");
    c.testmod = s("testmod");
    c.detail = s("detail");
    c.boxnumber = i("boxnumber");
    c.lastaskdate = optionalDate(v("lastaskdate"));
    c.nextaskdate = v("nextaskdate").toDouble();
    c.disabled = i("disabled") != 0;
    c.lastedit = optionalDate(v("lastedit"));
    c.test = s("test");
    c.flashtype = i("flashtype");
    return c;
}
} // namespace

QString FlashCardRecord::columnList()
{
    QString list;
    for (int i = 0; i < ColumnCount; ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        const QLatin1StringView name(Columns[i]);
        list += name.endsWith(QLatin1String("rtext")) ? SideText::column(QString(name)) : QString(name);
    }
    return list;
}

std::optional<FlashCardRecord> FlashCardRecord::load(int id)
{
    static const QString sql = selectColumns();
    const std::optional<QVariantList> row = Database::values(sql, {id}, ColumnCount);
    if (!row)
        return std::nullopt;
    return build([&](const char *name) { return row->at(columnIndex(name)); });
}

FlashCardRecord FlashCardRecord::fromQuery(const QSqlQuery &q)
{
    return fromRecord(q.record());
}

FlashCardRecord FlashCardRecord::fromRecord(const QSqlRecord &r)
{
    return build([&](const char *name) { return r.value(QLatin1String(name)); });
}

int FlashCardRecord::insertRow()
{
    Database::transact([&] {
        if (flashcardnumber <= 0)
            flashcardnumber =
                Database::scalar(QStringLiteral("SELECT coalesce(max(flashcardnumber),0) FROM flashcard "
                                                "WHERE libraryid=?"),
                                 {libraryid})
                    .toInt() +
                1;
        id = int(Database::insert(
            QStringLiteral(
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qntext,qnrtext,qnImage,"
                "qnaudio,qnvideo,qntype,anstext,ansrtext,ansImage,ansaudio,ansvideo,anstype,mediapercenta,"
                "mediapercentb,flashmod,testmod,detail,boxnumber,lastaskdate,nextaskdate,disabled,lastedit,"
                "test,flashtype) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {userid,           libraryid,      flashcardnumber, text(guid),        text(title),
             text(qntext),     text(qnrtext),  text(qnImage),   text(qnaudio),     text(qnvideo),
             qntype,           text(anstext),  text(ansrtext),  text(ansImage),    text(ansaudio),
             text(ansvideo),   anstype,        mediapercenta,   mediapercentb,     flashmod,
             text(testmod),    text(detail),   boxnumber,       date(lastaskdate), nextaskdate,
             disabled ? 1 : 0, date(lastedit), text(test),      flashtype}));
    });
    return id;
}

int FlashCardRecord::insert()
{
    if (guid.isEmpty())
        guid = NewGuid();
    if (title.size() > MaxTitle + 3)
        title = title.left(MaxTitle) + QStringLiteral("...");
    const FlashCardRecord before = *this;
    QStringList written;
    try {
        for (int side : {0, 1}) {
            QString &rtf = side == 0 ? qnrtext : ansrtext;
            if (rtf == QLatin1String(MediaStore::FileMarker) || rtf.size() <= MediaStore::MaxColumnRtf)
                continue;
            bool ok = false;
            const QString column = MediaStore::storeSideRtf(libraryid, side, guid, rtf, &ok);
            if (!ok)
                throw DbError("The side's text file cannot be written.");
            written << MediaStore::textFilePath(libraryid, side, guid);
            rtf = column;
        }
        insertRow();
    } catch (...) {
        for (const QString &path : written)
            QFile::remove(path);
        *this = before;
        throw;
    }
    return id;
}

FlashCardSide FlashCardRecord::side(int qnAns) const
{
    const bool a = qnAns == 0;
    FlashCardSide s;
    s.id = id;
    s.qnAns = a ? 0 : 1;
    s.rtfText = a ? qnrtext : ansrtext;
    s.audio = a ? qnaudio : ansaudio;
    s.image = a ? qnImage : ansImage;
    s.video = a ? qnvideo : ansvideo;
    s.flashtype = a ? qntype : anstype;
    s.percent = a ? mediapercenta : mediapercentb;
    s.boxNumber = boxnumber;
    s.guid = guid;
    s.testMod = testmod;
    s.flashMod = flashmod;
    s.detail = detail;
    s.libraryId = libraryid;
    s.fromRow = true;
    return s;
}
