// Follows a name to what it names, one component and one link at a time, through descriptors,
// as the kernel's open() does: absolute and relative link targets, "." and "..", repeated and
// trailing slashes (a trailing slash asks for a directory), links to directories anywhere on
// the way, and at most kMaxLinks links in all. The kernel then resolves the same name itself,
// and what the walk reached stands only where the kernel reaches the same: a link the system
// will not follow (on a mount with nosymfollow, one fs.protected_symlinks refuses) is refused.
//
// Two rules are the walk's own, held at every link of a chain whatever the system's settings,
// and also where openat2 is missing or a sandbox refuses it; a link they refuse is never read:
// - fs.protected_symlinks at its strictest: in a sticky directory that everyone may write (like
//   /tmp), a link is followed only when it belongs to the effective user or to the directory's
//   owner, so that no other user can point the program at a file of the user's;
// - the magic links of /proc (a process's fd/N, cwd, root, exe), which jump to what they stand
//   for whatever their text says, are never followed, as openat2's RESOLVE_NO_MAGICLINKS refuses.
//
// Nothing past the last component is opened: the caller opens the name in the directory the
// walk ends in, without following a link, and checks that it is the inode the walk saw.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "birth_date/descriptor.h"

namespace bio {

struct Walked {
  enum class Outcome {
    kFound,        // something is there: `status` tells what
    kCreatable,    // the last component is missing from a directory that is there (`parent`),
                   // reached through links or not: a new file may be made under `base`
    kUnreachable,  // nothing is reached, nor can be made: a missing directory, a loop, a file
                   // where a directory must be, a missing name that must be a directory
    kRefused,      // a link the walk's rules refuse, or one the kernel will not follow
    kUnknown,      // where the name leads cannot be told: a step failed (a directory that may
                   // not be searched, an I/O error), or the kernel reached another place
  };
  // As many links as the kernel follows in one name before it gives up (ELOOP).
  static constexpr int kMaxLinks = 40;

  Outcome outcome = Outcome::kUnknown;
  Descriptor held;  // the directory the walk ended in, where it is not the one started from
  int parent = -1;  // that directory, or the one started from
  // The last component in `parent`; empty where the name ends in the directory itself ("."
  // or "..", or a trailing slash), which `status` then describes.
  std::string base;
  struct stat status {};
};

// Walks `path` from `directory` (AT_FDCWD for the working directory).
Walked WalkPath(int directory, std::string_view path);

}  // namespace bio
