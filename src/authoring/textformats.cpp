#include "textformats.h"

#include "cards/richtexthelpers.h"
#include "platform/richtextbox.h"
#include "platform/richtextformat.h"

#include <QBrush>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

namespace {
void selectAll(RichTextBox &box)
{
    box.setSelStart(0);
    box.setSelLength(int(box.Text().size()));
}
} // namespace

bool TextFormats::isEmpty() const
{
    return !font && !size && !bold && !italic && !color && !backColor && !alignment && !direction;
}

void TextFormats::applyCharacters(RichTextBox &box) const
{
    QTextCursor cursor = box.textCursor();
    if (!cursor.hasSelection())
        return;
    QTextCharFormat m;
    bool any = false;
    if (font && !font->isEmpty()) {
        m.setFontFamilies(QStringList{*font});
        any = true;
    }
    if (size && *size > 0) {
        m.setFontPointSize(std::min(*size, 1638.0));
        any = true;
    }
    if (bold) {
        m.setFontWeight(*bold ? QFont::Bold : QFont::Normal);
        any = true;
    }
    if (italic) {
        m.setFontItalic(*italic);
        any = true;
    }
    if (color) {
        m.setForeground(RichTextFormat::colorFromValue(*color));
        any = true;
    }
    if (backColor) {
        m.setBackground(*backColor < 0 ? QBrush(Qt::NoBrush)
                                       : QBrush(RichTextFormat::colorFromValue(*backColor)));
        any = true;
    }
    if (!any)
        return;
    RichTextFormat::mergeChar(cursor, m);
    box.setTextCursor(cursor);
}

void TextFormats::applyToWhole(RichTextBox &box) const
{
    selectAll(box);
    applyCharacters(box);
    if (alignment)
        box.setSelAlignment(*alignment);
    if (direction == ByContent) {
        SetTextDirection(box);
    } else if (direction) {
        selectAll(box);
        box.setSelRightToLeft(*direction == RightToLeft);
    }
    box.setSelStart(0);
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
    applyCharacters(box);
    if (direction && direction != ByContent)
        SetParagraphDirection(qint16(*direction), box);
    if (alignment)
        box.setSelAlignment(*alignment);
}
