#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Titles of the current user's cards (all sets) that may occur in a text, found by the beginnings
// of the text's words: each title once, case ignored, shortest first within a batch.
QStringList FindCardTitleList(const QString &text);
// The same as one text: "'" + title + "'," for each title; empty for none.
QString FindCardTitles(const QString &text);

// The title stems of the next batch of at most 91 words from start (counted from 1) on: words of
// 3 characters or more, a word longer than 4 losing its last 2 characters and then 1 more while
// still longer than 4; the word that ends the text stays whole. stop is set to the position of
// the delimiter where the batch ended, or to the text's length. The stems are matched as title
// beginnings through bound values.
QStringList BuildTitleClause(const QString &text, int start, int &stop);

// Where titles stand in a text, for their marks: each title's occurrences, case ignored, from left
// to right, the titles taken in their order; an occurrence that overlaps one taken before is left.
// In the order of the text. All titles are looked for in one pass over the text, so the time grows
// with the text and the titles' length, not with their product.
struct TitlePlace
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TitlePlace &) const = default;
};
QList<TitlePlace> FindTitlePlaces(QStringView text, const QStringList &titles);
