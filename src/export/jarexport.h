#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The phone application of the current set: a copy of the application's template jar (dd3.dat or
// dd4.dat in the data folder, which the program does not ship) with the cards added under Data/:
// their texts (Data/data, UTF-16LE), their index (Data/datainfo, PhoneCardIndex) and their sounds
// (Data/sound, PhoneSounds). This is the run of the export window without the window: it only
// reads cards.
class JarExport
{
public:
    // The card order: highest box first, order of adding, random, card number.
    enum Order { NoOrder = -1, BoxDescending, ByAdding, RandomOrder, ByNumber };
    enum Outcome { Written, TemplateMissing, TemplateNotJar, TemplateTooLarge, Stopped, Cancelled, Failed };

    static constexpr const char *UpdateTemplate = "dd3.dat"; // gives progress back: no check sum
    static constexpr const char *PlainTemplate = "dd4.dat";
    static constexpr int UpdateDays = 14; // the update copy takes the cards due within so many days
    static constexpr int MaxBox = 6;      // boxed cards above this box stay home
    // The run's scratch folder in the temporary folder: this and a random part (see LockedFolder).
    static constexpr const char *ScratchPrefix = "quendal-jar-";

    struct Options
    {
        int boxedCards = 0;    // cards of the boxes the run may take, counted by countBoxedCards
        int newCards = 20;     // new cards (box 0) that may follow them
        int maxFileSize = 200; // thousands of bytes of card texts; also the largest recording
        int maxSetup = 5;      // millions of bytes of counted sounds
        int order = BoxDescending;
        bool update = true; // the copy that sends progress back, with the cards due soon
        bool merge = false; // the back starts with the front
        bool audioA = false;
        bool audioB = false;
        bool speech = false;
        bool switchSides = false; // side B, or a question made from the card, in front
        bool fill = false;        // a fill-in question tried before the choice question
        int suggestions = 0;      // options of a question, the right one included; 0 none
    };

    struct Result
    {
        Outcome outcome = Failed;
        int cards = 0;
    };

    // The texts of one card on the phone and what its sounds are made from.
    struct CardTexts
    {
        QString front;
        QString back;
        QString frontSpeech;
        QString backSpeech;
        QString backWord;
    };

    // The boxed cards of the current set an export would take from: all enabled ones above box 0,
    // or for the update copy those due before today's day number plus UpdateDays. Throws DbError.
    static int countBoxedCards(bool update, const QDate &today);
    static QString templatePath(bool update);
    // set_user_month_day.jar, with characters that cannot stand in a file name replaced.
    static QString proposedName(const QString &setName, const QString &userName, const QDate &today);
    // a and b: the plain texts of sides A and B (line breaks CR LF); question: the plain text of
    // the generated question, empty for none.
    static CardTexts cardTexts(const QString &a, const QString &b, const QString &question, bool switchSides,
                               bool merge);

    // The whole run: the template checked, the cards taken in two phases (boxed cards up to box 6
    // in the chosen order, then new cards) within the count and size limits, the jar's path asked
    // (an empty answer cancels) and the jar written there whole. random gives values in [0, 1)
    // (the export's three digits first); progress is called with the number of cards taken
    // before each further card and again and again while a card's speech is made, and false
    // stops the run. Nothing is written unless the outcome is Written.
    static Result MakeJar(const Options &options, const QDateTime &now, const std::function<double()> &random,
                          const std::function<QString()> &askPath,
                          const std::function<bool(int taken)> &progress = {});
};
