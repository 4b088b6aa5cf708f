#pragma once

#include <QString>

class WriteWatch;

// What a window says of the write a watch caught: the file and what happened (a full disk, a disk
// that can only be read, ...), in the interface language; empty when the watch caught nothing.
QString WriteFailureText(const WriteWatch &watch);
// The same for a failure given by its file and the system's error number.
QString WriteFailureText(const QString &path, int error);

// message, then on a line of its own what the watch caught, if anything.
QString WithWriteFailure(const QString &message, const WriteWatch &watch);
