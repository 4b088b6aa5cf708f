#pragma once

class QWidget;

// What screen readers are told about the program's controls. Installed once, before the first
// window: a label is named by its text without the invisible marks that keep pieces of it in
// their direction or on one line (spokenText), so that a title, a path or a time is read as its
// words.
void InstallScreenReaderText();

// A control that only takes the keys for its window (a key sink): screen readers neither read it
// nor find it focused. Installs the screen reader texts when that has not been done.
void hideFromScreenReaders(QWidget *control);
