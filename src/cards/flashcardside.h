#pragma once

#include <QString>

class CardSideView;

// One side of a card as the filler takes it.
struct FlashCardSide
{
    int id = 0;      // 0 a card not yet stored, -1 a generated test side
    QString rtfText; // qnrtext/ansrtext, or "File"
    QString audio;   // bare file names; empty for none
    QString image;
    QString video;
    bool reveal = false;
    int boxNumber = 0;
    QString label;
    int qnAns = 0;     // 0 side A, 1 side B
    int flashtype = 1; // qntype/anstype
    QString guid;
    QString testMod;
    int flashMod = 0;
    QString detail;
    int percent = 0;   // mediapercenta/b; 0 the side's default
    int libraryId = 0; // 0 the current set
    int readStatus = 0;
    QString title;
    bool silent = false;
    QString imgFiles;
    // testMod, flashMod, percent and flashtype are what the card's row held when the side was made
    // from it; a view need not read them again.
    bool fromRow = false;

    bool operator==(const FlashCardSide &) const = default;
};

// Loads a side into a card view, setting its properties in a fixed order: qnAns and id first, so
// that the later sets act on the right row and side. A property that fails is skipped. The view
// takes the focus at the end unless it is filled out of sight (takeFocus false).
void ShowFlashCardSide(CardSideView &view, const FlashCardSide &side, bool takeFocus = true);

// The rich text of a side: the value itself, or for "File" the side's text file in the current
// set ("File" again when that cannot be read); for a side past its bound, the words that say so.
QString ReadSideRtf(const QString &rtfValue, const QString &guid, const QString &prefix);
