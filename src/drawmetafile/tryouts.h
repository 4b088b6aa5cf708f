#pragma once

#include <string>

// The drawer of the tests, built beside the suite and never shipped, tries what the drawer has
// given up, after it gave it up: `what` on `path`.
namespace Tryouts {

// 0 when the call did what it asks, 1 when it failed; the calls that end the drawer never return.
int run(const std::string &what, const std::string &path);

} // namespace Tryouts
