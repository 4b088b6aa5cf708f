#pragma once

#include <QString>

// What the print window's options say, read once when Print is pressed.
struct PrintOptions
{
    enum List { AllCards = 0, AskedTodayBox1 = 1, AskedToday = 2, CardList = 3 };
    enum Sort {
        ById = 0,
        BoxDescending = 1,
        BoxAscending = 2,
        LastAskedDescending = 3,
        ByTitle = 4,
        ByNumber = 5
    };

    int list = AllCards;
    int sort = ById;
    QString cardIds; // "(id,id,...)" for CardList
    int start = 1;
    int end = 15;
    int groupSize = 0; // label above side A: 0 none, 1 the card's number, else units of this many
    bool black = false;
    int quality = 3; // the card bitmaps are this many times the base size
    int cardsPerPage = 15;
    int addEnters = 0;   // empty lines above side A's text
    double scaleA = 100; // per cent
    double scaleB = 100;
    bool sideB = true;
    bool sideA = true;
    bool removeEnters = false;
    bool pictures = true;
    bool detail = false;
    bool plainTexts = false; // gather the sides' plain texts too

    double scale(bool sideAScale) const { return sideAScale ? scaleA : scaleB; }

    // A typed scale: 150 or more, 0 or less, or no number at all print at 100.
    static double readScale(const QString &text);
    // A typed whole number; fallback when the text holds none.
    static int readNumber(const QString &text, int fallback);
};
