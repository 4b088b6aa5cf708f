#include "support_cardlist.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "platform/files/pathutils.h"
#include "support/testdatafolder.h"

int CardListFixture::addCard(int user, int set, int number, const QVariant &title, int box, double lastAsk,
                             bool disabled, int flashMod)
{
    const QString g = NewGuid();
    return int(Database::insert(
        QStringLiteral(
            "INSERT INTO flashcard(userid, libraryid, flashcardnumber, title, guid, qnrtext, ansrtext, "
            "flashmod, boxnumber, lastaskdate, disabled, nextaskdate) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
        {user, set, number, title, g, QStringLiteral("side A of %1").arg(number),
         QStringLiteral("side B of %1").arg(number), flashMod, box, lastAsk, disabled ? 1 : 0,
         SerialDate::today() + 3}));
}

void CardListFixture::make(TestDataFolder &data)
{
    theirSet = data.addUserAndSet(QStringLiteral("other"), QStringLiteral("Theirs"));
    otherUser = appState().UserId();
    set = data.addUserAndSet(QStringLiteral("tester"), QStringLiteral("Words"));
    user = appState().UserId();
    otherSet = AddLibrary(QStringLiteral("Other"), user, QStringLiteral("Day{0.083,2,4,8,16}"), QString());

    const double today = SerialDate::today() + 0.5;
    const double yesterday = today - 1;
    const struct
    {
        const char *name;
        QVariant title;
        int box;
        double asked;
        bool disabled;
    } words[] = {
        {"c1", "Apple", 1, today, false},    {"c2", "apple", 2, today, false},
        {"c3", "", 1, yesterday, false},     {"c4", "Tree", 1, today, true},
        {"c5", "Tree", 1, today, false},     {"c6", "Tree", 3, yesterday, false},
        {"c7", "It's", 2, yesterday, false}, {"c8", "f(x)", 2, yesterday, false},
        {"c9", "f(x)", 2, yesterday, false},
    };
    int number = 0;
    for (const auto &w : words) {
        ++number;
        ids[QLatin1String(w.name)] =
            addCard(user, set, number, w.title, w.box, w.asked, w.disabled, number == 9 ? 0 : 1);
    }
    ids[QStringLiteral("c10")] = addCard(user, otherSet, 1, QStringLiteral("Apple"), 1, today);
    ids[QStringLiteral("c11")] = addCard(otherUser, theirSet, 1, QStringLiteral("Apple"), 1, today);
    ids[QStringLiteral("c12")] = addCard(otherUser, theirSet, 2, QStringLiteral("Secret"), 1, today);
}

QString CardListFixture::expand(QString text) const
{
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), QString::number(it.value()));
    return text;
}
