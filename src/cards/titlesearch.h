#pragma once

#include <QString>
#include <QStringList>

// Titles of the current user's cards (all sets) that may occur in a text, found by the beginnings
// of the text's words: "'" + title + "'," for each title, once, case ignored; empty for none.
QString FindCardTitles(const QString &text);

// The title stems of the next batch of at most 91 words from start (counted from 1) on: words of
// 3 characters or more, a word longer than 4 losing its last 2 characters and then 1 more while
// still longer than 4; the word that ends the text stays whole. stop is set to the position of
// the delimiter where the batch ended, or to the text's length. The stems are matched as title
// beginnings through bound values.
QStringList BuildTitleClause(const QString &text, int start, int &stop);
