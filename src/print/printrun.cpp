#include "printrun.h"

#include "pagetarget.h"

#include <QFont>
#include <QPainter>

namespace {
// Draws a bitmap stretched into its part of a card; a bitmap that holds only the top of its full
// height goes into the same share of the part. Turned, the part's image stands on its head in
// place.
void drawPart(QPainter &painter, const QImage &image, QRectF rect, bool turned, int fullHeight = 0)
{
    if (image.isNull() || rect.isEmpty())
        return;
    if (fullHeight > image.height()) {
        const double h = rect.height() * image.height() / fullHeight;
        rect = QRectF(rect.left(), turned ? rect.bottom() - h : rect.top(), rect.width(), h);
    }
    if (!turned) {
        painter.drawImage(rect, image);
        return;
    }
    painter.save();
    painter.translate(rect.center());
    painter.rotate(180);
    painter.drawImage(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), image);
    painter.restore();
}

void drawDetail(QPainter &painter, const QPointF &at, const QString &text)
{
    if (text.isEmpty())
        return;
    // Four points on paper, whatever the page's scale.
    const QPointF device = painter.transform().map(at);
    painter.save();
    painter.resetTransform();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(4);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(device, QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
    painter.restore();
}
} // namespace

std::optional<std::pair<int, int>> PrintRun::range(const PrintOptions &options, int cards)
{
    const int last = qMin(options.end, cards);
    if (options.start > last || options.start < 1)
        return std::nullopt;
    return std::make_pair(options.start, last);
}

PrintRun::PrintRun(const PrintOptions &options, QList<PrintCard> cards, int first, int last, int setId,
                   const QString &detailLine)
    : m_options(options), m_cards(std::move(cards)), m_layout(options.cardsPerPage),
      m_slots(first, last, m_layout.perPage()), m_setId(setId), m_detailLine(detailLine)
{
    m_options.quality = qBound(1, m_options.quality, 5);
}

CardSideRenderer::Settings PrintRun::settings(PrintSide side) const
{
    CardSideRenderer::Settings s;
    s.quality = m_options.quality;
    s.scale = m_options.scale(side == PrintSide::A);
    s.baseHeight = m_layout.baseHeight();
    s.black = m_options.black;
    s.removeMarkers = m_layout.removesMarkers(side);
    s.mark = m_layout.marksPicture(side);
    s.labels = side == PrintSide::A;
    s.groupSize = m_options.groupSize;
    s.addEnters = m_options.addEnters;
    return s;
}

void PrintRun::placeCard(QPainter &painter, PrintSide side, const PlacedSide &placed)
{
    const RenderedSide &rendered = placed.rendered;
    const SheetLayout::Split split =
        SheetLayout::split(m_layout.cardRect(side, placed.position), rendered.hasPicture(), rendered.share);
    const bool turned = m_layout.turns(side);
    drawPart(painter, rendered.text, split.text, turned, rendered.textSize.height());
    drawPart(painter, rendered.picture, split.picture, turned);
    if (side == PrintSide::B) {
        painter.setPen(QPen(Qt::black, 0));
        for (const QLineF &line : m_layout.cutMarks(placed.position))
            painter.drawLine(line);
    } else {
        drawDetail(painter, m_layout.detailPoint(placed.position), m_detailLine);
    }
}

const PrintCard *PrintRun::cardAt(int page, int position) const
{
    const int index = m_slots.card(page, position);
    return index >= 1 && index <= m_cards.size() ? &m_cards.at(index - 1) : nullptr;
}

