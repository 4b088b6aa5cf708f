#include "faultydisk.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <iterator>

namespace {
sqlite3_vfs *g_system = nullptr;
sqlite3_vfs g_layer;
std::atomic<int> g_error{0};
std::mutex g_lock;
QByteArray g_suffix;

// What the layer keeps after the system's own file: the end of its name, for the fault to match.
struct Extra
{
    char tail[64] = {};
};

bool faultHits(sqlite3_file *file);

Extra *extraOf(sqlite3_file *file)
{
    return reinterpret_cast<Extra *>(reinterpret_cast<char *>(file) + g_system->szOsFile);
}

bool faultHits(sqlite3_file *file)
{
    if (g_error.load() == 0)
        return false;
    const std::lock_guard<std::mutex> hold(g_lock);
    return !g_suffix.isEmpty() && QByteArray(extraOf(file)->tail).endsWith(g_suffix);
}

// The system's methods of a kind of file, and the layer's copy of them with the write replaced.
struct Methods
{
    const sqlite3_io_methods *system = nullptr;
    sqlite3_io_methods layer{};
};
// The system has a few kinds of file (a database, its journal, ...): a place for each, kept for
// the life of the process since open files point at them.
Methods g_methods[16];
int g_kinds = 0;

const sqlite3_io_methods *systemMethods(sqlite3_file *file)
{
    const auto *layer = file->pMethods;
    return reinterpret_cast<const Methods *>(reinterpret_cast<const char *>(layer) - offsetof(Methods, layer))
        ->system;
}

int faultyWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    if (faultHits(file)) {
        errno = g_error.load();
        return SQLITE_IOERR_WRITE;
    }
    return systemMethods(file)->xWrite(file, data, amount, offset);
}

int faultySync(sqlite3_file *file, int flags)
{
    if (faultHits(file)) {
        errno = g_error.load();
        return SQLITE_IOERR_FSYNC;
    }
    return systemMethods(file)->xSync(file, flags);
}

const sqlite3_io_methods *layerOf(const sqlite3_io_methods *system)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    for (int i = 0; i < g_kinds; ++i) {
        if (g_methods[i].system == system)
            return &g_methods[i].layer;
    }
    if (g_kinds == int(std::size(g_methods)))
        return system; // more kinds than foreseen: these files never fail
    Methods &m = g_methods[g_kinds++];
    m.system = system;
    m.layer = *system;
    m.layer.xWrite = faultyWrite;
    m.layer.xSync = faultySync;
    return &m.layer;
}

int layerOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_system->xOpen(g_system, name, file, flags, outFlags);
    Extra *extra = new (extraOf(file)) Extra;
    if (name) {
        const size_t length = std::strlen(name);
        const size_t kept = std::min(length, sizeof extra->tail - 1);
        std::memcpy(extra->tail, name + length - kept, kept);
    }
    if (rc == SQLITE_OK && file->pMethods)
        file->pMethods = layerOf(file->pMethods);
    return rc;
}

int layerLastError(sqlite3_vfs *, int size, char *text)
{
    // The error of the write the layer failed, whatever ran since.
    if (const int error = g_error.load())
        return error;
    return g_system->xGetLastError(g_system, size, text);
}

// Everything else is the system's.
int layerDelete(sqlite3_vfs *, const char *name, int sync)
{
    return g_system->xDelete(g_system, name, sync);
}
int layerAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_system->xAccess(g_system, name, flags, out);
}
int layerFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_system->xFullPathname(g_system, name, size, out);
}
void *layerDlOpen(sqlite3_vfs *, const char *name)
{
    return g_system->xDlOpen(g_system, name);
}
void layerDlError(sqlite3_vfs *, int size, char *text)
{
    g_system->xDlError(g_system, size, text);
}
void (*layerDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_system->xDlSym(g_system, handle, symbol);
}
void layerDlClose(sqlite3_vfs *, void *handle)
{
    g_system->xDlClose(g_system, handle);
}
int layerRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_system->xRandomness(g_system, size, out);
}
int layerSleep(sqlite3_vfs *, int microseconds)
{
    return g_system->xSleep(g_system, microseconds);
}
int layerCurrentTime(sqlite3_vfs *, double *now)
{
    return g_system->xCurrentTime(g_system, now);
}
int layerCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return g_system->xCurrentTimeInt64(g_system, now);
}
} // namespace

namespace FaultyDisk {

void install()
{
    if (g_system)
        return;
    g_system = sqlite3_vfs_find(nullptr);
    g_layer = *g_system;
    g_layer.szOsFile = g_system->szOsFile + int(sizeof(Extra));
    g_layer.zName = "quendal-faulty";
    g_layer.pAppData = nullptr;
    g_layer.pNext = nullptr;
    g_layer.xOpen = layerOpen;
    g_layer.xDelete = layerDelete;
    g_layer.xAccess = layerAccess;
    g_layer.xFullPathname = layerFullPathname;
    g_layer.xDlOpen = layerDlOpen;
    g_layer.xDlError = layerDlError;
    g_layer.xDlSym = layerDlSym;
    g_layer.xDlClose = layerDlClose;
    g_layer.xRandomness = layerRandomness;
    g_layer.xSleep = layerSleep;
    g_layer.xCurrentTime = layerCurrentTime;
    g_layer.xGetLastError = layerLastError;
    g_layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
    // The system calls of the system's layer, which nothing here overrides.
    g_layer.xSetSystemCall = nullptr;
    g_layer.xGetSystemCall = nullptr;
    g_layer.xNextSystemCall = nullptr;
    g_layer.iVersion = 2;
    sqlite3_vfs_register(&g_layer, 1);
}

void setFault(const QByteArray &suffix, int error)
{
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_suffix = suffix;
    }
    g_error = error;
}

} // namespace FaultyDisk
