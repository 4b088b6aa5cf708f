#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Where a print run's pages go: a printer, a PDF file, or images for the tests.
class PageTarget
{
public:
    virtual ~PageTarget() = default;

    // A file holds both sides in one document, each sheet's side A page followed by its side B
    // page, ready for double-sided printing. A printer takes one job per side, the user turning
    // the printed sheets over in between.
    virtual bool bothSidesInOneJob() const = 0;

    // Starts a job with its first page; false when the target cannot be used.
    virtual bool beginJob() = 0;
    virtual QPainter &painter() = 0;
    // The drawing area of a page in the painter's coordinates.
    virtual QRectF pageArea() const = 0;
    virtual bool newPage() = 0;
    // Ends the job. A complete job is sent or kept; a cancelled printer job sends the pages drawn
    // so far, and a cancelled file leaves nothing behind. False when it could not be finished or
    // the printer refused it.
    virtual bool endJob(bool complete) = 0;
    // After endJob(): the job was taken but waits, as in the queue of a stopped printer, so
    // nothing of it has printed yet.
    virtual bool jobWaits() const { return false; }
    // Why the last job failed or waits, in the print system's words; may be empty.
    virtual QString jobNote() const { return {}; }
};
