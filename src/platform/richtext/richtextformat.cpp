#include "richtextformat.h"

#include <QTextDocument>
#include <QTextList>

QColor RichTextFormat::colorFromValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int RichTextFormat::valueFromColor(const QColor &color)
{
    return color.red() | color.green() << 8 | color.blue() << 16;
}

QFont RichTextFormat::effectiveFont(const QTextCharFormat &format, const QFont &documentFont)
{
    return format.font().resolve(documentFont);
}

double RichTextFormat::pointSize(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 0.75;
    return 12.0;
}

Qt::LayoutDirection RichTextFormat::direction(const QTextBlock &block)
{
    const Qt::LayoutDirection d = block.blockFormat().layoutDirection();
    return d == Qt::LayoutDirectionAuto ? block.textDirection() : d;
}

int RichTextFormat::alignment(const QTextBlock &block)
{
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return 3;
    if (a & Qt::AlignHCenter)
        return 2;
    bool right = a & Qt::AlignRight;
    // Without AlignAbsolute, left and right mean the start and end of the line.
    if (!(a & Qt::AlignAbsolute) && direction(block) == Qt::RightToLeft)
        right = !right;
    return right ? 1 : 0;
}

Qt::Alignment RichTextFormat::alignmentFlags(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case 2:
        return Qt::AlignHCenter;
    case 3:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

void RichTextFormat::mergeChar(QTextCursor &cursor, const QTextCharFormat &modifier)
{
    if (!cursor.hasSelection()) {
        cursor.mergeCharFormat(modifier);
        if (cursor.block().length() <= 1)
            cursor.mergeBlockCharFormat(modifier);
        return;
    }
    cursor.beginEditBlock();
    cursor.mergeCharFormat(modifier);
    for (const QTextBlock &b : blocks(cursor)) {
        if (b.length() <= 1) {
            QTextCursor c(b);
            c.mergeBlockCharFormat(modifier);
        }
    }
    cursor.endEditBlock();
}

QList<QTextBlock> RichTextFormat::blocks(const QTextCursor &cursor)
{
    QList<QTextBlock> result;
    const QTextDocument *doc = cursor.document();
    if (!doc)
        return result;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock b = doc->findBlock(start); b.isValid(); b = b.next()) {
        result.append(b);
        // A selection that ends just after a paragraph end does not reach the next paragraph.
        if (b.position() + b.length() >= end)
            break;
    }
    return result;
}

void RichTextFormat::setAlignment(QTextCursor &cursor, int alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignmentFlags(alignment));
    cursor.beginEditBlock();
    for (const QTextBlock &b : blocks(cursor)) {
        QTextCursor c(b);
        c.mergeBlockFormat(f);
    }
    cursor.endEditBlock();
}

void RichTextFormat::setDirection(QTextCursor &cursor, Qt::LayoutDirection direction)
{
    QTextBlockFormat f;
    f.setLayoutDirection(direction);
    cursor.beginEditBlock();
    for (const QTextBlock &b : blocks(cursor)) {
        QTextCursor c(b);
        c.mergeBlockFormat(f);
    }
    cursor.endEditBlock();
}

bool RichTextFormat::listTakesMore(const QTextList *list)
{
    constexpr int UnnumberedItems = 32;
    constexpr int NumberedItems = 1000;
    switch (list->format().style()) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return list->count() < NumberedItems;
    default:
        return list->count() < UnnumberedItems;
    }
}
