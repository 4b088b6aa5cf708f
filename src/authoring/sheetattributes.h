#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The items of a row's attribute cell, free text in which they are looked for without regard to
// case, anywhere, the first of each kind counting:
//   imagesidea:="path"  audiosideb:="path"  videosidea:="path"   (side a or b)
//   groupsidea:="top\below"  tagsidea:="easy|noun"
//   textaudiosidea1:="path"   (in-text clip 1 of side A; every such item counts)
//   answers:={cat|dog|cow}  correctanswer:={cat}
// A value begins three characters after its name and ends before the next quote. Paths keep
// their case (the file system has it); group and tag names arrive in lower case.
class SheetAttributes
{
public:
    enum Key { Image, Audio, Video, Group, Tag };

    struct Item
    {
        bool found = false;    // named, closed and not empty
        bool unclosed = false; // named, but no quote ends its value
        QString value;         // paths with "/" for "\"
    };
    // The item of a key for side A (qnAns 0) or side B (1); groups and tags are side A's only.
    static Item item(const QString &text, Key key, int qnAns);
    // The name an item is looked for by: "imagesidea", "tagsidea", ...
    static QString name(Key key, int qnAns);

    struct Clip
    {
        int number = 0;
        QString path;
    };
    // The in-text clips of a side, in the order they are written. An item whose number is
    // missing, no number or below 1, or whose path has no closing quote, is passed over.
    static QList<Clip> clips(const QString &text, int qnAns);

    struct Answers
    {
        bool found = false;   // an answers item, closed
        QStringList answers;  // as written, first to last; an empty list gives one empty answer
        QString correct;      // empty when there is no closed correct-answer item
        QStringList unclosed; // the names of the items that lack their closing brace
    };
    static Answers answers(const QString &text);
};
