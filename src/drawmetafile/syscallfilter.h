#pragma once

// What the drawer gives up before it reads a metafile, for the rest of its run, as the desktops'
// thumbnailers do: the libraries are no longer maintained, and a fault in them runs with the
// user's rights. Nothing drawing a metafile needs is lost: files are read, memory mapped, and the
// drawing written to the output the drawer was given.
namespace SyscallFilter {

// Installs the filter: opening a file for writing (or creating, truncating, removing, renaming,
// linking one, or changing its mode) fails, as does a signal to another process; starting a
// process or a program, a socket, and a look into another process end the drawer. False when the
// system took no filter.
bool install();

} // namespace SyscallFilter
