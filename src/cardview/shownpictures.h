#pragma once

#include <QPixmap>
#include <QString>

// The pictures the card views showed last, kept as they are shown, so that showing one again (the
// next answer, a card that comes back) costs no decoding. A file changed since (another size or
// time of change) is decoded again.
class ShownPictures
{
public:
    static constexpr int MaxKept = 32;
    static constexpr qint64 MaxKeptBytes = 256 * 1024 * 1024;

    // The picture of a file, null when it cannot be shown.
    static QPixmap picture(const QString &path);
    static void clear();
};
