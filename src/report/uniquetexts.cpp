#include "uniquetexts.h"

#include <QStringList>

#include <limits>

void UniqueTexts::clear()
{
    m_taken.clear();
    m_skip.clear();
}

QString UniqueTexts::nextCandidate(const QString &text)
{
    if (text.endsWith(QLatin1Char(')'))) {
        // The number stands between the first "(" and the final ")".
        const qsizetype open = text.indexOf(QLatin1Char('(')) + 1; // 0 when there is none
        bool ok = false;
        const qint64 n = text.mid(open, text.size() - 1 - open).trimmed().toLongLong(&ok);
        if (ok && n < std::numeric_limits<qint64>::max())
            return text.left(open) + QString::number(n + 1) + QLatin1Char(')');
    }
    return text + QStringLiteral(" (2)");
}

namespace {
// The taken text `far` (lower case) in the letter case of `text`: the steps of a run only add or
// change blanks, digits and brackets at the end, so the text's own letters carry over. A null
// text when they cannot be told apart.
QString inCaseOf(const QString &text, const QString &key, const QString &far)
{
    if (text.size() != key.size())
        return QString();
    qsizetype same = 0;
    while (same < key.size() && same < far.size() && key.at(same) == far.at(same))
        ++same;
    QString cased = text.left(same) + far.mid(same);
    return cased.toLower() == far ? cased : QString();
}
} // namespace

QString UniqueTexts::add(QString text)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        text.truncate(cr);
    QString key = text.toLower();
    QStringList passed;
    while (m_taken.contains(key)) {
        passed << key;
        const auto skip = m_skip.constFind(key);
        if (skip != m_skip.constEnd()) {
            const QString cased = inCaseOf(text, key, *skip);
            if (!cased.isNull()) {
                text = cased;
                key = *skip;
                continue;
            }
        }
        text = nextCandidate(text);
        key = text.toLower();
    }
    m_taken.insert(key);
    for (const QString &p : passed)
        m_skip.insert(p, key);
    return text;
}
