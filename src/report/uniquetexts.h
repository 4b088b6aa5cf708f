#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The entry texts of the card list, each one unique without regard to case: a text already taken
// becomes "Tree (2)", then "Tree (3)", ...; a text ending in "(n)" counts on from n. Taken texts
// are kept in a hash, and each run of taken texts remembers where it ended, so that thousands of
// equal titles cost about one look-up each.
class UniqueTexts
{
public:
    void clear();
    // Stores the text (cut at its first carriage return) under a name no stored text has yet and
    // returns that name.
    QString add(QString text);

    // The next name to try after a taken text.
    static QString nextCandidate(const QString &text);

private:
    QSet<QString> m_taken;          // lower case
    QHash<QString, QString> m_skip; // lower case: a taken text -> a later taken text of its run
};
