/*
 * Stores a file dropped onto the window through begin, write and finish. begin checks the bare
 * name and sorts it by extension into audio (.wav) or marks. It then compares the announced size
 * with the volume's free bytes and creates the file exclusively under the first unused name. write
 * appends chunks, never past the announced size, and for audio it checks the RIFF and WAVE tags
 * once twelve bytes have arrived. finish succeeds only when every announced byte arrived and the
 * close worked; otherwise the destructor deletes the partial file.
 */
#include "shell/dropped_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/disk_space.h"
#include "util/file.h"
#include "util/text_format.h"

namespace kelmiro::shell {
namespace {

namespace fs = std::filesystem;

// Compared with the lower-cased extension, so "Notes.TXT" counts as marks.
constexpr std::array kMarkExtensions = {".xk3", ".xk2", ".xmk", ".mrk", ".lbl", ".txt"};
// Covers "RIFF", four size bytes and "WAVE"; audio announced shorter than this is refused before
// any file is made.
constexpr size_t kHeaderBytes = 12;
// A file name longer than this cannot be created on the usual file systems.
constexpr size_t kMaxNameBytes = 255;

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A bare file name: no folder part, nothing the file system reads specially.
bool plainName(std::string_view name) {
  // Separators of both platforms and control bytes are refused, so the name cannot contain a
  // folder part, and "." and ".." are refused outright.
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

// The extension of a name, lower-cased, with its dot; empty when there is none.
std::string extensionOf(const std::string& name) {
  // A leading dot does not start an extension: ".wav" gives "", and "a.WAV" gives ".wav".
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : lowerCase(name.substr(dot));
}

DropFailure notWav(const std::string& name) {
  return {415, "error: not a wav file: " + name};
}

// "a.wav", then "a (1).wav", "a (2).wav", ... until one can be created without replacing a file.
DropResult<std::pair<std::FILE*, std::string>> createUnused(const std::string& folder,
                                                            const std::string& name) {
  // Only the last dot splits the name: for "a.b.wav" the stem is "a.b", so the second try is "a.b
  // (1).wav"; a name without a dot gets " (n)" at its end.
  const auto dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot != 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  for (int n = 0;; ++n) {
    const std::string candidate = n == 0 ? name : stem + " (" + std::to_string(n) + ")" + extension;
    const std::string path = (fs::path(folder) / candidate).string();
    // "x": fails when the name is taken, also by a drop being stored at the same moment.
    if (std::FILE* file = std::fopen(path.c_str(), "wbx")) return std::pair{file, path};
    // Any error other than a name already taken ends the search with a 500.
    if (errno != EEXIST)
      return std::unexpected(DropFailure{500, util::systemError("open", path, errno)});
  }
}

}  // namespace

DropResult<DroppedFile> DroppedFile::begin(const std::string& folder, const std::string& name,
                                           uint64_t size) {
  if (!plainName(name)) {
    return std::unexpected(DropFailure{400, "error: invalid value: file name " + name + ";"});
  }
  const std::string extension = extensionOf(name);
  const bool audio = extension == ".wav";
  // A name with no extension, such as "notes", is stored as marks.
  const bool marks = extension.empty() || std::find(kMarkExtensions.begin(), kMarkExtensions.end(),
                                                    extension) != kMarkExtensions.end();
  if (!audio && !marks) return std::unexpected(notWav(name));
  if (audio && size < kHeaderBytes) return std::unexpected(notWav(name));

  // Checked before the file is created, so a 507 leaves nothing on disk; space that runs out later
  // surfaces as a failed write.
  const auto free = platform::freeDiskBytes(folder);
  if (!free) return std::unexpected(DropFailure{500, free.error().text});
  if (*free < size) {
    return std::unexpected(DropFailure{
        507, util::formatMessage("error: not enough free space for %s: %d bytes needed, %d free",
                                 name, size, *free)});
  }
  auto created = createUnused(folder, name);
  if (!created) return std::unexpected(created.error());
  return DroppedFile(created->first, std::move(created->second), size, audio);
}

// The moved-from object keeps no file and has finished_ set, so its destructor neither closes nor
// deletes the file this object now owns.
DroppedFile::DroppedFile(DroppedFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      size_(other.size_),
      audio_(other.audio_),
      written_(other.written_),
      header_(std::move(other.header_)),
      finished_(std::exchange(other.finished_, true)) {}

DroppedFile::~DroppedFile() {
  if (file_) std::fclose(file_);
  // An unfinished drop, whether refused, cut short or failed, leaves no partial file behind;
  // errors from the removal are ignored.
  if (!finished_) {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
}

DropResult<void> DroppedFile::checkHeader(std::string_view bytes) {
  // Nothing to check for marks, or once the header is complete.
  if (!audio_ || header_.size() >= kHeaderBytes) return {};
  // Takes only the bytes still missing: with 5 collected and a 100-byte chunk, 7 are appended.
  header_.append(bytes.substr(0, kHeaderBytes - header_.size()));
  if (header_.size() < kHeaderBytes) return {};
  // Bytes 4 to 7 hold the RIFF size and are not checked. A mismatch fails this write before its
  // chunk reaches the file.
  if (header_.compare(0, 4, "RIFF") != 0 || header_.compare(8, 4, "WAVE") != 0) {
    return std::unexpected(notWav(fs::path(path_).filename().string()));
  }
  return {};
}

DropResult<void> DroppedFile::write(std::string_view bytes) {
  // Checked before anything is written, so a chunk that runs past the announced size leaves the
  // file unchanged.
  if (written_ + bytes.size() > size_) {
    return std::unexpected(DropFailure{400, "error: the dropped file is longer than announced"});
  }
  if (auto checked = checkHeader(bytes); !checked) return checked;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return std::unexpected(DropFailure{500, util::systemError("write", path_, errno)});
  }
  written_ += bytes.size();
  return {};
}

DropResult<std::string> DroppedFile::finish() {
  // A short upload fails here; finished_ stays false, so the destructor deletes the file.
  if (written_ != size_) {
    return std::unexpected(
        DropFailure{400, util::formatMessage("error: the dropped file ended after %d of %d bytes",
                                             written_, size_)});
  }
  // file_ is cleared first so the destructor never closes it a second time. A failed close still
  // leaves finished_ false, so the file is removed.
  const int closed = std::fclose(std::exchange(file_, nullptr));
  if (closed != 0)
    return std::unexpected(DropFailure{500, util::systemError("close", path_, errno)});
  finished_ = true;
  return path_;
}

}  // namespace kelmiro::shell
