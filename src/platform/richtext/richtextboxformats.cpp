// The character and paragraph formats of the selection, and the indents of the whole text.
#include "richtextbox.h"

#include "platform/widgets/windowutils.h"
#include "richtextformat.h"
#include "rtfreader.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

// The first-line indent of a paragraph in pixels (negative: a hanging indent).
double firstIndent(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    const QVariant listFi = f.property(RtfReader::ListFirstIndentProperty);
    return block.textList() && listFi.isValid() ? listFi.toDouble() : f.textIndent();
}

void setIndents(const QTextBlock &block, double left, double first)
{
    QTextBlockFormat f = block.blockFormat();
    f.setLeftMargin(left);
    // In a list the bullet stands in the room of a hanging first line.
    if (block.textList() && first < 0) {
        f.setProperty(RtfReader::ListFirstIndentProperty, first);
        f.setTextIndent(0);
    } else {
        f.clearProperty(RtfReader::ListFirstIndentProperty);
        f.setTextIndent(first);
    }
    QTextCursor(block).setBlockFormat(f);
}

} // namespace

void RichTextBox::mergeSelection(const QTextCharFormat &modifier)
{
    QTextCursor c = editCursor();
    RichTextFormat::mergeChar(c, modifier);
    setEditCursor(c);
}

std::optional<bool> RichTextBox::SelBold() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.bold(); });
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat m;
    m.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelection(m);
}

std::optional<bool> RichTextBox::SelItalic() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.italic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat m;
    m.setFontItalic(on);
    mergeSelection(m);
}

std::optional<bool> RichTextBox::SelUnderline() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.underline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat m;
    m.setFontUnderline(on);
    mergeSelection(m);
}

std::optional<bool> RichTextBox::SelStrikeThru() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.strikeOut(); });
}

void RichTextBox::setSelStrikeThru(bool on)
{
    QTextCharFormat m;
    m.setFontStrikeOut(on);
    mergeSelection(m);
}

std::optional<int> RichTextBox::SelColor() const
{
    return RichTextFormat::commonChar(editCursor(), [](const QTextCharFormat &f, const QFont &) {
        const QBrush b = f.foreground();
        return f.hasProperty(QTextFormat::ForegroundBrush) && b.style() != Qt::NoBrush
                   ? RichTextFormat::valueFromColor(b.color())
                   : 0;
    });
}

void RichTextBox::setSelColor(int color)
{
    QTextCharFormat m;
    m.setForeground(RichTextFormat::colorFromValue(color));
    mergeSelection(m);
}

int RichTextBox::SelBackColor() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &f, const QFont &) {
                                          const QBrush b = f.background();
                                          return f.hasProperty(QTextFormat::BackgroundBrush) &&
                                                         b.style() != Qt::NoBrush
                                                     ? RichTextFormat::valueFromColor(b.color())
                                                     : -1;
                                      })
        .value_or(-1);
}

void RichTextBox::setSelBackColor(int color)
{
    QTextCharFormat m;
    m.setBackground(color < 0 ? QBrush(Qt::NoBrush) : QBrush(RichTextFormat::colorFromValue(color)));
    mergeSelection(m);
}

std::optional<QString> RichTextBox::SelFontName() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.family(); });
}

void RichTextBox::setSelFontName(const QString &name)
{
    if (name.isEmpty())
        return;
    QTextCharFormat m;
    m.setFontFamilies(QStringList{name});
    mergeSelection(m);
}

std::optional<double> RichTextBox::SelFontSize() const
{
    return RichTextFormat::commonChar(
        editCursor(), [](const QTextCharFormat &, const QFont &f) { return RichTextFormat::pointSize(f); });
}

void RichTextBox::setSelFontSize(double points)
{
    if (!(points > 0))
        return;
    QTextCharFormat m;
    m.setFontPointSize(std::min(points, 1638.0));
    mergeSelection(m);
}

