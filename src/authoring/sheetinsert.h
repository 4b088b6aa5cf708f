#pragma once

#include "sheetreader.h"
#include "stagedstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Stores the rows of the spreadsheet window as new cards of the open set: their sides, the media
// files the attribute cells name (copied into the set's media store by its naming rule), the group
// path and tags, and the answers of a choice test. A title the set already has is asked about
// first; then every card is stored in one transaction, so that a failure leaves the set as it was
// and no file of the insert behind.
class SheetInsert
{
public:
    static constexpr int MaxGroupNames = 101;
    static constexpr int MaxTagNames = 100;
    // The closing note names at most this many notes, and counts the rest; a path or name in a
    // note is cut in its middle to MaxNoteDetail characters.
    static constexpr int MaxNotesNamed = 1000;
    static constexpr int MaxNoteDetail = 260;

    // The answers of the same-title question (FrmMsgBoxAdd).
    enum Answer { No = 0, Yes = 1, NoToAll = 2, YesToAll = 3 };
    // Asks about a row whose title an enabled card of the set has; returns an Answer.
    using AskSameTitle = std::function<int(const QString &title)>;
    // Called while the cards are stored with the number of the row at hand (1-based).
    using Progress = std::function<void(int row)>;

    struct Result
    {
        StagedStore::Outcome outcome; // whether the cards were stored, and what failed
        int added = 0;
        int skipped = 0;      // rows left out: by the answer to the question, or for a reason below
        int missingMedia = 0; // media files named but not found; their cards were added without them
        QStringList notes;    // one line per row left out for a reason, and per file not found
    };

    // The rows, numbered from 1, as cards of the open set.
    static Result insert(const QList<SheetRow> &rows, const AskSameTitle &ask, const Progress &progress = {});

    // The title a row's card gets: the first line of side A's plain text.
    static QString title(const SheetRow &row);
};
