// The ribbon's painting: the band, the tabs, the categories and the buttons, from the theme's
// pictures or, where one is missing, a plain stand-in in the ribbon's colours.
#include "acpribbon.h"
#include "acpribbonparts.h"

#include "imagelist.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace RibbonParts;

// Left end, centre stretched to the width, right end, each scaled to the height. False when a
// picture is missing, so the caller draws its stand-in.
void ACPRibbon::drawSlices(QPainter &p, const QRect &r, int left, int centre, int right) const
{
    const QImage l = picture(left), c = picture(centre), rt = picture(right);
    const int lw = l.isNull() ? 0 : std::min(l.width(), r.width() / 2);
    const int rw = rt.isNull() ? 0 : std::min(rt.width(), r.width() / 2);
    if (!c.isNull())
        p.drawImage(QRect(r.left() + lw, r.top(), r.width() - lw - rw, r.height()), c);
    if (lw > 0)
        p.drawImage(QRect(r.left(), r.top(), lw, r.height()), l);
    if (rw > 0)
        p.drawImage(QRect(r.right() - rw + 1, r.top(), rw, r.height()), rt);
}

void ACPRibbon::drawBand(QPainter &p, const QRect &r) const
{
    if (picture(Barra2).isNull()) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, m_colors.back.lighter(150));
        g.setColorAt(1, m_colors.back.lighter(115));
        p.fillRect(r, g);
        return;
    }
    drawSlices(p, r, BarraLeft, Barra2, BarraRight);
}

void ACPRibbon::drawTab(QPainter &p, int index) const
{
    const Tab &t = m_tabs.at(index);
    const QRect r = visual(t.rect);
    const bool current = m_expanded && index == m_currentTab;
    const bool hot = m_hover == Hit{Part::Tab, index};
    if (current || hot) {
        const int first = current ? Tab_left : Tab_left_over;
        if (picture(first + 1).isNull()) {
            p.setPen(m_colors.fore);
            p.setBrush(current ? m_colors.back.lighter(150) : m_colors.back.lighter(120));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, 3), 3, 3);
        } else {
            // The current tab reaches one pixel into the band so that the two join.
            drawSlices(p, current ? r.adjusted(0, 0, 0, 1) : r, first, first + 1, first + 2);
        }
    }
    const QColor colour = current ? m_colors.currentTabCaption : m_colors.tabCaption;
    if (t.caption == CloseTabCaption) {
        // The collapse tab shows a chevron instead of its caret.
        QPainterPath path;
        const QPointF c = QRectF(r).center();
        path.moveTo(c.x() - 4, c.y() + 2);
        path.lineTo(c.x(), c.y() - 2);
        path.lineTo(c.x() + 4, c.y() + 2);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
        return;
    }
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, shownText(t.caption));
}

void ACPRibbon::drawCat(QPainter &p, int index) const
{
    const Cat &c = m_cats.at(index);
    const QRect r = visual(c.rect);
    bool hot = false;
    if (m_hover.part == Part::Cat || m_hover.part == Part::Dialog)
        hot = m_hover.index == index;
    else if (m_hover.part == Part::Button)
        hot = m_buttons.at(m_hover.index).cat == c.id;
    const int first = hot ? Cat_Left_on : Cat_Left_off;
    const QRect strip(r.left(), r.bottom() - CaptionStrip + 1, r.width(), CaptionStrip);
    if (picture(first + 1).isNull()) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_colors.back.darker(hot ? 140 : 120));
        p.setBrush(QColor(255, 255, 255, hot ? 90 : 50));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.fillRect(strip.adjusted(1, 0, -1, -1), m_colors.back.lighter(hot ? 120 : 108));
        p.restore();
    } else {
        drawSlices(p, r, first, first + 1, first + 2);
    }

    QRect textRect = strip;
    if (c.dialogButton) {
        const QRect dialog = visual(c.dialogRect);
        const int state = m_pressed == Hit{Part::Dialog, index} ? Cat_Dlg_on
                          : m_hover == Hit{Part::Dialog, index} ? Cat_Dlg_over
                                                                : Cat_Dlg;
        const QImage glyph = picture(state);
        if (glyph.isNull()) {
            p.setPen(m_colors.categoryCaption);
            p.drawRect(dialog.adjusted(3, 3, -4, -4));
        } else {
            p.drawImage(dialog, glyph);
        }
        const int room = DialogGlyphSize + 4;
        textRect = isRightToLeft() ? strip.adjusted(room, 0, 0, 0) : strip.adjusted(0, 0, -room, 0);
    }
    p.setPen(m_colors.categoryCaption);
    const QString text = fontMetrics().elidedText(shownText(c.caption), Qt::ElideRight, textRect.width() - 4);
    p.drawText(textRect, Qt::AlignCenter, text);
}

