#pragma once

#include "platform/widgets/acpribbon.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// The ribbon's colour themes: 0 "BLACK", 1 "BLUE", 2 "SILVER", each with its colours and the
// pictures kept in the table `objects` under the theme's name.
struct RibbonThemeLook
{
    QString name;
    ACPRibbon::Colors colors;
    QColor formBackColor;
};

// The look of a theme; any value outside 0..2 gives theme 0.
RibbonThemeLook ribbonThemeLook(int theme);

// The bytes of the `objects` row of a picture id and theme name; empty when there is none.
QByteArray LoadResData1(int id, const QString &format);
// The picture of that row. Null when the row is missing or holds no picture; error then says
// which.
QImage LoadObjectPicture(int id, const QString &format, QString *error = nullptr);

// Gives the ribbon the colours and the 26 pictures of the theme and sets FormBackColor. A
// picture that cannot be loaded is left out, and the ribbon draws its plain stand-in there.
void ApplyRibbonTheme(ACPRibbon &ribbon, int theme);
