// An open file descriptor, closed when its owner goes: the birth-date file's code holds
// directories and files by descriptor, so that every name it uses is resolved by the kernel
// relative to a directory it already holds.
#pragma once

namespace bio {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over to a new owner; this one then holds none.
  int Release();
  // Closes now and tells whether that succeeded: some file systems report a failed write only
  // here.
  bool Close();

 private:
  int fd_ = -1;
};

}  // namespace bio
