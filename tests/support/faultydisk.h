#pragma once

#include <QByteArray>

// A disk that fails under the database, for tests: while a fault is set, every write to a file
// whose name ends with the suffix given fails as a disk, or a file, that can no longer be written
// makes it fail: the engine's write gets the system error given. The seam is SQLite's own file
// layer: install() puts a layer over the system's in front, before any database is opened.
namespace FaultyDisk {

// Once per process, before the first database is opened.
void install();
// From now on writes to files named ...suffix fail with error (an errno value); 0 ends the fault.
void setFault(const QByteArray &suffix, int error);

} // namespace FaultyDisk
