#include "platform/disk_space.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <sys/statvfs.h>

#include <cerrno>

#include "util/file.h"
#endif

namespace kelmiro::platform {

#ifdef _WIN32

Result<uint64_t> freeDiskBytes(const std::string& folder) {
  // The volume name of the cleaned path followed by a backslash, or drive C.
  const std::filesystem::path cleaned = std::filesystem::path(folder).lexically_normal();
  std::wstring root = cleaned.root_name().wstring();
  root = root.empty() ? L"C:\\" : root + L"\\";
  ULARGE_INTEGER total{}, available{}, free{};
  if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) {
    return fail("GetDiskFreeSpaceExW failed with error " + std::to_string(GetLastError()));
  }
  return free.QuadPart;
}

#else

Result<uint64_t> freeDiskBytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) {
    return fail(util::systemError("statvfs", folder, errno));
  }
  // f_bavail, not f_bfree: the blocks reserved for root cannot hold a user's recording.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

#endif

}  // namespace kelmiro::platform
