#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class RichTextBox;

// The questions that the phone application shows in place of a card's side B when the sides are
// switched: choose the best match (side B's meaning, then the card's word among others) and fill
// in the blank (an example sentence of side B with the word taken out). The options are the
// first lines of side A of cards near the card in id order. The builders only read cards; they
// work in a scratch rich text box of their own, whose text positions count a line break as the
// two characters CR LF. A failing query gives no question.
class PhoneQuestions
{
public:
    // Results of GetMeaning: no question, a question without options, one with options.
    enum MeaningResult { NoQuestion = 0, Question = 1, QuestionWithOptions = 3 };

    static constexpr int MinWordLength = 2;
    static constexpr int KeyLength = 4;        // a longer word is looked for by its first four letters
    static constexpr int HeadLength = 5;       // the key this near the start opens the meaning
    static constexpr int MinMeaningBreak = 10; // an example line must follow at least 9 characters
    static constexpr int MinSentence = 30;     // shortest example sentence of a fill-in question
    static constexpr int MaxSentences = 100;   // more sentences than this give no fill-in question
    static constexpr int MinChoiceLength = 2;  // the first lines a choice question offers ...
    static constexpr int MaxChoiceLength = 20; // ... are this long
    static constexpr int MinDistractors = 2;   // fewer other options: none are shown

    // random gives values in [0, 1): the order of the nearby cards (one draw per card, in id
    // order), the sentence of a fill-in question and the place of the right answer.
    explicit PhoneQuestions(std::function<double()> random);
    ~PhoneQuestions();

    // The choice question for a card: sideB and sideA are the card's rich texts as ReadSideRtf
    // gives them, n the number of options wanted, the right one included (0 for none). The
    // question comes back as rich text; returns a MeaningResult.
    int GetMeaning(int cardId, const QString &sideB, const QString &sideA, int n, QString &question);
    // The fill-in question: same arguments; 1 when it was built with its options, else 0 (the
    // question text may then hold a question without options, which is not to be used).
    int Getfill(int cardId, const QString &sideB, const QString &sideA, int n, QString &question);

    // The text with every run of line breaks (CR LF) collapsed: six passes, each taking three
    // breaks in a row as two, so a run of up to 19 ends as 2.
    static QString DelEnter(QString text);
    // The word of a side's plain text as it is asked for and looked up: without the blanks at
    // either end, in lower case.
    static QString wordOf(const QString &text);

private:
    RichTextBox &box();
    int meaning(int cardId, const QString &sideB, const QString &sideA, int n, QString &question);
    int fill(int cardId, const QString &sideB, const QString &sideA, int n, QString &question);
    // The word and key of side A, its rich text as the right option; side B goes into the box.
    // False when side A gives no word to ask for.
    bool takeWord(const QString &sideA, const QString &sideB);
    // The first lines of side A of the cards near the card, at most n - 1 of them; with
    // lengthRule only those of 2 to 20 characters.
    QList<QString> distractors(int cardId, int n, bool lengthRule);
    // The question followed by the numbered options, the right one at a random place.
    QString withOptions(const QString &question, QList<QString> options);
    void removeFirst(int length);
    void replaceFrom(int position, const QString &rtf);
    void appendRtf(const QString &rtf);

    std::function<double()> m_random;
    std::unique_ptr<RichTextBox> m_box;
    QString m_word;  // side A's text, trimmed, in lower case
    QString m_key;   // its first four letters
    QString m_right; // side A's rich text
};
