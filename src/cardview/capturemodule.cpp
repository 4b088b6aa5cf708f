#include "capturemodule.h"

#include "platform/widgets/windowutils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

QImage &CapturedPicture()
{
    static QImage picture;
    return picture;
}

bool CaptureScreenArea(QWidget *window, int left, int top, int width, int height)
{
    auto *box = window ? window->findChild<QLabel *>(QStringLiteral("PicCapture")) : nullptr;
    if (!box)
        return false;
    // Whole pixels, the remainder dropped.
    const int columns = width / TwipsPerPixel;
    const int rows = height / TwipsPerPixel;
    const QPoint at(left / TwipsPerPixel, top / TwipsPerPixel);
    box->resize(columns, rows);
    box->clear();
    if (columns <= 0 || rows <= 0)
        return false;
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QPoint origin = screen->geometry().topLeft();
    QPixmap shot = screen->grabWindow(0, at.x() - origin.x(), at.y() - origin.y(), columns, rows);
    if (shot.isNull())
        return false;
    shot.setDevicePixelRatio(1);
    box->setPixmap(shot);
    return true;
}
