#include "util/replacement_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

namespace kelmiro::util {
namespace {

// Bytes of the target's name kept in the temporary file's name, which must stay within the
// 255 bytes a name may have.
constexpr size_t kNameBytesKept = 200;

std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

// ".a.wav.1f2e3d4c.tmp" beside "a.wav": hidden, and telling whose it is if a crash leaves it.
std::string temporaryName(const std::string& target) {
  static thread_local std::mt19937 random{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
  const std::string name = std::filesystem::path(target).filename().string();
  return (std::filesystem::path(folderOf(target)) / ("." + name.substr(0, kNameBytesKept) + suffix))
      .string();
}

Status syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", folder, errno));
  // Some file systems cannot sync a folder (EINVAL); they keep the rename by other means.
  const int synced = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  if (synced != 0) return fail(systemError("sync", folder, synced));
  return {};
}

}  // namespace

Result<ReplacementFile> ReplacementFile::create(const std::string& path) {
  std::string target = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    if (!error) target = resolved.string();
  }
  std::optional<struct stat> existing;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return fail(notRegularFileError(path));
    existing = info;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temporary = temporaryName(target);
    // 0666 before the umask: a new file gets the permissions any new file would.
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return ReplacementFile(target, std::move(temporary), File(fd, path, 0), existing);
    }
    if (errno != EEXIST) return fail(systemError("open", path, errno));
  }
  return fail(systemError("open", path, EEXIST));
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      file_(std::move(other.file_)),
      existing_(other.existing_) {}

ReplacementFile::~ReplacementFile() {
  if (temporary_.empty()) return;
  (void)file_.close();
  ::unlink(temporary_.c_str());
}

Status ReplacementFile::commit() {
  if (Status synced = file_.sync(); !synced) return synced;
  struct stat made {};
  if (existing_ && ::fstat(file_.fd_, &made) == 0) {
    // The owner first: changing it clears the set-user-ID and set-group-ID bits. Only the
    // superuser may give a file away, so a failure there leaves the file as ours.
    const struct stat& old = *existing_;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
      (void)::fchown(file_.fd_, old.st_uid, old.st_gid);
    }
    // Asked only on a difference: file systems without permission bits refuse any change.
    if ((made.st_mode & 07777) != (old.st_mode & 07777) &&
        ::fchmod(file_.fd_, old.st_mode & 07777) != 0) {
      return fail(systemError("chmod", target_, errno));
    }
  }
  if (Status closed = file_.close(); !closed) return closed;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return fail(systemError("rename", target_, errno));
  }
  temporary_.clear();
  return syncFolder(folderOf(target_));
}

}  // namespace kelmiro::util
