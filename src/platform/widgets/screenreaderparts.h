#pragma once

#include <QString>

class ACPRibbon;
class QAccessibleInterface;
class QComboBox;
class QLabel;

// What the parts of the screen reader's texts share: the controls presented in a way of their own,
// made for the factory, and how a caption's marks are read.
namespace ScreenReaderParts {
// A label's mnemonic marks go: "&Name" reads "Name", "&&" one "&" (defined with the labels).
QString withoutMnemonics(const QString &text);

// A label, its texts without the marks (screenreadercontrols.cpp).
QAccessibleInterface *spokenLabel(QLabel *label);
// A combo box named as every other box is, its entry as its value (screenreadercontrols.cpp).
QAccessibleInterface *namedComboBox(QComboBox *box);
// The ribbon as a tool bar of its tabs and buttons (screenreaderribbon.cpp).
QAccessibleInterface *ribbonAccessible(ACPRibbon *ribbon);
} // namespace ScreenReaderParts
