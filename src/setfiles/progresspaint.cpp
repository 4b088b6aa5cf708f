#include "progresspaint.h"

#include "core/frmprogress.h"

#include <QCoreApplication>

#include <cmath>

void PaintProgress(FrmProgress *progress, qint64 done, qint64 total)
{
    if (!progress)
        return;
    const int value = total <= 0 ? 100 : int(std::lrint(double(done) * 100.0 / double(total)));
    if (progress->PValue() == value)
        return;
    progress->setPValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
