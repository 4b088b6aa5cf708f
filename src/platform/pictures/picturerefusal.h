#pragma once

// Why a picture is not shown, as the user is told it.
enum class PictureRefusal {
    None,
    Unreadable,   // damaged, of a format not read, or too large
    TooMuchWork,  // a WMF that paints more than MetafileBounds::MaxWmfWork
    TooManyTexts, // an EMF of more than MetafileBounds::MaxEmfTexts texts
    DrawerMissing // the metafile drawer is missing or cannot be run: not remembered past its return
};
