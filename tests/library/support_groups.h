#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;

// Fixtures of the group, tag and move tests: rows written straight into a set.
namespace GroupTest {

// Gives the message keys of the group tree, tags and move windows texts of their own.
void loadGroupTexts();
// Answers every question with a fatal error, so that an unexpected one shows.
void noQuestions();
QStringList askedTexts();

int addCard(int setId, int box, bool disabled = false, int number = 0, const QString &title = QString());
int addGroup(int setId, const QString &name, qint64 parent = 0, int sortNumber = 20000);
void link(int groupId, int cardId);
int addTag(int setId, const QString &name);
void tag(int setId, int cardId, int tagId);
int count(const QString &table, const QString &condition, const QVariantList &params = {});

// The tree as indented lines of node texts ("..", "  A", "    A1").
QStringList shape(const QTreeWidget *tree);
// The titles of a card list, in its order.
QStringList titles(const QTreeWidget *list);

} // namespace GroupTest
