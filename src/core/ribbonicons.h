#pragma once

#include <QString>

class ImageList;

// The picture number of a ribbon button: "I" and the number is the image-list key it shows.
// buttonId is compared exactly; state 0 normal, 1 pressed; any other state gives 0. "Accent"
// follows the user's accent setting (Lang: 1 American).
int GetRibbonIcon(const QString &buttonId, int state);

// The ribbon buttons' pictures (the main window's image list), keys "I" and the number, drawn
// once from the program's resources.
const ImageList &ribbonImageList();
