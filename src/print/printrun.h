#pragma once

#include "cardsiderenderer.h"
#include "printcard.h"
#include "printoptions.h"
#include "sheetlayout.h"
#include "sheetslots.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class PageTarget;
class QPainter;

// One print of gathered cards onto a page target: side B pages with cut marks, and side A pages
// with label lines and the detail line, the two sides' columns mirrored so that each card's side
// B lies behind its side A. A printer gets two jobs with a pause between them; a file gets one
// document with each sheet's side A page followed by its side B page.
class PrintRun
{
public:
    // Waiting: the last job was taken but waits in the printer's queue, not printed yet.
    enum Result { Printed, Waiting, Cancelled, Failed };

    // The options' range checked against the number of gathered cards: the first and last card
    // (1-based, the last cut to the number of cards), or nothing for a wrong range.
    static std::optional<std::pair<int, int>> range(const PrintOptions &options, int cards);

    // cards: the gathered cards; first and last as range() gave them; setId: the set whose
    // pictures the cards name; detailLine: the run's DetailLine.
    PrintRun(const PrintOptions &options, QList<PrintCard> cards, int first, int last, int setId,
             const QString &detailLine);

    // Called when a side's job (or the file's one job, with side A) is about to be drawn.
    std::function<void(PrintSide side)> jobStarting;
    // Called after every page (every sheet of a file); false cancels the run there.
    std::function<bool(int page, int pages)> pageDone;
    // Called between the two jobs of a printer, while the user turns the printed sheets over;
    // sideBWaits: the side B job waits in the printer's queue and has not printed yet. False
    // leaves side A out.
    std::function<bool(bool sideBWaits)> betweenJobs;

    Result run(PageTarget &target);

    // A page's cards of one side, rendered and ready to be drawn.
    struct PlacedSide
    {
        int position;
        RenderedSide rendered;
    };
    QList<PlacedSide> composePage(PrintSide side, int page);
    // Draws a composed page into the area of the painter's coordinates.
    void drawPage(QPainter &painter, const QRectF &area, PrintSide side, const QList<PlacedSide> &placed);
    void drawPage(QPainter &painter, const QRectF &area, PrintSide side, int page)
    {
        drawPage(painter, area, side, composePage(side, page));
    }

    const SheetSlots &sheetSlots() const { return m_slots; }
    const SheetLayout &layout() const { return m_layout; }
    int pages() const { return m_slots.pages(); }

private:
    Result runJob(PageTarget &target, PrintSide side);
    Result runOneDocument(PageTarget &target);
    static Result endedJob(PageTarget &target);
    CardSideRenderer::Settings settings(PrintSide side) const;
    const PrintCard *cardAt(int page, int position) const; // nullptr for an empty place
    void placeCard(QPainter &painter, PrintSide side, const PlacedSide &placed);

    PrintOptions m_options;
    QList<PrintCard> m_cards;
    SheetLayout m_layout;
    SheetSlots m_slots;
    int m_setId;
    QString m_detailLine;
    CardSideRenderer m_renderer;
};
