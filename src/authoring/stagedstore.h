#pragma once

#include <QString>
#include <functional>

class MediaCopy;

// Rows and the files they name, stored all or nothing: the rows are written inside one
// transaction and the files staged through a MediaCopy of the set; a failure rolls the rows back
// and removes the staged files, a success moves the files into the set's media store.
class StagedStore
{
public:
    struct Outcome
    {
        bool stored = true;      // false: nothing was stored
        bool fileFailed = false; // a file could not be written (failure names it)
        QString failure;         // the file, or the database's message
    };

    // fn writes the rows and stages the files; it keeps file naming the file it is writing.
    static Outcome run(int setId, const std::function<void(MediaCopy &copy, QString &file)> &fn);
    // What failed, in the interface language.
    static QString failureText(const Outcome &outcome);
};
