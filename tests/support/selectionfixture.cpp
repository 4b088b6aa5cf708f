#include "selectionfixture.h"

#include "testdatafolder.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "platform/files/pathutils.h"

#include <QStringList>

int SelectionFixture::addCard(int set, int user, int box, double next, bool disabled)
{
    static int number = 0;
    ++number;
    return int(Database::insert(
        QStringLiteral(
            "INSERT INTO flashcard(libraryid,userid,flashcardnumber,guid,boxnumber,nextaskdate,disabled) "
            "VALUES(?,?,?,?,?,?,?)"),
        {set, user, number, NewGuid(), box, next, disabled ? 1 : 0}));
}

int SelectionFixture::addGroup(int set, const QString &name, const QVariant &parent, int sort)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,?,?)"),
        {set, name, parent, sort}));
}

void SelectionFixture::link(int group, int card)
{
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                   {group, card});
}

SelectionFixture SelectionFixture::make(TestDataFolder &data)
{
    SelectionFixture f;
    f.set = data.addUserAndSet();
    f.user = appState().UserId();
    const double past = SerialDate::now() - 1;
    const double future = SerialDate::now() + 1;
    auto &id = f.ids;
    id["g5"] = addGroup(f.set, "g5", QVariant(), 2);
    id["g7"] = addGroup(f.set, "g7", id["g5"], 1);
    id["g9"] = addGroup(f.set, "g9", id["g7"], 3);
    id["g8"] = addGroup(f.set, "g8", QVariant(), 1);
    id["g6"] = addGroup(f.set, "g6", 0, 1);
    id["a"] = addCard(f.set, f.user, 5, past);              // g5
    id["b"] = addCard(f.set, f.user, 5, past);              // no group; tags T, B
    id["c"] = addCard(f.set, f.user, 2, past);              // g6; tag T
    id["d"] = addCard(f.set, f.user, 7, future);            // g6, not due
    id["e"] = addCard(f.set, f.user, 9, past, true);        // g6, disabled
    id["f"] = addCard(f.set, f.user, 3, past);              // g7 and g9
    id["g"] = addCard(f.set, f.user + 1, 5, past);          // g6; another user's row, counted and asked
    id["h"] = addCard(f.set, f.user, 0, past);              // box 0
    id["n"] = addCard(f.set, f.user, 1, SerialDate::now()); // due this very moment
    const int other = AddLibrary(QStringLiteral("Other"), f.user, QStringLiteral("Day{1}"), QString());
    addCard(other, f.user, 4, past);
    link(id["g5"], id["a"]);
    link(id["g6"], id["c"]);
    link(id["g6"], id["d"]);
    link(id["g6"], id["e"]);
    link(id["g7"], id["f"]);
    link(id["g9"], id["f"]);
    link(id["g6"], id["g"]);
    for (const char *tag : {"T", "B", "E"})
        id[tag] = int(Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                                       {f.set, QString::fromLatin1(tag)}));
    for (const auto &[tag, card] : {std::pair{"T", "b"}, {"T", "c"}, {"B", "b"}})
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
            {id[tag], id[card], f.set});
    return f;
}

void SelectionFixture::addManyDue() const
{
    Database::exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2500) "
                       "INSERT INTO flashcard(libraryid,userid,boxnumber,nextaskdate) SELECT ?,?,4,? FROM n"),
        {set, user, SerialDate::now() - 1});
}

QString SelectionFixture::card(int id) const
{
    if (id == 0)
        return QStringLiteral("none");
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.key().size() == 1 && it.key().at(0).isLower() && it.value() == id)
            return it.key();
    }
    return QStringLiteral("?");
}

QString SelectionFixture::names(const QString &list) const
{
    QStringList out;
    for (const QString &part : list.mid(1, list.size() - 2).split(QLatin1Char(',')))
        out << card(part.toInt());
    out.sort();
    return out.join(QLatin1Char(' '));
}
