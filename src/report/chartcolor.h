#pragma once

#include "core/appstate.h"

#include <QColor>

// The colour the settings give a box in the charts; grey past the list.
inline QColor chartColor(int entry)
{
    const QList<qint64> &colors = appState().ChartColors;
    return entry < colors.size() ? colorFromWin(colors.at(entry)) : QColor(Qt::gray);
}
