#pragma once

// Why a picture is not shown, as the user is told it.
enum class PictureRefusal {
    None,
    Unreadable,    // a file that cannot be opened as a picture file
    NotPicture,    // bytes of no picture format read
    CutShort,      // a picture whose bytes end before what its header says it holds
    TooLarge,      // more pixels, bytes or records than pictures of its format may have, or a
                   // picture whose decoding would take more memory than allowed
    Damaged,       // a picture whose data cannot be decoded; a metafile whose drawing failed,
                   // crashed or stopped waiting on nothing
    TooMuchWork,   // a metafile whose drawing asks for more work than MetafileBounds::MaxWork
    TooManyTexts,  // an EMF of more than MetafileBounds::MaxEmfTexts texts
    DrawerMissing, // the metafile drawer is missing or cannot be run: not remembered past its return
    Interrupted    // a metafile's drawer could not be started now, or this program ended its drawing
                   // (its close): remembered for a moment only
};
