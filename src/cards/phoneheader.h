#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// The head of the files the phone application takes and gives back: the index of its cards
// (Data/datainfo in the jar) and the progress file it sends home (.qdj). Both begin with the set
// id in 15 characters, the user id in 14, both written in decimal from the left and filled with
// blanks, and three digits that tell one export from another: 32 characters in all. Dates in
// those files are day numbers: whole days since 30 December 1899.
class PhoneHeader
{
public:
    static constexpr int Length = 32;
    static constexpr int SetWidth = 15;
    static constexpr int UserWidth = 14;
    // The three digits run from 100 to 989.
    static constexpr int LowestDigits = 100;
    static constexpr int DigitsSpan = 890;

    struct Ids
    {
        int setId = 0;
        int userId = 0;
    };

    // The head for a set and a user (ids of at most ten digits) and the digits; the digits of a
    // random draw r in [0, 1) are digitsOf(r).
    static QString make(int setId, int userId, int digits);
    static int digitsOf(double random);
    // The ids of a head as the progress file gives it back: exactly 32 characters, each id
    // (blanks at either end removed) a number above 0; nothing otherwise.
    static std::optional<Ids> read(QStringView field);

    // The day number of a date.
    static int dayNumber(const QDate &date);
};
