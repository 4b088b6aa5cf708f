#pragma once

#include "stagedstore.h"
#include "textformats.h"

#include <QString>
#include <functional>

class RichTextBox;

// What the re-formatting window is to change: the formats, where in a side, and which sides.
struct FontChoices
{
    enum Scope { WholeText = 0, FirstLine = 1, AfterFirstLine = 2, OtherSidesWord = 3 };

    TextFormats formats;
    int scope = WholeText;
    bool sideA = false;
    bool sideB = true;
};

// Re-formats the rich text of every card of the open set, apart from its window.
class FontReformat
{
public:
    // The formats on the two boxes (side A, side B) in the choices' scope, on the ticked sides.
    // With OtherSidesWord each side's words that match the other side's text get them.
    static void DoChanges(RichTextBox &sideA, RichTextBox &sideB, const FontChoices &choices);

    // Where a word of the other side stands in a text, looked for from the 1-based position n + 1
    // on without regard to case: by its stem (a word of more than 5 characters without its last 2,
    // of 4 or 5 without its last 1, of 3 whole; shorter words are not looked for), running on to
    // the first delimiter within 6 characters after the stem. The 0-based start, 0 when none;
    // length gets the match's length.
    static int FindWord(const QString &text, const QString &word, int n, int &length);

    struct Result
    {
        StagedStore::Outcome outcome; // whether the cards were changed, and what failed
        int cards = 0;                // cards of the set
        int missingSides = 0;         // ticked sides left as they were: their text file is missing or empty, or the change would take them past their bound
    };
    // Every card of the open set through the two work boxes, in one transaction. progress gets the
    // cards done and the number of cards.
    static Result run(const FontChoices &choices, RichTextBox &sideA, RichTextBox &sideB,
                      const std::function<void(int done, int count)> &progress = {});
};
