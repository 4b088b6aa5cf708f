#pragma once

#include "cards/flashcardrecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Writes bytes to a file, making its folder; false when it could not.
bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// Every file under a folder with its bytes, by path relative to the folder (the database files
// left out), so that a test can show that nothing else changed.
QMap<QString, QByteArray> snapshotFiles(const QString &folder);

// A stored card of a set with a picture, an audio clip and a video clip on both sides, a side-B
// rich text long enough for the side's text file, and one in-text clip per side, all written
// into the set's folders.
FlashCardRecord makeMediaCard(int setId, int userId, const QString &title = QStringLiteral("media card"));

// A rich text of more than 3000 characters.
QString longRtf(QChar fill = QLatin1Char('x'));
