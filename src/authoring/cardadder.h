#pragma once

#include <QList>
#include <QString>

// One side of a card being written, as the add-card window's card view holds it.
struct NewCardSide
{
    QString text; // plain text, line breaks as CR LF
    QString rtf;
    int percent = 0; // split between media and text
    QString image;   // full paths of the side's media files; empty for none
    QString audio;
    QString video;
    int type = 1; // content bits: 1 text, 2 video, 4 picture
};

// A card being written in the add-card window.
struct NewCard
{
    QString title; // as typed
    QString guid;  // the one guid both views got when the window was cleared
    NewCardSide sideA;
    NewCardSide sideB;
    int boxNumber = 1;
    int flashMod = 1; // side A's mode bits
    QString detail;
    QString labelIds; // tag ids, "3,5"
};

// Stores a new card of the open set as the add-card window writes it, apart from the window so
// that the rules can be tried without one. Questions go through the own message and input boxes.
class CardAdder
{
public:
    static constexpr int MaxTitle = 100;      // characters kept before "..."
    static constexpr int MaxColumnRtf = 3000; // longer rich text goes into the side's text file
    static constexpr int MaxTags = 100;       // tag links per card
    static constexpr int ShortSideBRtf = 1000;

    // The title as it is stored: beyond 100 characters, the first 100 and "...".
    static QString titleForColumn(const QString &title);
    // The title proposed from side A's text: the text before its first CR, searched from the
    // second character on (a leading line break belongs to the proposal), else the whole text.
    static QString proposedTitle(const QString &text);
    // Asks for the title with the proposal from a side text; the empty text on Cancel.
    static QString SetTitle(const QString &text);

    // Side B says nothing: no text, rich text shorter than 1000 characters and no media.
    static bool sideBUnused(const NewCardSide &sideB);
    // Side A's mode bits after the side B rule: an unused side B clears bit 1 and every bit from
    // 256 up.
    static int flashModAfterSideBRule(int flashMod, const NewCardSide &sideB);
    // The tag ids a list gives the card: whole numbers above 0, at most 100, in list order.
    static QList<qint64> tagIds(const QString &labelIds);

    struct Check
    {
        bool proceed = false; // go on and store the card
        QString title;        // the title field's text afterwards
        int showCardId = 0;   // the card of the same title the user asked to see; 0 none
    };
    // The steps before a card is stored: a title (asked for when empty, proposed from side A's
    // plain text), the question for an empty side A (neither a character nor a picture in its
    // text), and the question for a title that an enabled card of the open set has.
    static Check confirm(const QString &typedTitle, const QString &sideAText, bool sideAEmpty);

    struct Stored
    {
        int id = 0;
        int number = 0;
        int flashMod = 0; // side A's mode bits as stored
    };
    // Stores the card in the open set with its tag links and, when a group is active, its group
    // link, in one transaction; a side's text file is written before the row that names it. On a
    // failure nothing stays (row, links and text files) and DbError reaches the caller.
    static Stored store(const NewCard &card);
};
