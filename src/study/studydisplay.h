#pragma once

#include "cards/flashcardside.h"

#include <optional>

struct FlashCardRecord;
class GeneratedTests;
class RandomSource;

// What the study view puts in its two card views for the card chosen next: the card itself, or
// a generated test standing alone in the side-A view (id -1, choose-answer mode) while the card
// stays the current card for the answers.
class StudyDisplay
{
public:
    enum Kind { CardItself, PictureTest, ChoiceTest, FillTest };

    Kind kind = CardItself;
    // FlashCard(2): only for the card itself, and filled before side A.
    std::optional<FlashCardSide> sideB;
    // FlashCard(1).
    FlashCardSide sideA;
    // FlashCard(2) is shown after the filling (the card itself, when it uses side B).
    bool sideBVisible = false;
    // Playback stops once more before the filling (not before a picture test).
    bool stopPlaybackFirst = true;
    // FlashCard(1) takes the focus (a text test).
    bool focusSideA = false;

    bool isTest() const { return kind != CardItself; }
    bool isTextTest() const { return kind == ChoiceTest || kind == FillTest; }

    // Decides for a card of the open set under the set's test-mode bits (AskTestModBits). Tests
    // are tried only past box 1 and never for a choose-answer card: the picture test first; then
    // a choice test that hides the card's word, or half the time the fill-in test when that one
    // is usable too; a choice test that leaves the word in sight gives way to the fill-in test.
    static StudyDisplay decide(const FlashCardRecord &card, int askTestMod, GeneratedTests &tests,
                               RandomSource &random);

    // Which text test is shown for the builders' results: fill from Getfill, meaning from
    // GetMeaning, sideBMedia when the card's side B has a picture or a video. Draws from random
    // only when both are usable. CardItself when neither is shown.
    static Kind pickTextTest(int fill, int meaning, bool sideBMedia, RandomSource &random);

    // A stored side of the card as the study view shows it (label, reveal and reading by the
    // AskSideB bit).
    static FlashCardSide cardSide(const FlashCardRecord &card, int qnAns, int askTestMod);
};
