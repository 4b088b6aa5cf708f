#include "ribbontheme.h"

#include "appstate.h"
#include "database.h"
#include "platform/pictures/picture.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSqlQuery>

RibbonThemeLook ribbonThemeLook(int theme)
{
    switch (theme) {
    case 1:
        return {QStringLiteral("BLUE"),
                {QColor(62, 106, 184), QColor(21, 66, 139), QColor(21, 66, 139), QColor(21, 66, 139),
                 QColor(142, 176, 218), QColor(21, 66, 139)},
                QColor(191, 215, 255)};
    case 2:
        return {QStringLiteral("SILVER"),
                {QColor(92, 98, 106), QColor(92, 98, 106), QColor(92, 98, 106), QColor(92, 98, 106),
                 QColor(208, 212, 221), QColor(92, 98, 106)},
                QColor(208, 212, 221)};
    default:
        return {QStringLiteral("BLACK"),
                {QColor(255, 255, 255), QColor(255, 255, 255), QColor(0, 0, 0),
                 QGuiApplication::palette().color(QPalette::WindowText), QColor(70, 70, 70),
                 QColor(255, 255, 255)},
                QColor(162, 163, 163)};
    }
}

QByteArray LoadResData1(int id, const QString &format)
{
    try {
        QSqlQuery q = Database::query(QStringLiteral("SELECT object FROM objects WHERE objectid=? AND format=?"),
                                      {id, format});
        if (q.next())
            return q.value(0).toByteArray();
    } catch (const DbError &) {
    }
    return {};
}

QImage LoadObjectPicture(int id, const QString &format, QString *error)
{
    const QByteArray bytes = LoadResData1(id, format);
    // FreeImage reads the picture from memory: no temporary file is needed.
    const QImage picture = bytes.isEmpty() ? QImage() : RasterFromBytes(bytes);
    if (picture.isNull() && error) {
        *error = (bytes.isEmpty() ? QStringLiteral("No picture %1 of the theme %2")
                                  : QStringLiteral("Picture %1 of the theme %2 is unreadable"))
                     .arg(id)
                     .arg(format);
    }
    return picture;
}

void ApplyRibbonTheme(ACPRibbon &ribbon, int theme)
{
    const RibbonThemeLook look = ribbonThemeLook(theme);
    ribbon.setColors(look.colors);
    appState().FormBackColor = look.formBackColor;
    for (int id : ACPRibbon::pictureIds())
        ribbon.setPicture(id, LoadObjectPicture(id, look.name));
}
