#include "phonecardindex.h"

#include "core/settingsstore.h"

#include <cmath>

namespace {
QString indexField(qint64 value)
{
    return QString::number(value) + QLatin1Char('@');
}
} // namespace

PhoneCardIndex::PhoneCardIndex(const QString &header, int today)
    : m_head(header + QLatin1Char('@') + indexField(today))
{}

void PhoneCardIndex::addCard(int id, qint64 frontOffset, qint64 frontLength, qint64 backOffset,
                             qint64 backLength, int nextAskDay, int box)
{
    m_cards += indexField(id) + indexField(frontOffset) + indexField(frontLength) + indexField(backOffset) + indexField(backLength) +
               indexField(nextAskDay) + indexField(box);
    ++m_count;
}

QString PhoneCardIndex::line(std::optional<int> checkSumModulus) const
{
    const QString rest = m_head + indexField(m_count) + m_cards;
    if (!checkSumModulus)
        return rest;
    return indexField(checkSum(rest, *checkSumModulus)) + rest;
}

quint32 PhoneCardIndex::checkSum(const QString &text, int modulus)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        sum += quint32((quint64(text.at(i).unicode()) * quint64(i + 1)) % quint64(modulus));
    return sum;
}

int PhoneCardIndex::checkSumModulus()
{
    bool ok = false;
    const int value = GetDataValue(QLatin1String(ModulusSetting)).trimmed().toInt(&ok);
    return ok && value > 1 ? value : DefaultModulus;
}

int PhoneCardIndex::nextAskDay(const QVariant &nextAskDate, int today)
{
    bool ok = false;
    const double date = nextAskDate.toDouble(&ok);
    if (nextAskDate.isNull() || !ok || !(date > NoDate))
        return today - 1;
    return int(std::nearbyint(date)); // the default rounding takes halves to the even number
}
