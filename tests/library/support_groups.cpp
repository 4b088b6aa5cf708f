#include "support_groups.h"

#include "core/appstate.h"
#include "core/database.h"
#include "platform/widgets/prompt.h"

#include <QTreeWidget>

namespace GroupTest {

void loadGroupTexts()
{
    LanguageText &t = appState().languageText;
    for (const char *key : {"%8%", "%9%", "%87%", "%92%", "%138%", "%197%", "%217%", "%218%", "%280%"})
        t.setValue(QLatin1String(key), QStringLiteral("text") + QLatin1String(key));
}

void noQuestions()
{
    Prompt::clear();
    Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
        qFatal("unexpected question: %s %s", qPrintable(q.text), qPrintable(q.extra.toString()));
        return {};
    });
}

QStringList askedTexts()
{
    QStringList texts;
    for (const Prompt::Question &q : Prompt::asked())
        texts << (q.kind == Prompt::Modal ? q.extra.toString() : q.text);
    return texts;
}

int addCard(int setId, int box, bool disabled, int number, const QString &title)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO flashcard(libraryid,userid,boxnumber,disabled,flashcardnumber,title,nextaskdate) "
                       "VALUES(?,?,?,?,?,?,0)"),
        {setId, appState().UserId(), box, disabled ? 1 : 0, number, title}));
}

int addGroup(int setId, const QString &name, qint64 parent, int sortNumber)
{
    return int(Database::insert(
        QStringLiteral("INSERT INTO [group](libraryid,groupname,parentgroup,sortnumber) VALUES(?,?,?,?)"),
        {setId, name, parent > 0 ? QVariant(parent) : QVariant(QMetaType::fromType<qint64>()), sortNumber}));
}

void link(int groupId, int cardId)
{
    Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"), {groupId, cardId});
}

int addTag(int setId, const QString &name)
{
    return int(
        Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"), {setId, name}));
}

void tag(int setId, int cardId, int tagId)
{
    Database::exec(QStringLiteral("INSERT INTO labelflashcard(libraryid,flashcardid,labelid) VALUES(?,?,?)"),
                   {setId, cardId, tagId});
}

int count(const QString &table, const QString &condition, const QVariantList &params)
{
    return Database::scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                                (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition),
                            params)
        .toInt();
}

namespace {
void addShape(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        addShape(item->child(i), depth + 1, lines);
}
} // namespace

QStringList shape(const QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        addShape(tree->topLevelItem(i), 0, lines);
    return lines;
}

QStringList titles(const QTreeWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        t << list->topLevelItem(i)->text(0);
    return t;
}

} // namespace GroupTest
