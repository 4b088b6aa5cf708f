#include "messagelayout.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {
constexpr char16_t LeftToRightIsolate = 0x2066;
constexpr char16_t FirstIsolate = 0x2066; // LEFT-TO-RIGHT, RIGHT-TO-LEFT and FIRST STRONG ISOLATE
constexpr char16_t LastIsolate = 0x2068;
constexpr char16_t PopIsolate = 0x2069;

// The end (one past its closing mark) of the isolate that opens at start.
qsizetype isolateEnd(const QString &text, qsizetype start)
{
    int depth = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= FirstIsolate && u <= LastIsolate)
            ++depth;
        else if (u == PopIsolate && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// A span that names a file or folder: one with a path separator, at which a line could break.
bool isPath(QStringView span)
{
    return span.contains(u'/') || span.contains(u'\\');
}

// Punctuation that belongs to the words before it: it stays on their line.
bool closingPunctuation(QChar c)
{
    return c.isPunct() && c.category() != QChar::Punctuation_Open &&
           c.category() != QChar::Punctuation_InitialQuote;
}

bool holdsPath(const QString &line)
{
    for (qsizetype i = line.indexOf(QChar(LeftToRightIsolate)); i >= 0;
         i = line.indexOf(QChar(LeftToRightIsolate), i + 1)) {
        const qsizetype end = isolateEnd(line, i);
        if (isPath(QStringView(line).mid(i, end - i)))
            return true;
    }
    return false;
}
} // namespace

QString pathsOnOwnLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).unicode() != LeftToRightIsolate) {
            out += text.at(i++);
            continue;
        }
        const qsizetype end = isolateEnd(text, i);
        const QStringView span = QStringView(text).mid(i, end - i);
        if (!isPath(span)) {
            out += span;
            i = end;
            continue;
        }
        // The line before ends here, without the blanks that led to the path.
        while (!out.isEmpty() && out.back() != u'\n' && out.back().isSpace())
            out.chop(1);
        if (!out.isEmpty() && out.back() != u'\n')
            out += u'\n';
        out += span;
        i = end;
        while (i < text.size() && closingPunctuation(text.at(i)))
            out += text.at(i++);
        // The words after it begin the next line.
        qsizetype next = i;
        while (next < text.size() && text.at(next) != u'\n' && text.at(next).isSpace())
            ++next;
        if (next < text.size() && text.at(next) != u'\n') {
            out += u'\n';
            i = next;
        }
    }
    return out;
}

int widestUnbrokenPiece(const QFontMetrics &metrics, const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString &line : pathsOnOwnLines(text).split(QLatin1Char('\n'))) {
        if (holdsPath(line)) {
            widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
            continue;
        }
        for (const QString &word : line.split(space, Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

namespace {
enum class Strong { None, Latin, Other };

Strong strongOf(QChar c)
{
    if (!c.isLetter())
        return Strong::None;
    return c.script() == QChar::Script_Latin ? Strong::Latin : Strong::Other;
}

bool asciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isolateOpens(QChar c)
{
    return c.unicode() >= FirstIsolate && c.unicode() <= LastIsolate;
}

// The first strong letter from i on, in step's direction, on the same line, outside isolates.
Strong strongFrom(const QString &text, qsizetype i, int step)
{
    int depth = 0;
    for (; i >= 0 && i < text.size() && text.at(i) != u'\n'; i += step) {
        const QChar c = text.at(i);
        if (isolateOpens(c) || c.unicode() == PopIsolate) {
            depth += (isolateOpens(c) ? 1 : -1) * step;
            continue;
        }
        if (depth > 0)
            continue;
        const Strong s = strongOf(c);
        if (s != Strong::None)
            return s;
    }
    return Strong::None;
}

// Whether the word (what no blank parts) around text[begin, end) holds a Latin letter.
bool inLatinWord(const QString &text, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin - 1;
         i >= 0 && !text.at(i).isSpace() && !isolateOpens(text.at(i)) && text.at(i).unicode() != PopIsolate;
         --i) {
        if (strongOf(text.at(i)) == Strong::Latin)
            return true;
    }
    for (qsizetype i = end; i < text.size() && !text.at(i).isSpace() && !isolateOpens(text.at(i)) &&
                            text.at(i).unicode() != PopIsolate;
         ++i) {
        if (strongOf(text.at(i)) == Strong::Latin)
            return true;
    }
    return false;
}
} // namespace

QString numbersInDigits(const QString &text, QChar zero, QChar decimalPoint)
{
    if (zero == u'0')
        return text;
    QString out = text;
    int depth = 0;
    for (qsizetype i = 0; i < out.size();) {
        const QChar c = out.at(i);
        if (isolateOpens(c) || c.unicode() == PopIsolate) {
            depth = std::max(0, depth + (isolateOpens(c) ? 1 : -1));
            ++i;
            continue;
        }
        // A number: digits with points between them, or a point before digits (".083").
        const auto pointBeforeDigit = [&out](qsizetype k) {
            return out.at(k) == u'.' && k + 1 < out.size() && asciiDigit(out.at(k + 1));
        };
        const bool leadingPoint = pointBeforeDigit(i) && (i == 0 || !out.at(i - 1).isLetterOrNumber());
        if (depth > 0 || !(asciiDigit(c) || leadingPoint)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < out.size() && (asciiDigit(out.at(end)) || pointBeforeDigit(end)))
            ++end;
        const bool latin = inLatinWord(out, i, end) || (strongFrom(out, i - 1, -1) == Strong::Latin &&
                                                        strongFrom(out, end, 1) != Strong::Other);
        if (!latin) {
            for (qsizetype k = i; k < end; ++k) {
                const QChar d = out.at(k);
                out[k] = d == u'.' ? decimalPoint : QChar(char16_t(zero.unicode() + (d.unicode() - u'0')));
            }
        }
        i = end;
    }
    return out;
}
