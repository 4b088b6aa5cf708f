#pragma once

#include <QList>
#include <QString>

#include <memory>

class RandomSource;
class RichTextBox;

// The builders of the tests the study view puts in place of a due card: choose the best match,
// fill in the blank and select the picture. Each takes the card and the nearby cards of the open
// set (the current set) and works in one hidden scratch rich text box; text positions count a
// line break as the two characters CR LF. A failing query or an unreadable text ends the build
// with no test.
class GeneratedTests
{
public:
    // Bits of the result of GetMeaning.
    enum MeaningResult { TestWordHidden = 1, TestOptionsBuilt = 2 };

    static constexpr int MaxOptions = 9;       // other cards' answers offered at most
    static constexpr int MinOptions = 5;       // fewer: no text test
    static constexpr int MaxChoiceLength = 20; // longest first line offered in the choice test
    static constexpr int MinPassage = 30;      // shortest passage of the fill-in test
    static constexpr int MaxPassages = 100;
    static constexpr int MaxPictures = 5; // other cards' pictures offered at most
    static constexpr int MinPictures = 3;

    explicit GeneratedTests(RandomSource &random);
    ~GeneratedTests();

    // The choose-the-best-match test. sideB: the card's side-B rich text (as ReadSideRtf gives
    // it); sideA: its side-A rich text. Gives the detail text with the answer labels and the test
    // text; returns 0 (no test), or TestOptionsBuilt plus TestWordHidden when the question no
    // longer shows the card's word.
    int GetMeaning(int cardId, const QString &sideB, const QString &sideA, QString &detail,
                   QString &testText);
    // The fill-in-the-blank test; same arguments; 1 built, 0 none.
    int Getfill(int cardId, const QString &sideB, const QString &sideA, QString &detail, QString &testText);
    // The select-the-picture test: gives the card's stored side-A rich text and audio file name
    // (also without a test) and the picture list for the card view's ImgFiles; 1 built, 0 none.
    int GetTestImage(int cardId, QString &sideA, QString &sideAAudio, QString &imgFiles);

    // A side's rich text as stored, or for "File" the side's text file in the current set: the
    // word "File" is never a card's text. An unreadable file gives the empty text.
    static QString sideText(const QString &stored, const QString &guid, int qnAns);

    // The set's other cards in a box, nearest id first, each shifted by a random 0 to 35 ids; with
    // withPicture only those with a side-B picture. One draw per card, in id order.
    QList<int> nearbyCards(int cardId, bool withPicture);

private:
    RichTextBox &box();
    int meaning(int cardId, const QString &sideB, const QString &sideA, QString &detail, QString &testText);
    int fill(int cardId, const QString &sideB, const QString &sideA, QString &detail, QString &testText);
    int picture(int cardId, QString &sideA, QString &sideAAudio, QString &imgFiles);
    // Loads a text into the box and keeps its first line (the whole text when it begins with a
    // line break); gives that line's rich and plain text.
    void firstLine(const QString &rtf, QString &lineRtf, QString &lineText);
    // The first lines of side A of nearby cards; with lengthRule only those of 2 to 20 characters.
    QList<QString> options(int cardId, bool lengthRule);
    // Places the right option at a random slot among the others, loads the question and adds the
    // option block with its labels. Returns the length of the question's plain text.
    int placeOptions(const QString &question, const QString &rightOption, QList<QString> options,
                     QString &detail);
    void removeFirst(int length);
    void replaceFrom(int position, const QString &rtf);

    RandomSource &m_random;
    std::unique_ptr<RichTextBox> m_box;
};
