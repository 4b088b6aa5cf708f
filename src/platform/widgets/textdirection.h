#pragma once

#include <QString>
#include <Qt>

// A path, a time or a number kept left to right wherever it stands, also inside a right-to-left
// line (a Unicode isolate): its "/", colons and brackets stay in place.
inline QString isolateLeftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069); // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
}

// A title, tag or group path kept in its own direction (that of its first strong character) inside
// a line of the other: "What?" keeps its "?" at its end in a Persian line.
inline QString isolateDirection(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2068) + text + QChar(0x2069); // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE
}

// A path kept left to right as one piece, also inside a right-to-left line. Nothing is put inside
// it, so that it is copied out of a message as it stands and read as it is written; a message box
// keeps it on one line (pathsOnOwnLines()).
inline QString isolatePath(const QString &path)
{
    return isolateLeftToRight(path);
}

// A label's text laid out in the given direction whatever letter each of its lines begins with: a
// label takes a line's direction from its first strong letter, so a Persian line that begins with
// the program's Latin name would read left to right. A mark leads each line.
inline QString inDirection(const QString &text, Qt::LayoutDirection direction)
{
    const QChar mark(direction == Qt::RightToLeft ? 0x200F : 0x200E); // RIGHT-TO-LEFT / LEFT-TO-RIGHT MARK
    QString marked = mark + text;
    marked.replace(QLatin1Char('\n'), QStringLiteral("\n") + mark);
    return marked;
}

// The text without the invisible marks that keep its pieces in their direction or on one line
// (isolates, embeddings, direction marks, word joiners): what a screen reader is given to read.
inline QString spokenText(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || u == 0x2060 ||
               (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}
