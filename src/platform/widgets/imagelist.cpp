#include "imagelist.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

void ImageList::add(const QString &key, const QIcon &picture)
{
    m_pictures.insert(key, picture);
}

bool ImageList::addSvg(const QString &key, const QString &path, int size)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return false;
    QIcon icon;
    // Each density drawn on its own grid, so the lines stay crisp instead of being scaled.
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    m_pictures.insert(key, icon);
    return true;
}

QStringList ImageList::keys() const
{
    QStringList k = m_pictures.keys();
    k.sort();
    return k;
}
