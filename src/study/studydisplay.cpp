#include "studydisplay.h"

#include "generatedtests.h"
#include "randomsource.h"

#include "cards/flashcardrecord.h"
#include "core/appstate.h"
#include "core/languagetext.h"

namespace {

bool usable(int result, bool sideBMedia)
{
    return (result & GeneratedTests::TestWordHidden) ||
           ((result & GeneratedTests::TestOptionsBuilt) && sideBMedia);
}

// The side-A view of a generated test: no id of its own, the real card's box, GUID and delays.
FlashCardSide testSide(const FlashCardRecord &card)
{
    FlashCardSide s;
    s.id = -1;
    s.reveal = true;
    s.boxNumber = card.boxnumber;
    s.qnAns = 0;
    s.guid = card.guid;
    s.testMod = card.testmod;
    s.flashMod = 2;
    s.libraryId = 0;
    s.readStatus = 1;
    s.silent = false;
    return s;
}

} // namespace

StudyDisplay::Kind StudyDisplay::pickTextTest(int fill, int meaning, bool sideBMedia, RandomSource &random)
{
    Kind candidate = ChoiceTest;
    int result = meaning;
    if (usable(meaning, sideBMedia) && usable(fill, sideBMedia) && random.next() > 0.5) {
        candidate = FillTest;
        result = fill;
    }
    if (!(result & GeneratedTests::TestWordHidden)) {
        candidate = FillTest;
        result = fill;
    }
    return usable(result, sideBMedia) ? candidate : CardItself;
}

FlashCardSide StudyDisplay::cardSide(const FlashCardRecord &card, int qnAns, int askTestMod)
{
    const bool sideBFirst = askTestMod & AskSideB;
    const bool a = qnAns == 0;
    FlashCardSide s = card.side(a ? 0 : 1);
    // The views take the stored value; "File" is resolved by the filler.
    s.libraryId = 0;
    s.reveal = a ? !sideBFirst : sideBFirst;
    s.silent = a ? sideBFirst : !sideBFirst;
    s.label = GetLangText(a ? QStringLiteral("%171%") : QStringLiteral("%174%")) + QLatin1Char(' ') +
              QString::number(card.flashcardnumber);
    s.readStatus = 1;
    s.title = a ? card.title : QString();
    s.imgFiles.clear();
    return s;
}

StudyDisplay StudyDisplay::decide(const FlashCardRecord &card, int askTestMod, GeneratedTests &tests,
                                  RandomSource &random)
{
    StudyDisplay d;
    const bool choiceCard = card.flashmod & 2;
    if (card.boxnumber > 1 && !choiceCard) {
        if (askTestMod & TestImage) {
            QString sideA, audio, pictures;
            if (tests.GetTestImage(card.id, sideA, audio, pictures) == 1) {
                d.kind = PictureTest;
                d.sideA = testSide(card);
                d.sideA.rtfText = sideA;
                d.sideA.audio = audio;
                d.sideA.flashtype = 9;
                d.sideA.percent = -20;
                d.sideA.imgFiles = pictures;
                d.stopPlaybackFirst = false;
                return d;
            }
        }
        const QString sideB = GeneratedTests::sideText(card.ansrtext, card.guid, 1);
        const QString sideA = GeneratedTests::sideText(card.qnrtext, card.guid, 0);
        QString fillDetail, fillText, meaningDetail, meaningText;
        const int fill =
            askTestMod & TestFillBlank ? tests.Getfill(card.id, sideB, sideA, fillDetail, fillText) : 0;
        const int meaning = askTestMod & TestChooseBest
                                ? tests.GetMeaning(card.id, sideB, sideA, meaningDetail, meaningText)
                                : 0;
        const bool sideBMedia = !card.ansImage.isEmpty() || !card.ansvideo.isEmpty();
        const Kind kind = pickTextTest(fill, meaning, sideBMedia, random);
        if (kind != CardItself) {
            d.kind = kind;
            d.sideA = testSide(card);
            d.sideA.rtfText = kind == FillTest ? fillText : meaningText;
            d.sideA.detail = kind == FillTest ? fillDetail : meaningDetail;
            d.sideA.flashtype = 1;
            d.sideA.percent = card.mediapercentb;
            d.focusSideA = true;
            return d;
        }
    }
    d.kind = CardItself;
    d.sideB = cardSide(card, 1, askTestMod);
    d.sideA = cardSide(card, 0, askTestMod);
    d.sideBVisible = card.flashmod & 1;
    return d;
}
