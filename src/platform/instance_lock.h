#pragma once

#include <string>

namespace kelmiro::platform {

// An exclusive lock on a file, held until this object is destroyed or the process ends.
// Two launches of the program share the lock file, so the second one learns that the first runs.
class InstanceLock {
 public:
  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another process holds the lock.
  bool acquired() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace kelmiro::platform
