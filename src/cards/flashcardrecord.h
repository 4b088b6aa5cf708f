#pragma once

#include "flashcardside.h"

#include <QString>
#include <optional>

class QSqlQuery;
class QSqlRecord;

// One row of `flashcard`. Side A is in the qn* members, side B in the ans* members. Texts are
// never Null in the table; dates are serial days.
struct FlashCardRecord
{
    int id = 0;
    int userid = 0;
    int libraryid = 0;
    int flashcardnumber = 0;
    QString guid;
    QString title;
    QString qntext, anstext;
    QString qnrtext, ansrtext; // RTF of at most 3000 characters, or "File"
    QString qnImage, ansImage; // bare file names in the set's folders
    QString qnaudio, ansaudio;
    QString qnvideo, ansvideo;
    int qntype = 1, anstype = 1; // bits: 1 text, 2 video, 4 picture, 8 picture-test item
    int mediapercenta = 0, mediapercentb = 0;
    int flashmod = 1; // 1 side B used, 2 choose-answer mode, 4 not editable
    QString testmod = QStringLiteral("Day{0.083,2,4,8,16}");
    QString detail;
    int boxnumber = 0;
    std::optional<double> lastaskdate;
    double nextaskdate = 0;
    bool disabled = false;
    std::optional<double> lastedit;
    QString test;
    int flashtype = 0;

    static constexpr int MaxTitle = 100;

    bool operator==(const FlashCardRecord &) const = default;

    // The row of a card, or nothing.
    static std::optional<FlashCardRecord> load(int id);
    // The columns a card is read with, for a query's select list: a side past its bound comes as
    // SideText::tooLargeColumn(), not read whole.
    static QString columnList();
    // A row of a query that selects columnList() (or every column) of flashcard.
    static FlashCardRecord fromQuery(const QSqlQuery &query);
    static FlashCardRecord fromRecord(const QSqlRecord &record);

    // Stores a new card and returns its id (also set in id). A card without a number takes the
    // set's largest plus 1, one without a GUID a new one; a title beyond 103 characters keeps
    // its first 100 and "..."; a rich text beyond 3000 characters goes into the side's text
    // file (rtf columns that already say "File" are left to the caller). One transaction; the
    // text files written are removed again when the row cannot be stored. Throws DbError.
    int insert();
    // Stores the row as it stands (only a missing number is filled in), touching
    // no file: for rows whose files are handled by the caller, such as a copy.
    int insertRow();

    // The side as the card views show a stored card (label, reveal and reading left to the caller).
    FlashCardSide side(int qnAns) const;
};
