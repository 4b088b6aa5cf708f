#pragma once

#include "platform/processes/shellapp.h"
#include "platform/widgets/waitforprogram.h"

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <memory>

class FrmProgress;

// The progress window of a long job that the user may cancel: while it lives the windows shown
// before take no input, and the job's steps let events run at least every EventsMs, so that the
// window paints and its Cancel acts at once, however many steps there are and however short.
class CancellableProgress
{
public:
    static constexpr int EventsMs = 50;

    explicit CancellableProgress(const QString &text);
    ~CancellableProgress();
    CancellableProgress(const CancellableProgress &) = delete;
    CancellableProgress &operator=(const CancellableProgress &) = delete;

    // Shows done of total (as PaintProgress); false once Cancel was pressed.
    bool keepGoing(qint64 done, qint64 total);
    // Whether Cancel was pressed, letting events run when they are due.
    bool cancelled();

private:
    const WindowsLocked m_locked; // before the window, which stays usable
    std::unique_ptr<FrmProgress> m_progress;
    QElapsedTimer m_sinceEvents;
};
