#pragma once

#include <QString>

#include <functional>

class QPrinter;

// What the print system makes of the jobs sent to a printer. Ending the painter of a printer
// succeeds whatever became of its job, so the job is asked after: whether the printer took it,
// and whether it waits in the queue of a stopped printer. A printer that writes a file takes
// every job it could write.
class PrintQueue
{
public:
    enum State { Taken, Waiting, Refused };
    struct Answer
    {
        State state = Taken;
        QString reason; // the print system's words, for Refused and Waiting
    };

    // Before a job: a printer that accepts no jobs is refused before a page is drawn.
    static Answer beforeJob(const QPrinter &printer);
    // Right after the job was handed over (its painter ended), before anything else asks the
    // print system: its answer to the job, and the printer's state.
    static Answer afterJob(const QPrinter &printer);

    // Tests answer in place of the print system (before: beforeJob or afterJob asks); an empty
    // function asks the print system again.
    using Answerer = std::function<Answer(const QString &printerName, bool before)>;
    static void setAnswerer(Answerer answerer);
};
