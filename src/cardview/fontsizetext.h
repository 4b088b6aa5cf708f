#pragma once

#include <QString>

// A font size in points as the size boxes show it.
inline QString fontSizeText(double points)
{
    return QString::number(points, 'g', 4);
}
