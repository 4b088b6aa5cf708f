#pragma once

#include <QIcon>

// The pictures of the card view's buttons, drawn once with a painter (no artwork files):
// "fullscreen", "video", "image", "audio", "speech", "text", "more" (a small drop-down arrow),
// "alignleft", "aligncenter", "alignright", "bold", "italic", "underline", "ltr", "rtl", "save",
// "close", "highlight", "formula". An unknown name gives a blank picture.
QIcon cardIcon(const QString &name);
