#include "sheetattributes.h"

#include "platform/files/pathutils.h"

namespace {
constexpr QChar AttributeQuote = QLatin1Char('"');
const QLatin1String TextAudio("textaudioside");

QString sideWord(int qnAns)
{
    return qnAns == 0 ? QStringLiteral("sidea") : QStringLiteral("sideb");
}

// The first place of a name, ignoring case. The audio names also stand inside the in-text clip
// names ("textaudiosidea1"), and such a place is not the side's audio item.
qsizetype findName(const QString &text, const QString &name, bool audio)
{
    for (qsizetype p = text.indexOf(name, 0, Qt::CaseInsensitive); p >= 0;
         p = text.indexOf(name, p + 1, Qt::CaseInsensitive)) {
        if (!audio || p < 4 || QStringView(text).mid(p - 4, 4).compare(u"text", Qt::CaseInsensitive) != 0)
            return p;
    }
    return -1;
}

// The text of a braced item up to the next "}"; found tells whether the item is named at all.
// The answers' name also ends the correct answer's, and such a place is not the answers item: a
// cell with only its correct answer would otherwise ask to choose among that one answer.
QString braced(const QString &text, const QLatin1String &opening, bool *found, bool *closed)
{
    const QLatin1String correct("correct");
    qsizetype p = text.indexOf(opening, 0, Qt::CaseInsensitive);
    while (p >= correct.size() && !opening.startsWith(correct) &&
           QStringView(text).mid(p - correct.size(), correct.size()).compare(correct, Qt::CaseInsensitive) ==
               0)
        p = text.indexOf(opening, p + 1, Qt::CaseInsensitive);
    *found = p >= 0;
    *closed = false;
    if (p < 0)
        return QString();
    const qsizetype start = p + opening.size();
    const qsizetype end = text.indexOf(QLatin1Char('}'), start);
    if (end < 0)
        return QString();
    *closed = true;
    return text.mid(start, end - start);
}
} // namespace

QString SheetAttributes::name(Key key, int qnAns)
{
    static const char *const keys[] = {"image", "audio", "video", "group", "tag"};
    return QLatin1String(keys[key]) + sideWord(qnAns);
}

SheetAttributes::Item SheetAttributes::item(const QString &text, Key key, int qnAns)
{
    Item item;
    if ((key == Group || key == Tag) && qnAns != 0)
        return item;
    const QString n = name(key, qnAns);
    const qsizetype p = findName(text, n, key == Audio);
    if (p < 0)
        return item;
    const qsizetype start = p + n.size() + 3;
    const qsizetype end = start <= text.size() ? text.indexOf(AttributeQuote, start) : -1;
    if (end < 0) {
        item.unclosed = true;
        return item;
    }
    // Cut from the text as written: a path's letters keep their case.
    const QString value = text.mid(start, end - start);
    if (value.isEmpty())
        return item;
    item.found = true;
    item.value = key == Group || key == Tag ? value.toLower() : ToSlashes(value);
    return item;
}

QList<SheetAttributes::Clip> SheetAttributes::clips(const QString &text, int qnAns)
{
    QList<Clip> clips;
    const QString n = TextAudio + (qnAns == 0 ? QLatin1Char('a') : QLatin1Char('b'));
    // The next quote from a place; places only grow, so a quote found serves every item before
    // it and each stretch of the text is searched once.
    qsizetype searchedFrom = -1;
    qsizetype quote = -1;
    const auto quoteFrom = [&](qsizetype from) {
        if (searchedFrom < 0 || from < searchedFrom || (quote >= 0 && quote < from)) {
            quote = text.indexOf(AttributeQuote, from);
            searchedFrom = from;
        }
        return quote;
    };
    for (qsizetype p = text.indexOf(n, 0, Qt::CaseInsensitive); p >= 0;
         p = text.indexOf(n, p + 1, Qt::CaseInsensitive)) {
        // The first ":=" after the name counts when it begins at most two characters after it.
        const qsizetype afterName = p + n.size();
        qsizetype assign = -1;
        for (qsizetype k = afterName; k <= afterName + 2 && k + 1 < text.size(); ++k) {
            if (text.at(k) == QLatin1Char(':') && text.at(k + 1) == QLatin1Char('=')) {
                assign = k;
                break;
            }
        }
        if (assign < 0)
            continue;
        bool ok = false;
        const int number = text.mid(afterName, assign - afterName).toInt(&ok);
        if (!ok || number < 1)
            continue;
        const qsizetype start = assign + 3;
        const qsizetype end = start < text.size() ? quoteFrom(start + 1) : -1;
        if (end < 0)
            continue;
        clips.append({number, ToSlashes(text.mid(start, end - start))});
    }
    return clips;
}

SheetAttributes::Answers SheetAttributes::answers(const QString &text)
{
    Answers a;
    bool found = false;
    bool closed = false;
    const QString list = braced(text, QLatin1String("answers:={"), &found, &closed);
    if (found && !closed)
        a.unclosed << QStringLiteral("answers");
    if (closed) {
        a.found = true;
        a.answers = list.split(QLatin1Char('|'));
    }
    a.correct = braced(text, QLatin1String("correctanswer:={"), &found, &closed);
    if (found && !closed)
        a.unclosed << QStringLiteral("correctanswer");
    return a;
}
