#include "cardlistquery.h"

#include "uniquetexts.h"

#include "core/database.h"
#include "core/rowstatement.h"

#include <QStringBuilder>

const QString CardListQuery::DefaultOrder = QStringLiteral(" order by flashcardnumber  ");

CardListQuery::Kind CardListQuery::kindOf(const QString &key, int *cardId)
{
    if (key == QLatin1String("*All"))
        return Kind::All;
    if (key == QLatin1String("*Not Passed"))
        return Kind::NotPassed;
    if (key == QLatin1String("*Today"))
        return Kind::Today;
    if (key == QLatin1String("*List"))
        return Kind::List;
    if (key.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int id = key.mid(1).trimmed().toInt(&ok);
        if (ok) {
            if (cardId)
                *cardId = id;
            return Kind::CardId;
        }
    }
    return Kind::Title;
}

QString CardListQuery::orderSql(const QString &order)
{
    static const QString known[] = {
        QStringLiteral(" order by title "), QStringLiteral(" order by boxnumber "),
        QStringLiteral(" order by boxnumber desc "), QStringLiteral(" order by flashcardnumber "),
        QStringLiteral(" order by lastaskdate desc ")};
    for (const QString &k : known) {
        if (order == k)
            return k + QStringLiteral(", id");
    }
    // Cards that sort alike keep the order they were added in.
    return QStringLiteral(" order by flashcardnumber, id");
}

namespace {

QString idArray(const QString &listCardIds)
{
    QStringList ids;
    for (qint64 id : Database::parseIdList(listCardIds))
        ids << QString::number(id);
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

enum class Entry { StarKey, AsStored, OtherSet };

// Adds the rows of a statement (id, title, number[, set name]) with their entry texts.
void addRows(RowStatement &st, Entry entry, CardListQuery::Rows &rows, UniqueTexts &texts)
{
    while (st.step()) {
        const QString title = st.columnText(1);
        QString text = title;
        if (entry == Entry::StarKey && title.isEmpty())
            text = QLatin1Char('#') + QString::number(st.columnInteger(2));
        else if (entry == Entry::OtherSet) {
            const QString setName = st.columnText(3);
            if (!setName.isEmpty())
                text = title % QStringLiteral(" [") % setName % QLatin1Char(']');
        }
        rows.ids << int(st.columnInteger(0));
        rows.texts << texts.add(text);
    }
}

} // namespace

CardListQuery::Rows CardListQuery::rows(const QString &key, const QString &order, const QString &listCardIds,
                                        int userId, int setId, double today)
{
    Database::OpenDB();
    Rows rows;
    UniqueTexts texts;
    sqlite3 *db = Database::handle();
    const QString columns = QStringLiteral("SELECT id, title, flashcardnumber FROM flashcard WHERE ");
    const QString sorted = orderSql(order);
    int cardId = 0;
    const Kind kind = kindOf(key, &cardId);
    switch (kind) {
    case Kind::All:
    case Kind::NotPassed:
    case Kind::Today: {
        QString where = QStringLiteral("userid=?1 AND libraryid=?2");
        if (kind != Kind::All)
            where += QStringLiteral(" AND disabled=0 AND lastaskdate>=?3 AND lastaskdate<?4");
        if (kind == Kind::NotPassed)
            where += QStringLiteral(" AND boxnumber=1");
        RowStatement st(db, (columns + where + sorted).toUtf8().constData());
        st.integer(1, userId);
        st.integer(2, setId);
        if (kind != Kind::All) {
            st.real(3, today);
            st.real(4, today + 1);
        }
        addRows(st, Entry::StarKey, rows, texts);
        break;
    }
    case Kind::List: {
        RowStatement st(db, (columns + QStringLiteral("id IN (SELECT value FROM json_each(?1))") + sorted)
                                .toUtf8()
                                .constData());
        st.text(1, idArray(listCardIds));
        addRows(st, Entry::StarKey, rows, texts);
        break;
    }
    case Kind::CardId: {
        RowStatement st(db, (columns + QStringLiteral("id=?1 AND userid=?2")).toUtf8().constData());
        st.integer(1, cardId);
        st.integer(2, userId);
        addRows(st, Entry::AsStored, rows, texts);
        break;
    }
    case Kind::Title: {
        RowStatement own(db, (columns + QStringLiteral("userid=?1 AND libraryid=?2 AND title=?3") + sorted)
                                 .toUtf8()
                                 .constData());
        own.integer(1, userId);
        own.integer(2, setId);
        own.text(3, key);
        addRows(own, Entry::AsStored, rows, texts);
        RowStatement other(db, (QStringLiteral("SELECT id, title, flashcardnumber, (SELECT libraryname FROM "
                                               "libraries WHERE libraries.id=flashcard.libraryid) FROM "
                                               "flashcard WHERE userid=?1 AND libraryid<>?2 AND title=?3") +
                                sorted)
                                   .toUtf8()
                                   .constData());
        other.integer(1, userId);
        other.integer(2, setId);
        other.text(3, key);
        addRows(other, Entry::OtherSet, rows, texts);
        break;
    }
    }
    return rows;
}
