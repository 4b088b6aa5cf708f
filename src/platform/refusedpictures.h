#pragma once

#include "picturesource.h"

#include <QImage>

// The pictures that could not be shown, remembered until they change: a metafile among them took
// seconds of drawing to find out, and would take them again at every showing, listing or page.
// Every window and run that reads pictures asks here first, from any thread.
class RefusedPictures
{
public:
    // The oldest are forgotten beyond it.
    static constexpr int MaxRemembered = 4096;

    static bool contains(const PictureSource &source);
    static void add(const PictureSource &source);
    // A picture file as LoadImageFile reads it, but not read again while it is known not to be
    // shown; one that cannot be read is remembered. Null for either, and for no path.
    static QImage readFile(const QString &path);
};
