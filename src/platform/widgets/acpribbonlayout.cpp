// The ribbon's layout: where each tab, category and button lies, mirrored for a right-to-left
// direction, and which of them a point is on.
#include "acpribbon.h"
#include "acpribbonparts.h"

#include <QAccessible>

#include <algorithm>

using namespace RibbonParts;

namespace RibbonParts {
// "&&" shows as "&"; a lone "&" marks an access key, which the ribbon has none of.
QString shownText(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out.append(c);
                ++i;
            }
            continue;
        }
        out.append(c);
    }
    return out;
}
} // namespace RibbonParts

int ACPRibbon::expandedHeight() const
{
    const QImage band = picture(Barra2);
    if (band.isNull())
        return DefaultExpandedHeight;
    return std::max(CollapsedHeight + 2 * CatMargin + CaptionStrip + IconSize,
                    int(band.height()) - BandPictureExcess);
}

QRect ACPRibbon::tabRect(const QString &id) const
{
    ensureLayout();
    for (const Tab &t : m_tabs) {
        if (t.id == id)
            return visual(t.rect);
    }
    return {};
}

QRect ACPRibbon::catRect(const QString &id) const
{
    ensureLayout();
    for (const Cat &c : m_cats) {
        if (c.id == id)
            return visual(c.rect);
    }
    return {};
}

QRect ACPRibbon::buttonRect(const QString &id) const
{
    ensureLayout();
    const int i = buttonIndex(id);
    return i < 0 ? QRect() : visual(m_buttons.at(i).rect);
}

QSize ACPRibbon::sizeHint() const
{
    return {640, m_expanded ? expandedHeight() : CollapsedHeight};
}

QStringList ACPRibbon::captionLines(const QString &caption) const
{
    QString text = shownText(caption);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        return {text.left(nl), text.mid(nl + 1).replace(QLatin1Char('\n'), QLatin1Char(' '))};
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(text) <= LineBreakWidth || !text.contains(QLatin1Char(' ')))
        return {text};
    // Break at the blank that gives the narrower wider line.
    qsizetype best = -1;
    int bestWidth = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const int w = std::max(fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    return {text.left(best), text.mid(best + 1)};
}

void ACPRibbon::invalidate()
{
    m_layoutValid = false;
    update();
    // The tabs and the buttons shown are what a screen reader finds in the ribbon.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void ACPRibbon::ensureLayout() const
{
    if (!m_layoutValid)
        layout();
}

// Everything is laid out left to right; visual() mirrors it for a right-to-left direction.
void ACPRibbon::layout() const
{
    const QFontMetrics fm(font());
    int x = FirstTabLeft;
    for (const Tab &t : m_tabs) {
        const int w = t.caption == CloseTabCaption
                          ? CloseTabWidth
                          : fm.horizontalAdvance(shownText(t.caption)) + 2 * TabPadding;
        t.rect = QRect(x, TabTop, w, CollapsedHeight - TabTop);
        x += w + TabGap;
    }

    for (const Cat &c : m_cats) {
        c.rect = QRect();
        c.dialogRect = QRect();
    }
    for (const Button &b : m_buttons) {
        b.rect = QRect();
        b.lines = captionLines(b.caption);
    }
    m_layoutValid = true;
    if (!m_expanded || m_currentTab < 0)
        return;

    const QString tab = m_tabs.at(m_currentTab).id;
    const int catTop = CollapsedHeight + CatMargin;
    const int catHeight = expandedHeight() - CollapsedHeight - 2 * CatMargin;
    const int buttonTop = catTop + 2;
    const int buttonHeight = catHeight - CaptionStrip - 4;
    x = FirstTabLeft;
    for (const Cat &c : m_cats) {
        if (c.tab != tab)
            continue;
        QList<const Button *> members;
        QList<int> widths;
        int inner = 0;
        for (const Button &b : m_buttons) {
            if (b.cat != c.id)
                continue;
            int w = ButtonMinWidth;
            for (const QString &line : std::as_const(b.lines))
                w = std::max(w, fm.horizontalAdvance(line) + ButtonPadding);
            if (b.more && b.lines.size() > 1)
                w = std::max(w, fm.horizontalAdvance(b.lines.last()) + 3 + GlyphWidth + ButtonPadding);
            members.append(&b);
            widths.append(w);
            inner += w + (members.size() > 1 ? ButtonGap : 0);
        }
        const int captionWidth = fm.horizontalAdvance(shownText(c.caption)) + 2 * TabPadding +
                                 (c.dialogButton ? DialogGlyphSize + 4 : 0);
        const int width = std::max(inner + 2 * CatPadding, captionWidth);
        c.rect = QRect(x, catTop, width, catHeight);
        if (c.dialogButton) {
            c.dialogRect = QRect(c.rect.right() - DialogGlyphSize - 2,
                                 c.rect.bottom() - (CaptionStrip + DialogGlyphSize) / 2 + 1, DialogGlyphSize,
                                 DialogGlyphSize);
        }
        int bx = x + CatPadding;
        if (m_buttonCenter)
            bx = x + (width - inner) / 2;
        for (qsizetype i = 0; i < members.size(); ++i) {
            members.at(i)->rect = QRect(bx, buttonTop, widths.at(i), buttonHeight);
            bx += widths.at(i) + ButtonGap;
        }
        x += width + CatGap;
    }
}

QRect ACPRibbon::visual(const QRect &logical) const
{
    if (logical.isNull() || !isRightToLeft())
        return logical;
    return QRect(width() - logical.x() - logical.width(), logical.y(), logical.width(), logical.height());
}

ACPRibbon::Hit ACPRibbon::hitAt(const QPoint &pos) const
{
    ensureLayout();
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (visual(m_tabs.at(i).rect).contains(pos))
            return {Part::Tab, int(i)};
    }
    if (!m_expanded)
        return {};
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (visual(m_buttons.at(i).rect).contains(pos))
            return {Part::Button, int(i)};
    }
    for (qsizetype i = 0; i < m_cats.size(); ++i) {
        if (visual(m_cats.at(i).dialogRect).contains(pos))
            return {Part::Dialog, int(i)};
    }
    for (qsizetype i = 0; i < m_cats.size(); ++i) {
        if (visual(m_cats.at(i).rect).contains(pos))
            return {Part::Cat, int(i)};
    }
    return {};
}

void ACPRibbon::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(e);
}
