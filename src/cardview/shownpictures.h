#pragma once

#include "platform/pictures/picturesaside.h"

// The pictures of the card views, kept as they are shown, so that showing one again (the next
// answer, a card that comes back) costs no decoding. A metafile is drawn away from the window's
// thread and `drawn` tells when it is done (see PicturesAside).
class ShownPictures : public PicturesAside
{
    Q_OBJECT

public:
    static constexpr int MaxKept = 32;
    static constexpr qint64 MaxKeptBytes = 256 * 1024 * 1024;
    static constexpr int MaxDrawings = 4;

    // The picture of a file as it can be shown now; never waits for a metafile's drawing.
    static Look look(const QString &path) { return instance()->ofFile(path); }
    // The sender of `drawn`, living on the window's thread.
    static ShownPictures *instance();

private:
    ShownPictures();
    ~ShownPictures() override;
};
