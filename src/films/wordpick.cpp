#include "wordpick.h"

bool IsWordChar(QChar c)
{
    const char16_t upper = c.toUpper().unicode();
    return (upper >= u'A' && upper <= u'Z') || c.unicode() > 128;
}

QString WordAtCaret(const QString &text, int caret)
{
    qsizetype start = qBound(0, caret, int(text.size()));
    while (start > 0 && IsWordChar(text.at(start - 1)))
        --start;
    qsizetype end = start;
    while (end < text.size() && IsWordChar(text.at(end)))
        ++end;
    return end - start < 2 ? QString() : text.mid(start, end - start);
}
