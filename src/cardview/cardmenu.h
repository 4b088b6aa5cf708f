#pragma once

#include <QPoint>

#include <optional>

class QAction;
class QMenu;
class QString;
class QWidget;

// A new item at the end of a card view's menu, with its object name (what a test chooses it by).
QAction *addCardMenuItem(QMenu *menu, const char *name, const QString &caption);

// Opens a card view's pop-up menu under the button that opened it, or at the pointer when no
// button did (a click on the text or the picture), or at a place given (the caret, for a key),
// through the question seam: a test names the item to choose (its object name) and that item is
// triggered when it is shown and enabled; the menu stands where it would open. Returns the item
// chosen, nullptr when none was.
QAction *popupCardMenu(QMenu *menu, const QWidget *button = nullptr, std::optional<QPoint> at = std::nullopt);
