#pragma once

#include <QByteArray>
#include <QString>

// A 20-second clip with picture and sound, made by gstreamer's test sources; false when the
// tools to make it are missing.
bool makeClip(const QString &path);
// Writes a file whole, making its folder first.
void writeFile(const QString &path, const QByteArray &bytes);
