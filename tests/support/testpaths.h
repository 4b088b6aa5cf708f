#pragma once

#include <QString>

// Where the checkout and the build lie. They come from one generated source rather than from the
// compile line, so that every other test object compiles alike in any checkout and a fresh clone
// finds it in the compiler cache.
namespace TestPaths {
QString source();   // the checkout's root
QString build();    // the build folder
QString fixtures(); // tests/fixtures
}
