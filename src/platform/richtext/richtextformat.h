#pragma once

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

class QTextList;

// The formats of rich text as the rich text box reports and sets them, for any QTextCursor: what a
// paragraph's direction and alignment are, how a character format shows, and the format of a
// selection (one value, or none when the selection mixes several).
class RichTextFormat
{
public:
    // Colours as the program keeps them: red + 256 * green + 65536 * blue.
    static QColor colorFromValue(int value);
    static int valueFromColor(const QColor &color);

    // The font a character format shows in; what it leaves unset comes from the document.
    static QFont effectiveFont(const QTextCharFormat &format, const QFont &documentFont);
    static double pointSize(const QFont &font);

    // The direction a paragraph is laid out in; an automatic one follows its text.
    static Qt::LayoutDirection direction(const QTextBlock &block);
    // Where a paragraph's lines stand as seen: 0 left, 1 right, 2 centre, 3 justified.
    static int alignment(const QTextBlock &block);
    static Qt::Alignment alignmentFlags(int alignment);

    // The value getChar gives for every character of the selection (for a bare caret, the
    // format typing would use), or nullopt when they differ.
    template <typename Get>
    static auto commonChar(const QTextCursor &cursor, Get getChar)
        -> std::optional<decltype(getChar(QTextCharFormat(), QFont()))>;
    // The value getBlock gives for every paragraph the selection touches, or nullopt.
    template <typename Get>
    static auto commonBlock(const QTextCursor &cursor, Get getBlock)
        -> std::optional<decltype(getBlock(QTextBlock()))>;

    // Merges a character format into the selection, and into the format of its empty paragraphs
    // (their height); for a bare caret into the format typing will use.
    static void mergeChar(QTextCursor &cursor, const QTextCharFormat &modifier);
    // The paragraphs the selection touches, first to last.
    static QList<QTextBlock> blocks(const QTextCursor &cursor);
    static void setAlignment(QTextCursor &cursor, int alignment);
    static void setDirection(QTextCursor &cursor, Qt::LayoutDirection direction);

    // Whether a list takes one more paragraph. The toolkit marks every item of a list again for
    // each one that joins it, so a long list is held as a run of lists of one format, each of a
    // bounded length: one without numbers in short lists (nothing shows where one ends), a
    // numbered one in lists of a thousand (its numbers start again after each).
    static bool listTakesMore(const QTextList *list);
};

template <typename Get>
auto RichTextFormat::commonChar(const QTextCursor &cursor, Get getChar)
    -> std::optional<decltype(getChar(QTextCharFormat(), QFont()))>
{
    using T = decltype(getChar(QTextCharFormat(), QFont()));
    const QTextDocument *doc = cursor.document();
    if (!doc)
        return std::nullopt;
    const QFont docFont = doc->defaultFont();
    const auto valueOf = [&](const QTextCharFormat &f) { return getChar(f, effectiveFont(f, docFont)); };
    if (!cursor.hasSelection())
        return valueOf(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::optional<T> value;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= start || frag.position() >= end)
                continue;
            const T v = valueOf(frag.charFormat());
            if (!value)
                value = v;
            else if (!(*value == v))
                return std::nullopt;
        }
    }
    // A selection of paragraph ends alone reports the format at its start.
    if (!value) {
        QTextCursor at(cursor);
        at.setPosition(start);
        return valueOf(at.charFormat());
    }
    return value;
}

template <typename Get>
auto RichTextFormat::commonBlock(const QTextCursor &cursor, Get getBlock)
    -> std::optional<decltype(getBlock(QTextBlock()))>
{
    using T = decltype(getBlock(QTextBlock()));
    std::optional<T> value;
    for (const QTextBlock &b : blocks(cursor)) {
        const T v = getBlock(b);
        if (!value)
            value = v;
        else if (!(*value == v))
            return std::nullopt;
    }
    return value;
}