void ACPRibbon::drawGlyph(QPainter &p, const QRect &r, bool hot) const
{
    const QImage glyph = picture(hot ? Glip_on : Glip_off);
    if (!glyph.isNull()) {
        p.drawImage(r, glyph);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colors.buttonCaption);
    p.drawPolygon(QPolygonF({QPointF(r.left(), r.top()), QPointF(r.right() + 1, r.top()),
                             QPointF(r.left() + r.width() / 2.0, r.bottom() + 1)}));
    p.restore();
}

void ACPRibbon::drawButton(QPainter &p, int index) const
{
    const Button &b = m_buttons.at(index);
    const QRect logical = b.rect;
    const QRect r = visual(logical);
    const bool hot = b.enabled && m_hover == Hit{Part::Button, index};
    const bool down = hot && m_pressed == Hit{Part::Button, index};
    if (hot) {
        const int first = down ? Button_left_over : Button_left;
        if (picture(first + 1).isNull()) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(down ? QColor(194, 118, 43) : QColor(219, 206, 153));
            p.setBrush(down ? QColor(254, 193, 129) : QColor(255, 231, 162));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            p.restore();
        } else {
            drawSlices(p, r, first, first + 1, first + 2);
        }
    }

    if (m_imageList && !b.pictureKey.isEmpty()) {
        const QIcon icon = m_imageList->picture(b.pictureKey);
        if (!icon.isNull()) {
            const QRect iconRect(r.left() + (r.width() - IconSize) / 2, r.top() + IconTop, IconSize,
                                 IconSize);
            icon.paint(&p, iconRect, Qt::AlignCenter, b.enabled ? QIcon::Normal : QIcon::Disabled);
        }
    }

    const QFontMetrics fm = fontMetrics();
    const int lineHeight = fm.height();
    int y = logical.top() + IconTop + IconSize + 2;
    QColor captionColour = m_colors.buttonCaption;
    if (!b.enabled) {
        // Half way to the band's colour: readable on every theme, plainly not active.
        const QColor back = m_colors.back;
        captionColour =
            QColor((captionColour.red() + back.red()) / 2, (captionColour.green() + back.green()) / 2,
                   (captionColour.blue() + back.blue()) / 2);
    }
    p.setPen(captionColour);
    for (qsizetype i = 0; i < b.lines.size(); ++i) {
        const QString &line = b.lines.at(i);
        const bool last = i == b.lines.size() - 1;
        QRect lineRect(logical.left(), y, logical.width(), lineHeight);
        if (last && b.more && b.lines.size() > 1) {
            // The mark follows the second line.
            const int textWidth = fm.horizontalAdvance(line);
            const int left = logical.left() + (logical.width() - textWidth - 3 - GlyphWidth) / 2;
            lineRect = QRect(left, y, textWidth, lineHeight);
            drawGlyph(p,
                      visual(QRect(left + textWidth + 3, y + (lineHeight - GlyphHeight) / 2 + 1, GlyphWidth,
                                   GlyphHeight)),
                      hot);
            p.setPen(captionColour);
        }
        p.drawText(visual(lineRect), Qt::AlignCenter, line);
        y += lineHeight;
    }
    if (b.more && b.lines.size() <= 1) {
        const QRect mark(logical.left() + (logical.width() - GlyphWidth) / 2, y + 3, GlyphWidth, GlyphHeight);
        drawGlyph(p, visual(mark), hot);
    }
}

void ACPRibbon::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter p(this);
    // Captions read in the ribbon's direction, not the application's: a Persian caption that
    // begins with a Latin word ("MP3 ...") still reads right to left.
    p.setLayoutDirection(layoutDirection());
    p.fillRect(rect(), m_colors.back);
    if (m_expanded)
        drawBand(p, QRect(0, CollapsedHeight, width(), height() - CollapsedHeight));
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        drawTab(p, int(i));
    if (!m_expanded || m_currentTab < 0) {
        drawKeyboardFrame(p);
        return;
    }
    const QString tab = m_tabs.at(m_currentTab).id;
    for (qsizetype i = 0; i < m_cats.size(); ++i) {
        if (m_cats.at(i).tab == tab)
            drawCat(p, int(i));
    }
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons.at(i).rect.isNull())
            drawButton(p, int(i));
    }
    drawKeyboardFrame(p);
}

void ACPRibbon::drawKeyboardFrame(QPainter &p) const
{
    const QString id = keyboardItem();
    if (id.isEmpty())
        return;
    const QRect r = keyboardOnTab() ? tabRect(id) : buttonRect(id);
    p.save();
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    p.restore();
}
