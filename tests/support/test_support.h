#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelmiro::testing {

// A fresh folder under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct CommandOutput {
  int exitCode = -1;
  std::string out;  // standard output
};

// Runs a shell command line; standard error goes to the test's log.
CommandOutput runCommand(const std::string& commandLine);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// The values of a binary body, in this machine's (little-endian) byte order; a trailing partial
// value is left out.
template <class T>
std::vector<T> valuesOf(std::string_view bytes) {
  std::vector<T> out(bytes.size() / sizeof(T));
  // An empty vector's data() may be null, which memcpy must not get even for no bytes.
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// Passes a signal through a two-pole resonator at `hz` with `bandwidth` (both in Hz): a formant
// of known frequency for the analyses to find.
void resonate(std::vector<double>& signal, double rate, double hz, double bandwidth);

}  // namespace kelmiro::testing
