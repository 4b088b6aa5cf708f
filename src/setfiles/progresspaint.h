#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class FrmProgress;

// The per cent done of total (total 0 or less is all done).
int ProgressShare(qint64 done, qint64 total);

// Sets the progress window to the share done of total (total 0 or less is all done) and lets it
// paint, without letting the user start anything else meanwhile. Nothing happens without a
// window or when the share shown does not change.
void PaintProgress(FrmProgress *progress, qint64 done, qint64 total);

// Shows the progress window of a long job with its message, at 0, painted.
std::unique_ptr<FrmProgress> ShowProgress(const QString &text);
