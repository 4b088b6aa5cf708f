// A FUSE file system for the tests, served straight over /dev/fuse (no libfuse): the files of a
// backing folder, shown at a mount point the way a FAT disk mounted through FUSE shows them. Each
// mount numbers the files anew; renames with a flag and links are refused; nothing is made
// without a name. With --stamp-renames a file's modification time moves to now each time it is
// renamed, as FAT's does; with --owner a number, every entry is shown as that user's, as a share
// mounted without the user's own number shows them. With --refuse-unlink-open a file that is open
// cannot be deleted (EBUSY), as a Samba share mounted through FUSE refuses it. SIGUSR1 has it stop
// answering, as the server of a share that went away (it says "hung" once it does): every request
// waits, unread, until SIGUSR2.
//
//   fusestandin [--stamp-renames] [--owner UID] [--refuse-unlink-open] BACKING MOUNTPOINT
//
// It mounts, says "ready" on its output, and serves until the mount is taken away.
#include <linux/fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <csignal>
#include <map>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {
std::string backing;
long shownOwner = -1;
bool stampRenames = false;
bool refuseUnlinkOpen = false;
int device = -1;
volatile sig_atomic_t hung = 0;

std::map<uint64_t, std::string> openFiles; // by handle, the path inside backing

std::vector<std::string> nodes{"", ""}; // by node id; 1 is the root, "" its path inside backing
std::map<std::string, uint64_t> byPath{{"", 1}};
std::map<uint64_t, std::vector<std::string>> listings; // the open folders' names

std::string real(const std::string &inside)
{
    return inside.empty() ? backing : backing + "/" + inside;
}

