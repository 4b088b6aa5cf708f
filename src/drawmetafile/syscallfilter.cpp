#include "syscallfilter.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <unistd.h>

#include <memory>

bool SyscallFilter::install()
{
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ALLOW),
                                                                  &seccomp_release);
    if (!filter)
        return false;
    scmp_filter_ctx f = filter.get();
    // A failed call is one the libraries handle (the font library's cache, written when it is
    // stale, is not); a call that only an attack makes ends the drawer.
    const uint32_t fail = SCMP_ACT_ERRNO(EPERM);
    const uint32_t end = SCMP_ACT_KILL_PROCESS;
    // Calls of another architecture's numbering would pass every rule below.
    bool ok = seccomp_attr_set(f, SCMP_FLTATR_ACT_BADARCH, end) == 0;
    const auto rule = [&](uint32_t action, int call, unsigned count = 0, scmp_arg_cmp arg = {}) {
        ok = ok &&
             (count ? seccomp_rule_add(f, action, call, 1, arg) : seccomp_rule_add(f, action, call, 0)) == 0;
    };
    for (const scmp_datum_t flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC}) {
        rule(fail, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag));
        rule(fail, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag));
    }
    // Its flags lie in memory a filter cannot read: callers fall back to openat.
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2));
    for (const int call :
         {SCMP_SYS(creat),  SCMP_SYS(truncate), SCMP_SYS(ftruncate), SCMP_SYS(unlink),  SCMP_SYS(unlinkat),
          SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2), SCMP_SYS(mkdir),   SCMP_SYS(mkdirat),
          SCMP_SYS(rmdir),  SCMP_SYS(link),     SCMP_SYS(linkat),    SCMP_SYS(symlink), SCMP_SYS(symlinkat),
          SCMP_SYS(mknod),  SCMP_SYS(mknodat),  SCMP_SYS(chmod),     SCMP_SYS(fchmod),  SCMP_SYS(fchmodat),
          SCMP_SYS(chown),  SCMP_SYS(fchown),   SCMP_SYS(lchown),    SCMP_SYS(fchownat)})
        rule(fail, call);
    // Signals only to itself, as an abort sends them.
    const auto self = scmp_datum_t(::getpid());
    rule(fail, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_NE, self));
    rule(fail, SCMP_SYS(tkill), 1, SCMP_A0(SCMP_CMP_NE, self));
    rule(fail, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_NE, self));
    rule(fail, SCMP_SYS(pidfd_send_signal));
    // A thread is no new process; clone3's flags lie in memory, and its callers fall back to clone.
    rule(end, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    for (const int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat),
                           SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(ptrace),
                           SCMP_SYS(process_vm_writev), SCMP_SYS(process_vm_readv)})
        rule(end, call);
    return ok && seccomp_load(f) == 0;
}
