// Work that must not touch the test process itself: run as another user, in a mount namespace
// of its own, or behind a seccomp filter. The child reports by its exit status alone, so it runs no
// test assertions; a test checks what the child left behind.
#pragma once

#include <functional>
#include <string>

namespace bio {

// Runs `work` in a child process and returns what it returned (0 to 255), or -1 when the child
// could not be started or did not end normally.
int InChild(const std::function<int()>& work);

// In a child: drops root for the user nobody and the group nogroup, for good. False when that
// is not possible (the test process is not root).
bool BecomeNobody();

// The ids BecomeNobody takes on, for the files a test prepares for that user. Asked for in the
// test process before the child starts, they are looked up there.
unsigned NobodyUid();
unsigned NogroupGid();

// In a child: a mount namespace of its own, whose mounts no other process sees and which end
// with it. False when that is not possible (not root, or no such namespaces here).
bool UnshareMounts();

// In a child with mounts of its own: `from` mounted on `to` as a bind mount, with the flags
// `flags` (MS_RDONLY, MS_NOSYMFOLLOW) where any are given.
bool Bind(const std::string& from, const std::string& to, unsigned long flags = 0);

// Gives the bind mount at `place` the flags `flags` in place of those it had.
bool Rebind(const std::string& place, unsigned long flags);

// In a child: from now on the system call openat2 answers `error`, as a sandbox's seccomp filter
// answers a call it does not list (EPERM, EACCES), or as a kernel before 5.6 does (ENOSYS).
// Only calls with a struct open_how of its own size are refused, as the program makes them: a
// test's own reference resolution hands in a larger one, zeros after the struct, which the
// kernel takes as the same and lets pass. False when no filter can be set here.
bool RefuseOpenat2(int error);

}  // namespace bio
