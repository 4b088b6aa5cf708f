#pragma once

class QAction;
class QMenu;

// Opens a card view's pop-up menu at the pointer, through the question seam: a test names the
// item to choose (its object name) and that item is triggered when it is shown and enabled.
// Returns the item chosen, nullptr when none was.
QAction *popupCardMenu(QMenu *menu);
