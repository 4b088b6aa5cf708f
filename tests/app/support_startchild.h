#pragma once

#include <QString>

// The start of the program in a copy of a test, as its main() runs it, over the home folder
// given (the program's folder inside it): each question it asks is printed as a line
// "asked <buttons> <text>", then "window" once the main window shows its first view, or "ended".
// The copy then ends at once: nothing of the close is tried. Called with the application made.
[[noreturn]] void playStart(const QString &home);

// The database of an earlier start, written at path; false when it could not be.
bool makeEarlierDatabase(const QString &path);
