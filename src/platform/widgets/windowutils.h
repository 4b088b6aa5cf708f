#pragma once

#include <QRect>
#include <QString>

#include <cmath>

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QWidget;

// Window helpers the shell's windows call.
void SetTopMost(QWidget *window, bool onTop);
bool IsFormLoaded(const QString &windowName);
QWidget *FindForm(const QString &windowName);
// Lays a control (and its first child) out right to left.
void SetRtlLayout(QWidget *control);
// Shows standIn exactly while button is hidden: a stand-in lying under the button it stands for
// is then one control, to the eye and to assistive technology alike.
void standInFor(QWidget *standIn, QWidget *button);
// Every menu opened from a button goes through these, however the button was pressed (the mouse,
// a key or a screen reader): it takes the direction of the view the button stands in and opens
// under the button, flush with its leading edge. part is the piece of the control that is the
// button (a ribbon's), the whole control when empty. Its submenus open on the side that keeps
// them inside the button's window where the side of their direction would not. menuPlaceBelow
// gives that place (and sets the direction); execMenuBelow waits for the menu and returns the item
// chosen, popupMenuBelow does not wait.
// Esc that closes such a menu leaves the focus on its button (focusBackToButton).
QPoint menuPlaceBelow(QMenu *menu, const QWidget *button, const QRect &part = QRect());
QAction *execMenuBelow(QMenu *menu, const QWidget *button, const QRect &part = QRect());
void popupMenuBelow(QMenu *menu, const QWidget *button, const QRect &part = QRect());
// Once the events at hand have run, the focus goes to the button (the keyboard to a ribbon's tab
// or button drawn at part): a screen reader's press never moved it there, and the view may have
// moved it meanwhile.
void focusBackToButton(const QWidget *button, const QRect &part = QRect());
// A control that shows a picture or a symbol instead of words is named by its tooltip for
// assistive technology; the interface texts keep the name with the tooltip.
void nameByToolTip(QWidget *control, const QString &tip);
// A button is named by the words it shows; where it shows a symbol ("...", "^", "▾", a lone
// letter) the symbol is left out of its name, and a button that shows no words at all is named by
// the label it is the buddy of, else by its tooltip. Where its words name it, the tooltip only
// describes it.
void nameInWords(QWidget *control);
// A label that takes the focus shows a frame while it has it.
void focusFrame(QLabel *label);
// A label that answers a click (its window filters the release) is reached by Tab as well, shows
// a frame while it has the focus, and takes Space or Enter as that click; a screen reader's press
// is that click too. It is read as the button it acts as, or, where its words are what it says (a
// line of text that opens a web page), as a link.
enum class PressedAs { Button, Link };
void pressableLabel(QLabel *label, PressedAs as = PressedAs::Button);
// Whether a label was made pressable, and as what.
bool isPressableLabel(const QLabel *label);
PressedAs pressedAs(const QLabel *label);
// The click a pressable label answers, as its window hears it.
void pressLabel(QLabel *label);
// Rebuilds a shown window's frame for another border style (0 none, 1 fixed single, 2 sizable,
// 3 fixed dialog, 4 fixed tool window, 5 sizable tool window).
void SetBorderStyle(QWidget *window, int borderStyle, bool clipControls, bool controlBox, bool maxButton,
                    bool minButton, bool showInTaskbar, bool whatsThisButton);

// Twips: 15 twips make one pixel at 96 dpi.
constexpr int TwipsPerPixel = 15;
inline int twipsToPixels(double twips)
{
    return int(twips / TwipsPerPixel + (twips >= 0 ? 0.5 : -0.5));
}
inline int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}
// A laid-out length in (fractional) pixels to the nearest twip, and twips back to such a length.
inline int roundedTwips(double pixels)
{
    return int(std::lround(pixels * TwipsPerPixel));
}
inline double twipsToLength(double twips)
{
    return twips / TwipsPerPixel;
}
