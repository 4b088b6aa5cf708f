// The ribbon under the mouse: hover, tooltips, clicks on tabs, buttons and dialog launchers, and
// text dropped on it.
#include "acpribbon.h"
#include "afterdrop.h"

#include "platform/clipboard/droppeddata.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

void ACPRibbon::setHover(const Hit &hit)
{
    if (hit == m_hover)
        return;
    m_hover = hit;
    update();
}

bool ACPRibbon::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const Hit hit = hitAt(help->pos());
        if (hit.part == Part::Button && !m_buttons.at(hit.index).toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), m_buttons.at(hit.index).toolTip, this,
                               visual(m_buttons.at(hit.index).rect));
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}

void ACPRibbon::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Hit hit = hitAt(e->position().toPoint());
    if (hit.part == Part::Tab) {
        pressTab(m_tabs.at(hit.index).id);
        return;
    }
    if (hit.part == Part::Button && !m_buttons.at(hit.index).enabled)
        return;
    if (hit.part == Part::Button || hit.part == Part::Dialog) {
        m_pressed = hit;
        update();
    }
}

void ACPRibbon::pressTab(const QString &id)
{
    const auto at = std::find_if(m_tabs.cbegin(), m_tabs.cend(), [&](const Tab &t) { return t.id == id; });
    if (at == m_tabs.cend())
        return;
    m_currentTab = int(at - m_tabs.cbegin());
    invalidate();
    const Tab tab = *at;
    QPointer<ACPRibbon> self(this);
    emit TabClick(tab.id, tab.caption);
    if (self && tab.id != QLatin1String("Close"))
        setExpanded(true);
}

void ACPRibbon::pressButton(const QString &id)
{
    const int i = buttonIndex(id);
    if (i < 0 || !m_buttons.at(i).enabled || buttonRect(id).isEmpty())
        return;
    const Button &b = m_buttons.at(i);
    emit ButtonClick(QString(b.id), QString(b.caption));
}

void ACPRibbon::mouseMoveEvent(QMouseEvent *e)
{
    setHover(hitAt(e->position().toPoint()));
}

void ACPRibbon::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || m_pressed.part == Part::None)
        return;
    const Hit pressed = m_pressed;
    m_pressed = {};
    update();
    if (hitAt(e->position().toPoint()) != pressed)
        return;
    // The handler may open a modal window; the ribbon is drawn released before it runs.
    if (pressed.part == Part::Button) {
        const Button &b = m_buttons.at(pressed.index);
        emit ButtonClick(QString(b.id), QString(b.caption));
    } else {
        const Cat &c = m_cats.at(pressed.index);
        emit CatClick(QString(c.id), QString(c.caption));
    }
}

void ACPRibbon::leaveEvent(QEvent *e)
{
    setHover({});
    QWidget::leaveEvent(e);
}

void ACPRibbon::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void ACPRibbon::dropEvent(QDropEvent *e)
{
    if (!e->mimeData()->hasText())
        return;
    // The text becomes a card side: it is taken within a card side's bound, or refused and said,
    // once the drop is over.
    const PastedData::Text text = PastedData::text(e->mimeData(), PasteLimits::MaxTextBytes);
    DroppedData::accept(e, false);
    AfterDrop::run(this, [this, text] {
        if (!PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes, true) && !text.text.isEmpty())
            emit TextDropped(text.text);
    });
}
