#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

// Pictures kept under text keys ("I31"), as the ribbon's buttons address them.
class ImageList
{
public:
    void add(const QString &key, const QIcon &picture);
    // Renders an SVG file at size x size pixels (and twice that for dense screens); false when
    // the file is missing or no SVG.
    bool addSvg(const QString &key, const QString &path, int size);

    QIcon picture(const QString &key) const { return m_pictures.value(key); }
    bool contains(const QString &key) const { return m_pictures.contains(key); }
    QStringList keys() const;
    int count() const { return int(m_pictures.size()); }

private:
    QHash<QString, QIcon> m_pictures;
};
