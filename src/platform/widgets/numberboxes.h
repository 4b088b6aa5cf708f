#pragma once

#include <QString>

class QObject;
class QWidget;

// Number boxes take the digits of any script: a Persian keyboard types "۱۲" and "٫", and the box
// holds "12" and ".", which is what the program reads. One filter on the application converts
// what is typed (keys and input methods) into every number box, the toolkit's own too; a paste
// or a drop into one is converted where one-line boxes take it (LinePaste).
namespace NumberBoxes {

// Installs the filter, once.
void install();
// Makes box (a line edit or an editable combo box) a number box where no validator of numbers
// says so, and installs the filter.
void mark(QWidget *box);
// A spin box, a line edit or editable combo box with a validator of numbers or marked, or the
// line of one of these.
bool isNumberBox(const QObject *control);
// Text with every decimal digit as its ASCII digit, the Arabic decimal separator as "." and the
// Arabic comma and thousands separator as ",".
QString latinDigits(const QString &text);

} // namespace NumberBoxes
