#pragma once

// What a drop-down list box shows whole, for the checks that names and choices read whole.

#include <QString>

class QComboBox;

// Whether a box's text field holds the text whole.
bool boxShowsWhole(QComboBox *box, const QString &text);
// The first entry that the list the box opens does not show whole; empty when it shows all.
QString entryCutInList(QComboBox *box);
