#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Pictures of users and sets: 84 x 84 pixel bitmaps under the data folder's settings/pic/.
class PicturePicker
{
public:
    static constexpr int Side = 84;

    // Asks for a picture file (through the question seam, then the file dialog); "" when
    // cancelled.
    static QString askFile(QWidget *parent, const QString &title);
    // The picture of a file, cut to a square about its centre and scaled to Side x Side; null
    // when the file holds no picture, or the application quits meanwhile. A metafile takes
    // seconds to draw: it is read on a worker while the window goes on painting, its input held
    // back, and one that cannot be shown is not drawn again until it changes.
    static QImage fromFile(const QString &path);
    // A Side x Side picture captured from the screen in the capture window, with the view's main
    // window out of the way meanwhile; null when cancelled or when the screen cannot be read.
    static QImage fromScreen(QWidget *view);
    static QImage fitted(const QImage &picture);
    // Saves a picture as a BMP file, replacing an older one; false when it could not.
    static bool saveBmp(const QImage &picture, const QString &path);

    // The folder of the pictures, ending with "/".
    static QString folder();
};
