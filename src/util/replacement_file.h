#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "util/file.h"
#include "util/result.h"

namespace kelmiro::util {

// A file written whole or not at all. The bytes go to a temporary file in the target's folder;
// commit() puts them on disk, gives the temporary file the target's permission bits, renames it
// over the target and puts the folder on disk. So the target holds either all its old bytes or
// all the new ones, whatever happens meanwhile: a failed write, a full disk, a crash. A
// replacement that fails or is dropped before commit() removes its temporary file.
class ReplacementFile {
 public:
  // Refuses a target that exists and is not a regular file. A symbolic link is followed: the
  // file it names is replaced and the link stays.
  static Result<ReplacementFile> create(const std::string& path);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // Where the new bytes go; its errors name the target.
  File& file() { return file_; }
  Status commit();

 private:
  ReplacementFile(std::string target, std::string temporary, File file,
                  std::optional<struct stat> existing)
      : target_(std::move(target)),
        temporary_(std::move(temporary)),
        file_(std::move(file)),
        existing_(existing) {}

  std::string target_;
  std::string temporary_;  // empty once renamed or removed
  File file_;
  std::optional<struct stat> existing_;  // the target's owner and mode, when it exists
};

// Replaces the file at path with what fill(File&) writes, through a ReplacementFile.
template <class Fill>
Status replaceFile(const std::string& path, Fill&& fill) {
  auto replacement = ReplacementFile::create(path);
  if (!replacement) return std::unexpected(replacement.error());
  if (Status filled = fill(replacement->file()); !filled) return filled;
  return replacement->commit();
}

}  // namespace kelmiro::util
