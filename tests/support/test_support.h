#pragma once

#include <filesystem>
#include <string>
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

}  // namespace kelmiro::testing
