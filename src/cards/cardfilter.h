#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// A narrowing of the cards by group subtree and tags, as SQL text made of fixed pieces and "?"
// marks with its bound values. Empty, or a condition followed by " AND ", to stand right after
// WHERE. Ids are integers, so nothing from a stored list is ever part of the text.
class CardFilter
{
public:
    QString sql;
    QVariantList params;

    // The same narrowing as one "SELECT flashcardid FROM …" per condition with its bound values:
    // a card passes when every one of them lists it (a card may be listed more than once).
    struct Members
    {
        QString sql;
        QVariantList params;
    };
    QList<Members> members;

    bool isEmpty() const { return sql.isEmpty(); }

    // The active group (when above 0) and the active tags (when not empty) of the open set.
    // column names the card id, e.g. "id" or "f.id".
    static CardFilter active(const QString &column = QStringLiteral("id"));
    // A set's own group and tags: the active ones for the open set, the stored ones for any other.
    static CardFilter ofSet(int setId, const QString &column = QStringLiteral("id"));
    // The cards linked to a group or to any group below it.
    static CardFilter group(int groupId, const QString &column = QStringLiteral("id"));
    // The cards linked to any of the groups.
    static CardFilter groups(const QList<qint64> &groupIds, const QString &column = QStringLiteral("id"));
    // The cards that carry any of the tags of a comma list; an empty list matches no card.
    static CardFilter labels(const QString &tagList, const QString &column = QStringLiteral("id"));

    CardFilter &operator+=(const CardFilter &other);

    // "SELECT id FROM subtree" over a group and every group below it, bound with the group's id.
    // Each group comes once, so a cycle of parents ends the walk.
    static QString subtreeSelect();
    // n "?" marks joined by commas.
    static QString placeholders(qsizetype n);
};
