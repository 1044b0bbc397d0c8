#include "birth_date/descriptor.h"

#include <unistd.h>

#include <utility>

namespace bio {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// The descriptor held before goes with `old`; assigned to itself, one keeps its own.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  const Descriptor old(std::exchange(fd_, other.Release()));
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

int Descriptor::Release() {
  return std::exchange(fd_, -1);
}

bool Descriptor::Close() {
  // The member is -1 even when close fails, so the destructor never closes the number again.
  return close(std::exchange(fd_, -1)) == 0;
}

}  // namespace bio
