#pragma once

#include <QString>
#include <QStringList>

#include <limits>

class QComboBox;
class QFont;
class QIcon;
class QPushButton;
class QScrollArea;
class QWidget;

// The look shared by the program's own small windows: colours, fonts, and placement in twips.

// FormBackColor as the window's background; buttons take a lighter shade of it.
void applyFormBackColor(QWidget *window);

// "Tahoma" at the given size; fontconfig substitutes a font that has the glyphs.
QFont tahomaFont(double points);

// A push button standing for the button kit's: named, captioned, 1335 x 375 twips, Tahoma 9.75.
QPushButton *kitButton(QWidget *parent, const QString &name, const QString &caption);
// A button placed outside its window's visible area, there only for its access key (Alt and its
// letter): out of sight, it takes no focus and screen readers do not announce it.
QPushButton *accessKeyButton(QWidget *parent, const QString &name, const QString &caption);
// The same showing a picture alone, named by its tooltip for assistive technology.
QPushButton *kitIconButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &toolTip);

// A drop-down list of texts of either direction (titles): each entry and the choice are drawn in
// their own direction, an English title in a Persian window too, with no marks in the texts.
QComboBox *isolatingComboBox(QWidget *parent);

// A box as wide as its widest entry and the texts it shows beside them (a no-change text), and a
// list that shows every entry whole however narrow the box. Entries that can be of any length
// (font names) leave the box, with listOnly, as wide as the other texts alone. The box is never
// wider than widest.
void fitComboEntries(QComboBox *box, const QStringList &alsoShown, bool listOnly = false,
                     int widest = std::numeric_limits<int>::max());

// Places a control by its design rectangle in twips. In a right-to-left parent the rectangle is
// mirrored, so the window lies right to left; the parent's width must be final.
void placeTwips(QWidget *control, double left, double top, double width, double height);

// A fixed client area of the given size in twips.
void setFixedSizeTwips(QWidget *window, int width, int height);

// Text for a label: Windows line ends become line feeds (a carriage return would break the
// right-to-left layout of the lines around it).
QString labelText(QString text);

// A place where a long label scrolls: no frame, the window's background, never the focus. It
// scrolls sideways only when horizontal says so.
QScrollArea *textScrollArea(QWidget *parent, const QString &name, QWidget *label,
                            Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff);

// Centres the window on its screen, at the size it will be shown at (a window not shown yet is
// sized by its layout first).
void centreOnScreen(QWidget *window);
