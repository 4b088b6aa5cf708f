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
