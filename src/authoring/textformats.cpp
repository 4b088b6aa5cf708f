#include "textformats.h"

#include "cards/richtexthelpers.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/richtextformat.h"

#include <QBrush>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

bool TextFormats::isEmpty() const
{
    return !font && !size && !bold && !italic && !color && !backColor && !alignment && !direction;
}

void TextFormats::applyCharacters(QTextCursor &selection) const
{
    if (!selection.hasSelection())
        return;
    QTextCharFormat m;
    if (font && !font->isEmpty())
        m.setFontFamilies(QStringList{*font});
    if (size && *size > 0)
        m.setFontPointSize(std::min(*size, 1638.0));
    if (bold)
        m.setFontWeight(*bold ? QFont::Bold : QFont::Normal);
    if (italic)
        m.setFontItalic(*italic);
    if (color)
        m.setForeground(RichTextFormat::colorFromValue(*color));
    if (backColor)
        m.setBackground(*backColor < 0 ? QBrush(Qt::NoBrush)
                                       : QBrush(RichTextFormat::colorFromValue(*backColor)));
    if (!m.properties().isEmpty())
        RichTextFormat::mergeChar(selection, m);
}

void TextFormats::applyToWhole(RichTextBox &box) const
{
    // On the document itself: the box's caret and view need not follow every step.
    QTextCursor all(box.document());
    all.select(QTextCursor::Document);
    applyCharacters(all);
    if (alignment)
        RichTextFormat::setAlignment(all, *alignment);
    if (direction == ByContent)
        SetTextDirection(box);
    else if (direction)
        RichTextFormat::setDirection(all, *direction == RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void TextFormats::applyToSelection(RichTextBox &box) const
{
    if (direction == ByContent) {
        const int start = box.SelStart();
        const int length = box.SelLength();
        SetTextDirection(box);
        box.setSelStart(start);
        box.setSelLength(length);
    }
    if (box.SelLength() == 0)
        return;
    QTextCursor selection = box.textCursor();
    applyCharacters(selection);
    box.setTextCursor(selection);
    if (direction && direction != ByContent)
        SetParagraphDirection(qint16(*direction), box);
    if (alignment)
        box.setSelAlignment(*alignment);
}
