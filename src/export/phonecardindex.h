#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The index of the cards in the phone application (Data/datainfo): one line of ASCII fields, each
// followed by "@": the head of the export (PhoneHeader), its day number, the number of cards and
// seven fields a card (id, offset and length in bytes of its front and back texts in Data/data,
// the day it is next asked, its box). A copy that cannot send its progress back starts with a
// check sum over the rest of the line, which the phone application checks with the same modulus.
class PhoneCardIndex
{
public:
    // The modulus of the check sum: the datavalues row of this name, else the default.
    static constexpr const char *ModulusSetting = "phonechecksummodulus";
    static constexpr int DefaultModulus = 9973;
    // Dates up to this (as serial days) are no dates: such a card is due yesterday.
    static constexpr double NoDate = 10;

    PhoneCardIndex(const QString &header, int today);

    // The texts' places in Data/data are given as byte offsets and byte lengths.
    void addCard(int id, qint64 frontOffset, qint64 frontLength, qint64 backOffset, qint64 backLength,
                 int nextAskDay, int box);
    int count() const { return m_count; }
    // The whole line; with a modulus, the check sum and "@" go in front of it.
    QString line(std::optional<int> checkSumModulus = std::nullopt) const;

    // Each character's code times its position (from 1) reduced by the modulus, added up in 32
    // bits (a total beyond them wraps around).
    static quint32 checkSum(const QString &text, int modulus);
    // The modulus in use: the setting when it is a number above 1.
    static int checkSumModulus();
    // The card's next ask date rounded to the nearest day (exactly noon to the even day); a card
    // without a date is due yesterday.
    static int nextAskDay(const QVariant &nextAskDate, int today);

private:
    QString m_head; // header, today
    QString m_cards;
    int m_count = 0;
};
