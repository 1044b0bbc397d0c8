/*
 * Runs work in a forked child and supplies the privilege, mount and seccomp steps it may take
 * there. These steps change the calling process and nothing here undoes them, so they belong
 * inside the function handed to InChild. Mounting needs root, so it has to come before
 * BecomeNobody.
 */
#include "tests/support/child_process.h"

#include <grp.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <iterator>

namespace bio {

int InChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child < 0) {
    return -1;
  }
  if (child == 0) {
    // Without the test process's exit handlers: the child's end is not the test's.
    _exit(work());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  // Only the low eight bits of the status survive: work returning 256 reads as 0 here, and -1 as
  // 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Looked up once, in the test process: a child need not read the user database.
unsigned NobodyUid() {
  static const unsigned uid = [] {
    const passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
  }();
  return uid;
}

unsigned NogroupGid() {
  static const unsigned gid = [] {
    const group* nogroup = getgrnam("nogroup");
    return nogroup != nullptr ? nogroup->gr_gid : 65534;
  }();
  return gid;
}

bool BecomeNobody() {
  const gid_t gid = NogroupGid();
  const uid_t uid = NobodyUid();
  // Groups go first, because setresuid gives up the privilege that changing them needs.
  return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 &&
         setresuid(uid, uid, uid) == 0 && geteuid() == uid;
}

bool UnshareMounts() {
  // Without the recursive switch to private, mounts made here could propagate through shared
  // mounts to the parent's namespace.
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool Bind(const std::string& from, const std::string& to, unsigned long flags) {
  // The first bind call ignores flags such as MS_RDONLY, so they take a second, remounting call.
  return mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         (flags == 0 || Rebind(to, flags));
}

bool Rebind(const std::string& place, unsigned long flags) {
  return mount(nullptr, place.c_str(), nullptr, MS_BIND | MS_REMOUNT | flags, nullptr) == 0;
}

bool RefuseOpenat2(int error) {
  // The low half of the fourth argument, the struct's size.
  constexpr auto kSizeArgument =
      static_cast<unsigned>(offsetof(seccomp_data, args) + 3 * sizeof(__u64) +
                            (std::endian::native == std::endian::little ? 0 : sizeof(__u32)));
  // Jumps count instructions to skip: another call number skips 3, another size skips 1, and both
  // land on ALLOW.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kSizeArgument),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, sizeof(open_how), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without no_new_privs an unprivileged process may not install a filter, so it is set first.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace bio
