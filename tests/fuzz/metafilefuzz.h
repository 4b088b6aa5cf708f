#pragma once

#include "fuzzsupport.h"

#include "platform/pictures/metafile.h"

#include <cstdlib>

namespace Fuzz {

// One input through the metafile reader when its header says it is of the kind given: a picture
// drawn beyond the bound is a fault, and so is a crash of the drawer on a well-formed metafile (a
// damaged one that crashes the libraries ends the drawer alone, as it must), and a drawing that a
// time bound ended rather than the work meters (they charged it less than it took).
inline int metafile(const uint8_t *data, size_t size, MetafileReader::Kind kind)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (MetafileReader::kindOf(bytes) != kind)
        return 0;
    const int crashes = MetafileReader::drawerCrashes();
    const int backstops = MetafileReader::drawerBackstops();
    const QImage picture = MetafileReader::read(bytes);
    if (MetafileReader::drawerCrashes() != crashes && MetafileReader::wellFormed(bytes))
        std::abort();
    if (MetafileReader::drawerBackstops() != backstops)
        std::abort();
    if (!picture.isNull() && (picture.width() > MaxPictureSide || picture.height() > MaxPictureSide ||
                              qint64(picture.width()) * picture.height() > MetafileReader::MaxPixels))
        std::abort();
    return 0;
}

} // namespace Fuzz
