#pragma once

#include <QtGlobal>

// The bounds of what a paste or a drop takes in from outside, in one place. Each is checked
// before the data is read whole (PastedData), and the message that refuses a paste names it.
struct PasteLimits
{
    static constexpr qint64 MiB = qint64(1) << 20;

    // Text for a card side, in any of its forms (plain text, HTML, rich text, a picture inside
    // rich text counting with its bytes): the box lays out text of this size in about two seconds.
    static constexpr qint64 MaxTextBytes = 4 * MiB;
    // Rich text as an office program offers it with its pictures, read as it comes and never held
    // whole: its pictures stored twice (a copy for older readers beside each), photos of many
    // megapixels among them. What is kept of it is bounded apart, by the side's text.
    static constexpr qint64 MaxStreamedTextBytes = 1024 * MiB;
    // HTML with its pictures inside it (a browser's selection of a page with photos given as
    // "data:" addresses), read whole and turned into rich text before its pictures are made to fit.
    static constexpr qint64 MaxHtmlBytes = 32 * MiB;
    // A picture's bytes as they are offered (PNG, JPEG, BMP, ...): a photo of some 12 million
    // pixels saved as PNG. Its pixels are bounded by MaxPicturePixels (picture.h), read from its
    // header before it is decoded.
    static constexpr qint64 MaxPictureBytes = 64 * MiB;
    // The pictures of one paste that are decoded or drawn: a page of a document full of small
    // pictures and more. Those past it are left out and counted, so that a long text of tiny
    // pictures cannot keep the readers and the metafile drawer busy for hours.
    static constexpr int MaxPictures = 1000;
    // The spreadsheet window's cells: 30,000 rows of a kilobyte and room to spare.
    static constexpr qint64 MaxSheetBytes = 32 * MiB;
    // The whole time another program may take to hand over what one paste asks of it, however
    // many pieces it sends: as long as it may take to answer a single request, and the window
    // paints meanwhile. Its bounds above come fast from any program that is not stuck.
    static constexpr int MaxReadSeconds = 5;
};
