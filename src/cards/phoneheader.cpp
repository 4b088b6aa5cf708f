#include "phoneheader.h"

#include "core/serialdate.h"

QString PhoneHeader::make(int setId, int userId, int digits)
{
    return QString::number(setId).leftJustified(SetWidth, QLatin1Char(' ')) +
           QString::number(userId).leftJustified(UserWidth, QLatin1Char(' ')) + QString::number(digits);
}

int PhoneHeader::digitsOf(double random)
{
    return int(random * DigitsSpan) + LowestDigits;
}

std::optional<PhoneHeader::Ids> PhoneHeader::read(QStringView field)
{
    if (field.size() != Length)
        return std::nullopt;
    bool setOk = false;
    bool userOk = false;
    const int setId = field.mid(0, SetWidth).trimmed().toInt(&setOk);
    const int userId = field.mid(SetWidth, UserWidth).trimmed().toInt(&userOk);
    if (!setOk || !userOk || setId <= 0 || userId <= 0)
        return std::nullopt;
    return Ids{setId, userId};
}

int PhoneHeader::dayNumber(const QDate &date)
{
    return int(SerialDate::fromDate(date));
}
