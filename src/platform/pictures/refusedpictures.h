#pragma once

#include "picturerefusal.h"
#include "picturesource.h"

#include <QImage>

// The pictures that could not be shown, remembered until they change: a metafile among them took
// seconds of drawing to find out, and would take them again at every showing, listing or page.
// Every window and run that reads pictures asks here first, from any thread. A metafile refused for
// want of its drawer is remembered only while the drawer still cannot be run, and one whose drawing
// was interrupted (PictureRefusal::Interrupted) only for a moment: long enough that a window
// showing it does not start it again at once, as often as it fails to start.
class RefusedPictures
{
public:
    static constexpr int InterruptedMilliseconds = 2000;
    // The oldest are forgotten beyond it.
    static constexpr int MaxRemembered = 4096;

    static bool contains(const PictureSource &source) { return why(source) != PictureRefusal::None; }
    // Why the picture is not shown; None when it is not known to be refused.
    static PictureRefusal why(const PictureSource &source);
    static void add(const PictureSource &source, PictureRefusal why = PictureRefusal::Unreadable);
    // A picture file as LoadImageFile reads it, but not read again while it is known not to be
    // shown; one that cannot be read is remembered. Null for either, and for no path; why, when
    // given, says why.
    static QImage readFile(const QString &path, PictureRefusal *why = nullptr);
};
