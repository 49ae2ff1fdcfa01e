/*
 * Implements the shared test helpers: a randomly named temporary folder removed recursively, a
 * popen-based command runner, whole-file byte reads and writes that throw on failure, and an
 * in-place two-pole resonator for synthetic formants.
 */
#include "support/test_support.h"

#include <stdio.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kelmiro::testing {

TempDir::TempDir() {
  std::random_device random;
  // Two random_device draws joined together make name clashes between parallel test processes
  // unlikely.
  path_ = std::filesystem::temp_directory_path() /
          ("kelmiro-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

CommandOutput runCommand(const std::string& commandLine) {
  CommandOutput result;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  // A command ended by a signal reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void resonate(std::vector<double>& signal, double rate, double hz, double bandwidth) {
  // r is the pole radius, which sets the bandwidth, and c puts the pole angle at hz; each output
  // is y[n] = x[n] + c*y[n-1] - r*r*y[n-2], with both state values starting at zero.
  const double r = std::exp(-std::numbers::pi * bandwidth / rate);
  const double c = 2 * r * std::cos(2 * std::numbers::pi * hz / rate);
  double y1 = 0, y2 = 0;
  for (double& x : signal) {
    const double y = x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    x = y;
  }
}

}  // namespace kelmiro::testing