std::string child(uint64_t parent, const char *name)
{
    const std::string &folder = nodes.at(parent);
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

uint64_t nodeFor(const std::string &inside)
{
    const auto found = byPath.find(inside);
    if (found != byPath.end())
        return found->second;
    nodes.push_back(inside);
    byPath[inside] = nodes.size() - 1;
    return nodes.size() - 1;
}

void fillAttr(fuse_attr &attr, const struct stat &info, uint64_t node)
{
    attr = {};
    attr.ino = node;
    attr.size = uint64_t(info.st_size);
    attr.blocks = uint64_t(info.st_blocks);
    attr.atime = uint64_t(info.st_atim.tv_sec);
    attr.atimensec = uint32_t(info.st_atim.tv_nsec);
    attr.mtime = uint64_t(info.st_mtim.tv_sec);
    attr.mtimensec = uint32_t(info.st_mtim.tv_nsec);
    attr.ctime = uint64_t(info.st_ctim.tv_sec);
    attr.ctimensec = uint32_t(info.st_ctim.tv_nsec);
    attr.mode = info.st_mode;
    attr.nlink = uint32_t(info.st_nlink);
    attr.uid = shownOwner >= 0 ? uint32_t(shownOwner) : info.st_uid;
    attr.gid = info.st_gid;
    attr.blksize = 4096;
}

void reply(uint64_t unique, int error, const void *body = nullptr, size_t size = 0)
{
    std::vector<char> out(sizeof(fuse_out_header) + (error ? 0 : size));
    fuse_out_header header{uint32_t(out.size()), -error, unique};
    std::memcpy(out.data(), &header, sizeof header);
    if (!error && size)
        std::memcpy(out.data() + sizeof header, body, size);
    if (::write(device, out.data(), out.size()) < 0 && errno != ENOENT)
        std::perror("fusestandin: reply");
}

void replyEntry(uint64_t unique, const std::string &inside)
{
    struct stat info = {};
    if (::lstat(real(inside).c_str(), &info) != 0)
        return reply(unique, errno);
    fuse_entry_out entry = {};
    entry.nodeid = nodeFor(inside);
    fillAttr(entry.attr, info, entry.nodeid);
    reply(unique, 0, &entry, sizeof entry);
}

void replyAttr(uint64_t unique, uint64_t node)
{
    struct stat info = {};
    if (::lstat(real(nodes.at(node)).c_str(), &info) != 0)
        return reply(unique, errno);
    fuse_attr_out out = {};
    fillAttr(out.attr, info, node);
    reply(unique, 0, &out, sizeof out);
}

// A renamed entry's nodes, and those of everything inside it, follow it to the new path.
void moved(const std::string &from, const std::string &to)
{
    const auto gone = byPath.find(to);
    if (gone != byPath.end())
        byPath.erase(gone);
    std::map<std::string, uint64_t> kept;
    for (auto &[path, node] : byPath) {
        if (path == from || path.rfind(from + "/", 0) == 0) {
            const std::string now = to + path.substr(from.size());
            nodes[node] = now;
            kept[now] = node;
        } else {
            kept[path] = node;
        }
    }
    byPath.swap(kept);
}

void forget(const std::string &inside)
{
    byPath.erase(inside);
}

void serve(const fuse_in_header &in, const char *arg)
{
    const uint64_t node = in.nodeid;
    if (node >= nodes.size())
        return reply(in.unique, ENOENT);
    switch (in.opcode) {
    case FUSE_INIT: {
        const auto *init = reinterpret_cast<const fuse_init_in *>(arg);
        fuse_init_out out = {};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = init->minor < FUSE_KERNEL_MINOR_VERSION ? init->minor : FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = init->max_readahead;
        out.max_background = 16;
        out.congestion_threshold = 12;
        out.max_write = 128 * 1024;
        out.time_gran = 1;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_DESTROY:
        reply(in.unique, 0);
        std::exit(0);
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return; // no answer
    case FUSE_LOOKUP:
        return replyEntry(in.unique, child(node, arg));
    case FUSE_GETATTR:
        return replyAttr(in.unique, node);
    case FUSE_SETATTR: {
        const auto *set = reinterpret_cast<const fuse_setattr_in *>(arg);
        const std::string path = real(nodes[node]);
        if ((set->valid & FATTR_MODE) && ::chmod(path.c_str(), set->mode & 07777) != 0)
            return reply(in.unique, errno);
        if (set->valid & FATTR_SIZE) {
            const int result = (set->valid & FATTR_FH) ? ::ftruncate(int(set->fh), off_t(set->size))
                                                       : ::truncate(path.c_str(), off_t(set->size));
            if (result != 0)
                return reply(in.unique, errno);
        }
        if (set->valid & (FATTR_ATIME | FATTR_MTIME)) {
            timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
            if (set->valid & FATTR_ATIME)
                times[0] = (set->valid & FATTR_ATIME_NOW)
                               ? timespec{0, UTIME_NOW}
                               : timespec{time_t(set->atime), long(set->atimensec)};
            if (set->valid & FATTR_MTIME)
                times[1] = (set->valid & FATTR_MTIME_NOW)
                               ? timespec{0, UTIME_NOW}
                               : timespec{time_t(set->mtime), long(set->mtimensec)};
            if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
                return reply(in.unique, errno);
        }
        return replyAttr(in.unique, node);
    }
    case FUSE_MKDIR: {
        const auto *made = reinterpret_cast<const fuse_mkdir_in *>(arg);
        const std::string inside = child(node, arg + sizeof(fuse_mkdir_in));
        if (::mkdir(real(inside).c_str(), made->mode & ~made->umask & 07777) != 0)
            return reply(in.unique, errno);
        return replyEntry(in.unique, inside);
    }
    case FUSE_UNLINK:
    case FUSE_RMDIR: {
        const std::string inside = child(node, arg);
        if (refuseUnlinkOpen && in.opcode == FUSE_UNLINK) {
            for (const auto &[handle, path] : openFiles) {
                if (path == inside)
                    return reply(in.unique, EBUSY);
            }
        }
        const int result =
            in.opcode == FUSE_UNLINK ? ::unlink(real(inside).c_str()) : ::rmdir(real(inside).c_str());
        if (result != 0)
            return reply(in.unique, errno);
        forget(inside);
        return reply(in.unique, 0);
    }
    case FUSE_RENAME:
    case FUSE_RENAME2: {
        uint64_t to = 0;
        const char *names = arg;
        if (in.opcode == FUSE_RENAME2) {
            const auto *rename = reinterpret_cast<const fuse_rename2_in *>(arg);
            if (rename->flags != 0)
                return reply(in.unique, EINVAL); // as FAT through FUSE answers a flag
            to = rename->newdir;
            names += sizeof(fuse_rename2_in);
        } else {
            to = reinterpret_cast<const fuse_rename_in *>(arg)->newdir;
            names += sizeof(fuse_rename_in);
        }
        if (to >= nodes.size())
            return reply(in.unique, ENOENT);
        const std::string from = child(node, names);
        const std::string into = child(to, names + std::strlen(names) + 1);
        if (::rename(real(from).c_str(), real(into).c_str()) != 0)
            return reply(in.unique, errno);
        struct stat info = {};
        if (stampRenames && ::lstat(real(into).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
            ::utimensat(AT_FDCWD, real(into).c_str(), now, AT_SYMLINK_NOFOLLOW);
        }
        moved(from, into);
        for (auto &[handle, path] : openFiles) {
            if (path == from)
                path = into;
        }
        return reply(in.unique, 0);
    }
    case FUSE_LINK:
    case FUSE_SYMLINK:
    case FUSE_MKNOD:
        return reply(in.unique, EPERM); // FAT has neither links nor special files
    case FUSE_OPEN:
    case FUSE_CREATE: {
        std::string inside = nodes[node];
        int fd = -1;
        if (in.opcode == FUSE_CREATE) {
            const auto *create = reinterpret_cast<const fuse_create_in *>(arg);
            inside = child(node, arg + sizeof(fuse_create_in));
            fd = ::open(real(inside).c_str(), int(create->flags) | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                        create->mode & ~create->umask & 07777);
        } else {
            const auto *open = reinterpret_cast<const fuse_open_in *>(arg);
            fd = ::open(real(inside).c_str(), int(open->flags & ~O_CREAT) | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0)
            return reply(in.unique, errno);
        fuse_open_out opened = {};
        opened.fh = uint64_t(fd);
        openFiles[opened.fh] = inside;
        if (in.opcode == FUSE_OPEN)
            return reply(in.unique, 0, &opened, sizeof opened);
        struct stat info = {};
        ::fstat(fd, &info);
        struct
        {
            fuse_entry_out entry;
            fuse_open_out open;
        } both = {};
        both.entry.nodeid = nodeFor(inside);
        fillAttr(both.entry.attr, info, both.entry.nodeid);
        both.open = opened;
        return reply(in.unique, 0, &both, sizeof both);
    }
    case FUSE_READ: {
        const auto *read = reinterpret_cast<const fuse_read_in *>(arg);
        std::vector<char> bytes(read->size);
        const ssize_t got = ::pread(int(read->fh), bytes.data(), bytes.size(), off_t(read->offset));
        if (got < 0)
            return reply(in.unique, errno);
        return reply(in.unique, 0, bytes.data(), size_t(got));
    }
    case FUSE_WRITE: {
        const auto *write = reinterpret_cast<const fuse_write_in *>(arg);
        const ssize_t put =
            ::pwrite(int(write->fh), arg + sizeof(fuse_write_in), write->size, off_t(write->offset));
        if (put < 0)
            return reply(in.unique, errno);
        fuse_write_out out = {uint32_t(put), 0};
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_FLUSH:
        return reply(in.unique, 0);
    case FUSE_FSYNC: {
        const auto *sync = reinterpret_cast<const fuse_fsync_in *>(arg);
        return reply(in.unique, ::fsync(int(sync->fh)) == 0 ? 0 : errno);
    }
    case FUSE_RELEASE:
        openFiles.erase(reinterpret_cast<const fuse_release_in *>(arg)->fh);
        ::close(int(reinterpret_cast<const fuse_release_in *>(arg)->fh));
        return reply(in.unique, 0);
    case FUSE_OPENDIR: {
        DIR *dir = ::opendir(real(nodes[node]).c_str());
        if (!dir)
            return reply(in.unique, errno);
        static uint64_t next = 1;
        const uint64_t handle = next++;
        std::vector<std::string> &names = listings[handle];
        while (const dirent *entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
        fuse_open_out opened = {};
        opened.fh = handle;
        return reply(in.unique, 0, &opened, sizeof opened);
    }
    case FUSE_READDIR: {
        const auto *read = reinterpret_cast<const fuse_read_in *>(arg);
        const std::vector<std::string> &names = listings[read->fh];
        std::vector<char> out;
        for (size_t i = read->offset; i < names.size(); ++i) {
            const size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + names[i].size());
            if (out.size() + size > read->size)
                break;
            const size_t at = out.size();
            out.resize(at + size, 0);
            auto *entry = reinterpret_cast<fuse_dirent *>(out.data() + at);
            entry->ino = i + 1;
            entry->off = i + 1;
            entry->namelen = uint32_t(names[i].size());
            entry->type = DT_UNKNOWN;
            std::memcpy(entry->name, names[i].data(), names[i].size());
        }
        return reply(in.unique, 0, out.data(), out.size());
    }
    case FUSE_RELEASEDIR:
        listings.erase(reinterpret_cast<const fuse_release_in *>(arg)->fh);
        return reply(in.unique, 0);
    case FUSE_FSYNCDIR:
        return reply(in.unique, 0);
    case FUSE_STATFS: {
        struct statvfs info = {};
        if (::statvfs(backing.c_str(), &info) != 0)
            return reply(in.unique, errno);
        fuse_statfs_out out = {};
        out.st.blocks = info.f_blocks;
        out.st.bfree = info.f_bfree;
        out.st.bavail = info.f_bavail;
        out.st.files = info.f_files;
        out.st.ffree = info.f_ffree;
        out.st.bsize = uint32_t(info.f_bsize);
        out.st.frsize = uint32_t(info.f_frsize);
        out.st.namelen = 255;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_ACCESS:
        return reply(in.unique, 0);
    default:
        return reply(in.unique, ENOSYS);
    }
}
} // namespace

int main(int argc, char **argv)
{
    int at = 1;
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        if (std::strcmp(argv[at], "--stamp-renames") == 0) {
            stampRenames = true;
        } else if (std::strcmp(argv[at], "--refuse-unlink-open") == 0) {
            refuseUnlinkOpen = true;
        } else if (std::strcmp(argv[at], "--owner") == 0 && at + 1 < argc) {
            shownOwner = std::atol(argv[++at]);
        } else {
            break;
        }
    }
    if (argc != at + 2) {
        std::fprintf(stderr,
                     "usage: fusestandin [--stamp-renames] [--owner UID] [--refuse-unlink-open] BACKING "
                     "MOUNTPOINT\n");
        return 2;
    }
    char *resolved = ::realpath(argv[at], nullptr);
    if (!resolved) {
        std::perror("fusestandin: backing folder");
        return 2;
    }
    backing = resolved;
    std::free(resolved);
    device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        std::perror("fusestandin: /dev/fuse");
        return 1;
    }
    const std::string options = "fd=" + std::to_string(device) +
                                ",rootmode=40000,user_id=" + std::to_string(::geteuid()) +
                                ",group_id=" + std::to_string(::getegid());
    if (::mount("standin", argv[at + 1], "fuse.standin", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::perror("fusestandin: mount");
        return 1;
    }
    // The signals come only while the loop waits for the device, so none is missed.
    struct sigaction on = {};
    on.sa_handler = [](int signal) { hung = signal == SIGUSR1; };
    ::sigaction(SIGUSR1, &on, nullptr);
    ::sigaction(SIGUSR2, &on, nullptr);
    sigset_t blocked;
    sigset_t waiting;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    ::sigaddset(&blocked, SIGUSR2);
    ::sigprocmask(SIG_BLOCK, &blocked, &waiting);
    ::sigdelset(&waiting, SIGUSR1);
    ::sigdelset(&waiting, SIGUSR2);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<char> buffer(128 * 1024 + 4096);
    bool saidHung = false;
    for (;;) {
        if (hung) {
            // Nothing is read: a request left waiting in the system can still be given up by
            // its caller's end.
            if (!saidHung && ::write(STDOUT_FILENO, "hung\n", 5) == 5)
                saidHung = true;
            ::sigsuspend(&waiting);
            continue;
        }
        saidHung = false;
        pollfd ready = {device, POLLIN, 0};
        if (::ppoll(&ready, 1, nullptr, &waiting) < 0)
            continue;
        if (ready.revents & (POLLERR | POLLHUP | POLLNVAL))
            return 0; // unmounted
        const ssize_t got = ::read(device, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                continue;
            return errno == ENODEV ? 0 : 1; // ENODEV: unmounted
        }
        if (size_t(got) < sizeof(fuse_in_header))
            continue;
        fuse_in_header header;
        std::memcpy(&header, buffer.data(), sizeof header);
        serve(header, buffer.data() + sizeof header);
    }
}
