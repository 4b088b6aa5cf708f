#pragma once

#include "platform/pictures/picturerefusal.h"

#include <QString>

// What the program says of a picture it cannot show, in the interface language: why, and the
// bound it passed or where the missing drawer was looked for. Empty for None.
QString PictureRefusalText(PictureRefusal why);
