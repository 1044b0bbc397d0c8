// Faults where the real world fails: the system calls of saving a file. Linked into a test
// program, this library puts itself in front of the C library's open and openat, write,
// ftruncate, fsync, close, rename and renameat, and flock for the whole process (the program's
// own code and every library it loads), passes every call through, makes chosen calls fail with
// a chosen errno, runs a test's action just before a chosen call (another process's work,
// squeezed in there), and records the calls on the files a test watches. A name opened or
// renamed relative to a directory's descriptor counts as that directory's path, a slash and the
// name ("<dir>/." for the directory itself).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bio::fault_injection {

enum class Call { kOpen, kWrite, kFsync, kClose, kRename, kFlock, kTruncate };

// From now on, the `nth` call (1: the next one) of `call` on a file whose path contains
// `pathPart` fails with `error`, once, and no call that an earlier FailNth, FailEvery or
// AlsoFailEvery chose. open and rename match the paths they are given; write, ftruncate, fsync,
// close and flock match the path their descriptor was opened with. A failed close has closed the
// descriptor all the same, as on Linux.
void FailNth(Call call, int nth, int error, std::string pathPart = "Bio.ini");

// From now on, every such call fails with `error`, until Disarm; as FailNth, it replaces what
// was chosen before.
void FailEvery(Call call, int error, std::string pathPart = "Bio.ini");

// Besides the calls chosen by the last FailNth or FailEvery, every such call fails with `error`
// too, until Disarm: the standing fault of the world in which the chosen call fails.
void AlsoFailEvery(Call call, int error, std::string pathPart);

// From now on, the `nth` write (1: the next one) on a file whose path contains `pathPart`
// writes only the first `bytes` of its bytes (by default half, at least one) and says so, as a
// write does when the disk fills up during it; once, until Disarm.
void ShortenNthWrite(int nth, std::string pathPart, std::size_t bytes = 0);

// No call fails or is shortened any more.
void Disarm();

// How many calls have been made to fail since the last FailNth or FailEvery, the standing
// faults' included.
int Injected();

// Runs `action` once, just before the next call of `call` on a path that contains `pathPart`.
// The action's own calls pass through as usual.
void RunBefore(Call call, std::function<void()> action, std::string pathPart);

// A call as it was made: its path (the descriptor's, for write, fsync and close), the new path
// of a rename, and whether it failed.
struct Recorded {
  Call call;
  std::string path;
  std::string to;
  bool failed = false;
};

// From now on, records every call on a path that contains `pathPart`, and forgets the calls
// recorded before.
void Record(std::string pathPart);

// The calls recorded since the last Record, in order.
std::vector<Recorded> RecordedCalls();

}  // namespace bio::fault_injection
