#pragma once

#include <QByteArray>
#include <QImage>

#include "picture.h"

class QMimeData;

// Windows metafiles drawn into a picture: WMF (placeable or standard) through libwmf, EMF through
// libemf2svg, whose SVG Qt draws. A null image means "no picture".
//
// A metafile is drawn at its own size, 96 pixels an inch, within MaxPictureSide and MaxPixels; a
// drawing that claims more is drawn smaller, as a drawing loses nothing by it. Its bytes, the memory its
// reader takes and the time the drawing runs are bounded too: a few records can ask for a full-size fill
// each, and a file of a few kilobytes for millions of them. What is not drawn whole within the bounds is no
// picture, never a part of one.
class MetafileReader
{
public:
    enum class Kind { NotMetafile, Wmf, Emf };

    // A quarter of the pixels of other pictures: while a WMF's pixels are taken over, the
    // library's copy and the picture live at once, and an EMF's bitmaps beside the picture are
    // held to as many pixels again.
    static constexpr qint64 MaxPixels = MaxPicturePixels / 4;
    // The largest WMF read: libwmf plays it record by record within the time bound.
    static constexpr qint64 MaxWmfBytes = 16 * 1024 * 1024;
    // An EMF is turned into SVG, and that is parsed, whole before the drawing starts; neither step
    // can be stopped. Each costs some microseconds a record or byte, so these keep both within the
    // time bound here.
    static constexpr qint64 MaxEmfBytes = 4 * 1024 * 1024;
    static constexpr int MaxEmfRecords = 50000;
    // How long the drawing of one metafile may take, in processor time.
    static constexpr int MaxMilliseconds = 2000;
    // The memory the WMF reader may hold beside the picture (its brushes, bitmaps and fonts).
    static constexpr qint64 MaxReaderBytes = 256 * 1024 * 1024;

    // Which metafile the bytes' header says they are.
    static Kind kindOf(const QByteArray &bytes);
    static QImage read(const QByteArray &bytes);
    // The first metafile that a drop or the clipboard carries, drawn; null when there is none.
    static QImage fromMimeData(const QMimeData *data);
};
