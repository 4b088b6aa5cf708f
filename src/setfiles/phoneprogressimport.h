#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The progress the phone application sends home (.qdj): ASCII fields each ended by "@": the
// export's head (PhoneHeader, naming the set and its user), a number not used, the number of
// cards, and three fields a card: its id, the day number it is next asked, its box (16 bits).
// Whatever follows the last card is not read.
class PhoneProgressImport
{
public:
    struct Entry
    {
        int cardId = 0;
        int day = 0;
        int box = 0;
    };
    struct Progress
    {
        int setId = 0;
        int userId = 0;
        QList<Entry> entries;
    };
    enum class Refusal { None, Form, Box, Date, Set, Cards };

    // The file's content; none when a field is missing or cut short (no closing "@"), a number is
    // not a whole number of its width (the box 16 bits, the others 32), the head is not one, or
    // the count is below 0 (Form), when a box lies outside 0 to HighestBox (Box), or when a day
    // is no date SerialDate::isValid takes (Date).
    static std::optional<Progress> parse(const QByteArray &bytes, Refusal *why = nullptr);
    // Whether the database takes it: the set exists and is the user's, and every card is the set's.
    static Refusal check(const Progress &progress);
    // Writes every card's next ask date and box, in one transaction. Throws DbError.
    static void apply(const Progress &progress);

    // Reads, checks and applies a file named on the command line; a file for a user with a
    // password asks for it first. A file refused changes nothing and is named in a message with
    // the reason.
    static void ImportPhoneProgress(const QString &path);

    // Larger files are refused unread: the phone application's sets are far smaller (32,767
    // cards of the longest fields take about 1 MB).
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // The boxes a card can be in: "I know" from box 10, the last one a delay list can time,
    // retires it into box 11.
    static constexpr int HighestBox = 11;
};
