#pragma once

#include <QString>

class QWidget;

// With QUENDAL_SHOTS set to a folder, leaves a picture of the window there under that name.
void shot(QWidget &w, const QString &name);
