#include "cancellableprogress.h"

#include "progresspaint.h"

#include "core/frmprogress.h"

#include <QCoreApplication>

CancellableProgress::CancellableProgress(const QString &text) : m_progress(ShowProgress(text))
{
    m_sinceEvents.start();
}

CancellableProgress::~CancellableProgress() = default;

bool CancellableProgress::keepGoing(qint64 done, qint64 total)
{
    const int value = ProgressShare(done, total);
    if (m_progress->PValue() != value)
        m_progress->setPValue(value);
    return !cancelled();
}

bool CancellableProgress::cancelled()
{
    if (m_sinceEvents.hasExpired(EventsMs)) {
        // Clicks too: only this window takes them while the others are locked.
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return FrmProgress::ProgressCancelled;
}
