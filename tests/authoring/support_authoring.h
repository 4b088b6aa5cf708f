#pragma once

#include <QString>

class QWidget;

// The interface texts of a language, laid into the data folder from the shipped sources and made
// current; false when they could not be written.
bool useLanguage(const QString &code);

// With QUENDAL_SHOTS set to a folder, leaves a picture of the window there under that name.
void shot(QWidget &w, const QString &name);
