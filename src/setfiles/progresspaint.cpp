#include "progresspaint.h"

#include "core/frmprogress.h"

#include <QCoreApplication>
#include <QLabel>

#include <cmath>

int ProgressShare(qint64 done, qint64 total)
{
    return total <= 0 ? 100 : int(std::lrint(double(done) * 100.0 / double(total)));
}

void PaintProgress(FrmProgress *progress, qint64 done, qint64 total)
{
    if (!progress)
        return;
    const int value = ProgressShare(done, total);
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
