#include "progresspaint.h"

#include "core/frmprogress.h"

#include <QCoreApplication>
#include <QLabel>

#include <cmath>

namespace {
int shareOf(qint64 done, qint64 total)
{
    return total <= 0 ? 100 : int(std::lrint(double(done) * 100.0 / double(total)));
}
} // namespace

void PaintProgress(FrmProgress *progress, qint64 done, qint64 total)
{
    if (!progress)
        return;
    const int value = shareOf(done, total);
    if (progress->PValue() == value)
        return;
    progress->setPValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::unique_ptr<FrmProgress> ShowProgress(const QString &text)
{
    auto progress = std::make_unique<FrmProgress>();
    progress->Label1->setText(text);
    progress->show();
    progress->setPValue(0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return progress;
}

CancellableProgress::CancellableProgress(const QString &text) : m_progress(ShowProgress(text))
{
    m_sinceEvents.start();
}

CancellableProgress::~CancellableProgress() = default;

bool CancellableProgress::keepGoing(qint64 done, qint64 total)
{
    const int value = shareOf(done, total);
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
