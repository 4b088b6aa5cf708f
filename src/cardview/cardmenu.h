#pragma once

class QAction;
class QMenu;
class QString;

// A new item at the end of a card view's menu, with its object name (what a test chooses it by).
QAction *addCardMenuItem(QMenu *menu, const char *name, const QString &caption);

// Opens a card view's pop-up menu at the pointer, through the question seam: a test names the
// item to choose (its object name) and that item is triggered when it is shown and enabled.
// Returns the item chosen, nullptr when none was.
QAction *popupCardMenu(QMenu *menu);
