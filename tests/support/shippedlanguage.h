#pragma once

#include <QString>

// Lays the interface texts of a language, built from the shipped sources, into the current data
// folder and makes it the interface language.
void useShippedLanguage(const QString &code);
