// Faults where the real world fails: the system calls of saving a file. Linked into a test
// program, this library puts itself in front of the C library's open, write, fsync and rename
// for the whole process (the program's own code and every library it loads), passes every call
// through, and makes one chosen call fail with a chosen errno.
#pragma once

#include <string>

namespace bio::fault_injection {

enum class Call { kOpen, kWrite, kFsync, kRename };

// From now on, the `nth` call (1: the next one) of `call` on a file whose path contains
// `pathPart` fails with `error`, once. open and rename match the paths they are given; write
// and fsync match the path their descriptor was opened with.
void FailNth(Call call, int nth, int error, std::string pathPart = "Bio.ini");

// No call fails any more.
void Disarm();

// How many calls have been made to fail since the last FailNth.
int Injected();

}  // namespace bio::fault_injection
