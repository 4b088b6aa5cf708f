#include "formsize.h"

#include <QWidget>

#include <algorithm>

void ClampSizeProc(QWidget *window)
{
    if (!window)
        return;
    window->setMinimumSize(std::max(window->minimumWidth(), ClampMinWidth),
                           std::max(window->minimumHeight(), ClampMinHeight));
    window->setMaximumSize(std::min(window->maximumWidth(), ClampMaxSize),
                           std::min(window->maximumHeight(), ClampMaxSize));
}