std::optional<int> RichTextBox::SelAlignment() const
{
    return RichTextFormat::commonBlock(editCursor(), &RichTextFormat::alignment);
}

void RichTextBox::setSelAlignment(int alignment)
{
    QTextCursor c = editCursor();
    RichTextFormat::setAlignment(c, alignment);
}

std::optional<bool> RichTextBox::SelBullet() const
{
    return RichTextFormat::commonBlock(editCursor(),
                                       [](const QTextBlock &b) { return b.textList() != nullptr; });
}

void RichTextBox::setSelBullet(bool on)
{
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c)) {
        const double left = b.blockFormat().leftMargin();
        const double first = firstIndent(b);
        if (on && !b.textList()) {
            // Join the bullet list of the paragraph before, if it has one.
            QTextList *list = b.previous().textList();
            if (list && list->format().style() == QTextListFormat::ListDisc &&
                RichTextFormat::listTakesMore(list)) {
                list->add(b);
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(0);
                QTextCursor(b).createList(lf);
            }
            const double hang = twipsToLength(m_bulletIndent);
            setIndents(b, left + first + hang, -hang);
        } else if (!on && b.textList()) {
            b.textList()->remove(b);
            setIndents(b, left, first);
        }
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelIndent() const
{
    return RichTextFormat::commonBlock(editCursor(), [](const QTextBlock &b) {
        return roundedTwips(b.blockFormat().leftMargin() + firstIndent(b));
    });
}

void RichTextBox::setSelIndent(int twipsValue)
{
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c)) {
        const double first = firstIndent(b);
        setIndents(b, twipsToLength(twipsValue) - first, first);
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelHangingIndent() const
{
    return RichTextFormat::commonBlock(editCursor(),
                                       [](const QTextBlock &b) { return -roundedTwips(firstIndent(b)); });
}

void RichTextBox::setSelHangingIndent(int twipsValue)
{
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c)) {
        const double start = b.blockFormat().leftMargin() + firstIndent(b);
        const double hang = twipsToLength(twipsValue);
        setIndents(b, start + hang, -hang);
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelRightIndent() const
{
    return RichTextFormat::commonBlock(
        editCursor(), [](const QTextBlock &b) { return roundedTwips(b.blockFormat().rightMargin()); });
}

void RichTextBox::setSelRightIndent(int twipsValue)
{
    QTextCursor c = editCursor();
    QTextBlockFormat f;
    f.setRightMargin(twipsToLength(twipsValue));
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c))
        QTextCursor(b).mergeBlockFormat(f);
    c.endEditBlock();
}

void RichTextBox::setWholeIndents(int leftTwips, int rightTwips)
{
    QTextDocument *doc = document();
    bool same = true;
    for (QTextBlock b = doc->begin(); b.isValid() && same; b = b.next()) {
        same = roundedTwips(b.blockFormat().leftMargin() + firstIndent(b)) == leftTwips &&
               roundedTwips(b.blockFormat().rightMargin()) == rightTwips;
    }
    if (same)
        return;
    QTextCursor c(doc);
    c.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const double first = firstIndent(b);
        setIndents(b, twipsToLength(leftTwips) - first, first);
        QTextBlockFormat f;
        f.setRightMargin(twipsToLength(rightTwips));
        QTextCursor(b).mergeBlockFormat(f);
    }
    c.endEditBlock();
}

int RichTextBox::BulletIndent() const
{
    return m_bulletIndent;
}

void RichTextBox::setBulletIndent(int twipsValue)
{
    m_bulletIndent = std::max(twipsValue, 0);
}

std::optional<bool> RichTextBox::selRightToLeft() const
{
    return RichTextFormat::commonBlock(
        editCursor(), [](const QTextBlock &b) { return RichTextFormat::direction(b) == Qt::RightToLeft; });
}

void RichTextBox::setSelRightToLeft(bool rightToLeft)
{
    QTextCursor c = editCursor();
    RichTextFormat::setDirection(c, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}