QList<PrintRun::PlacedSide> PrintRun::composePage(PrintSide side, int page)
{
    // The page's pictures, and those in its texts, are read side by side before its cards are
    // rendered one by one.
    QList<CardSideRenderer::PictureRequest> pictures;
    QStringList texts;
    const CardSideRenderer::Settings s = settings(side);
    for (int position = 1; position <= m_layout.perPage(); ++position) {
        const PrintCard *card = cardAt(page, position);
        if (card)
            texts.append(card->text(side));
        if (card && !card->picture(side).isEmpty())
            pictures.append(
                {card->picture(side),
                 CardSideRenderer::sizes(s.quality, s.scale, s.baseHeight, true, card->share(side)).picture});
    }
    const double textWidth =
        CardSideRenderer::sizes(s.quality, s.scale, s.baseHeight, false, 0).text.width() / double(s.quality);
    m_renderer.prefetch(pictures, m_setId, texts, s.quality, textWidth);
    QList<PlacedSide> placed;
    for (int position = 1; position <= m_layout.perPage(); ++position) {
        if (const PrintCard *card = cardAt(page, position))
            placed.append(
                {position, m_renderer.render(card->text(side), card->picture(side), card->share(side),
                                             card->flashcardnumber, m_setId, s)});
    }
    return placed;
}

void PrintRun::drawPage(QPainter &painter, const QRectF &area, PrintSide side,
                        const QList<PlacedSide> &placed)
{
    const QSizeF units = m_layout.pageUnits(side);
    painter.save();
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.translate(area.topLeft());
    painter.scale(area.width() / units.width(), area.height() / units.height());
    for (const PlacedSide &p : placed)
        placeCard(painter, side, p);
    painter.restore();
}

PrintRun::Result PrintRun::runJob(PageTarget &target, PrintSide side)
{
    if (jobStarting)
        jobStarting(side);
    if (!target.beginJob())
        return Failed;
    // A page composed whole before it is sent is dropped by a cancel; any other page is drawn
    // straight onto the printer and goes with the job.
    const bool composedWhole = m_layout.composesWholePages(side);
    for (int page = 1; page <= pages(); ++page) {
        const QList<PlacedSide> placed = composePage(side, page);
        if (composedWhole && pageDone && !pageDone(page, pages())) {
            target.endJob(false);
            return Cancelled;
        }
        if (page > 1 && !target.newPage()) {
            target.endJob(false);
            return Failed;
        }
        drawPage(target.painter(), target.pageArea(), side, placed);
        if (!composedWhole && pageDone && !pageDone(page, pages())) {
            target.endJob(false);
            return Cancelled;
        }
    }
    return endedJob(target);
}

PrintRun::Result PrintRun::endedJob(PageTarget &target)
{
    if (!target.endJob(true))
        return Failed;
    return target.jobWaits() ? Waiting : Printed;
}

PrintRun::Result PrintRun::runOneDocument(PageTarget &target)
{
    if (jobStarting)
        jobStarting(PrintSide::A);
    if (!target.beginJob())
        return Failed;
    bool first = true;
    auto page = [&](PrintSide side, int p) {
        if (!first && !target.newPage())
            return false;
        first = false;
        drawPage(target.painter(), target.pageArea(), side, p);
        return true;
    };
    for (int p = 1; p <= pages(); ++p) {
        if ((m_options.sideA && !page(PrintSide::A, p)) || (m_options.sideB && !page(PrintSide::B, p))) {
            target.endJob(false);
            return Failed;
        }
        if (pageDone && !pageDone(p, pages())) {
            target.endJob(false);
            return Cancelled;
        }
    }
    return endedJob(target);
}

PrintRun::Result PrintRun::run(PageTarget &target)
{
    if (!m_options.sideA && !m_options.sideB)
        return Printed; // nothing asked for, nothing printed
    if (target.bothSidesInOneJob())
        return runOneDocument(target);
    if (m_options.sideB) {
        const Result b = runJob(target, PrintSide::B);
        if ((b != Printed && b != Waiting) || !m_options.sideA)
            return b;
        if (betweenJobs && !betweenJobs(b == Waiting))
            return Cancelled;
    }
    return m_options.sideA ? runJob(target, PrintSide::A) : Printed;
}
