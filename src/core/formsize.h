#pragma once

class QWidget;

// The size clamp of the main window, the card list and the report window: no smaller than 540 by
// 470 pixels and no larger than 15000 by 15000. A larger minimum the window keeps for its own
// layout stays.
constexpr int ClampMinWidth = 540;
constexpr int ClampMinHeight = 470;
constexpr int ClampMaxSize = 15000;

void ClampSizeProc(QWidget *window);
