#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The card list of the current set as an HTML or text file, with the sound of each side as MP3
// files in a folder beside it, one file a side or all of them joined into All.MP3 (each clip made
// over in one format). This is the run of the export window without the window: it only reads
// cards.
class Mp3Export
{
public:
    // Which cards: those not known, known or asked in the last 24 hours, every card of the set,
    // or the cards ticked in the report window.
    enum List { NotKnownLastDay, KnownLastDay, AskedLastDay, AllCards, TickedCards };
    // The order: of adding, last asked first, highest box first, lowest box first, by title.
    enum Sort { ByAdding, LastAskedFirst, HighestBoxFirst, LowestBoxFirst, ByTitle };

    // At most this many cards go into one list.
    static constexpr int MaxCards = 200;
    // Characters of a side spoken at the most.
    static constexpr int SpeechLimit = 1000;

    struct Options
    {
        int list = NotKnownLastDay;
        QString tickedCardIds; // "(1,2,3)" for TickedCards
        int sort = ByAdding;
        bool html = true;
        bool soundA = false;
        bool soundB = false;
        bool merge = false;
        int repeatA = 1; // copies of a clip in All.MP3
        int repeatB = 1;
        bool speech = false;      // sides may be spoken by the speech program
        bool speechOnlyB = false; // side B is always spoken, its recording not used
        bool removeExample = false;
    };

    struct Result
    {
        bool written = false;
        int cards = 0;         // cards in the list
        int leftOut = 0;       // cards of the selection beyond MaxCards
        QStringList silentCards; // cards with a side asked for whose sound could not be made, named
        QStringList unplaced;  // clips not written as their folder could not be had
    };

    // The cards of the current set that the options select, in their order (all of them; the
    // run takes the first MaxCards). now is the end of the 24 hours. Throws DbError.
    static QList<int> selectCards(const Options &options, const QDateTime &now);

    // Writes the list at path and its clips in the media folder. The list replaces an earlier one,
    // and each clip an earlier file of its name, only once all are whole; whatever else the folder
    // holds stays. A failure or a stop (progress returning false; it is called with each card's
    // running number, and again and again while a side's speech is made) leaves earlier files as
    // they were and nothing that looks finished. When the folder cannot be had (a file stands at
    // its name) the list is written alone and its clips are named in unplaced. Throws DbError.
    static Result write(const Options &options, const QString &path, const QDateTime &now,
                        const std::function<bool(int n)> &progress = {});

    // The folder of the clips: the list's path less its last four characters (".htm", ".txt"),
    // followed by "_Files".
    static QString mediaFolderOf(const QString &path);
    // The file name proposed in the save dialog, with the type's extension.
    static QString proposedName(bool html, const QDate &today, int setId);

    // The pieces of the list, for one card's plain side texts (line breaks CR LF).
    static QString htmlHead(const QString &setName, const QString &userName, const QDateTime &now);
    static QString htmlEntry(const QString &a, const QString &b);
    static QString textEntry(const QString &a, const QString &b);
    // Side B without the line that holds side A's word as an example and what follows it.
    static QString removeExample(const QString &a, const QString &b);
    // At most two line breaks taken from the start.
    static QString withoutLeadingBreaks(QString text);
};
