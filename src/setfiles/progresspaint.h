#pragma once

#include <QtGlobal>

class FrmProgress;

// Sets the progress window to the share done of total (total 0 or less is all done) and lets it
// paint, without letting the user start anything else meanwhile. Nothing happens without a
// window or when the share shown does not change.
void PaintProgress(FrmProgress *progress, qint64 done, qint64 total);
