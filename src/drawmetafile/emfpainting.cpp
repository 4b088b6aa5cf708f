#include "emfpainting.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

using Prepare = void (*)(int *, char **);
using Paint = int (*)(const char *, size_t, int, int, int, double, double *);
Paint s_paint = nullptr;

// The module beside the drawer's own file, wherever it was started from.
std::string modulePath()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    const std::string program(self, size_t(n));
    return program.substr(0, program.rfind('/') + 1) + "libquendalemfpainting.so";
}

} // namespace

bool EmfPainting::prepare(int &argc, char **argv)
{
    const std::string path = modulePath();
    void *module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    const auto prepare = reinterpret_cast<Prepare>(::dlsym(module, "quendal_emf_prepare"));
    s_paint = reinterpret_cast<Paint>(::dlsym(module, "quendal_emf_paint"));
    if (!prepare || !s_paint)
        return false;
    prepare(&argc, argv);
    return true;
}

DrawingResult EmfPainting::paint(const std::string &svg, const MetafileBounds::Canvas &canvas, int out,
                                 WorkCount &work)
{
    if (!s_paint)
        return DrawingResult::NotDrawn;
    double used = 0;
    const int status = s_paint(svg.data(), svg.size(), canvas.width, canvas.height, out, work.left(), &used);
    // What the painting took, and whether it went past what was left.
    work.charge(status == 3 ? work.left() + 1 : used);
    return status == 0   ? DrawingResult::Drawn
           : status == 3 ? DrawingResult::TooMuchWork
                         : DrawingResult::NotDrawn;
}
