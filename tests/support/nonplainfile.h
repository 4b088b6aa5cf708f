#pragma once

#include <QString>

// Makes something at path that is no plain file, as hostile input names one: "pipe" (a FIFO with
// no writer), "device" (a link to /dev/zero) or "folder"; or "huge", a plain file of 4 GiB that
// takes no room on the disk (sparse). False when it could not be made.
bool makeNonPlainFile(const QString &kind, const QString &path);
