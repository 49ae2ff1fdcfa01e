// What the benchmarks that time our code beside a peer tool share: the command line, CPU clocks,
// one-shot registration, running the peer's command, a console report that keeps every
// repetition's time and counters, and the closing table of medians and ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace kelmiro::bench {

// Times or counter values of every good repetition, by benchmark name.
using Repetitions = std::map<std::string, std::vector<double>>;

// Takes Google Benchmark's flags out of the command line and checks that `operands` arguments
// are left; otherwise prints "usage: `usage`" and returns false.
bool initialize(int& argc, char** argv, int operands, const char* usage);

// CPU seconds used so far by this process, all threads.
double processCpuSeconds();

// CPU seconds used so far by this process's finished children (a peer run by std::system).
double childrenCpuSeconds();

double median(std::vector<double> values);

// How a one-shot benchmark is timed: by SetIterationTime (CPU times, so that other work on a
// shared machine does not tilt the ratios), or by the wall clock.
enum class Timing { kManual, kWall };

// One iteration per repetition, in milliseconds: each iteration is a whole-file run.
benchmark::internal::Benchmark* oneShot(benchmark::internal::Benchmark* b, Timing timing);

// Runs a peer's shell command once an iteration and skips with `failure` if it fails. The
// command's CPU time is the iteration's time under Timing::kManual; the wall clock otherwise.
void runPeer(benchmark::State& state, const std::string& command, const std::string& failure);

// The console report, with every good repetition's time and counters kept.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  Repetitions times;
  // Keyed "benchmark.counter".
  Repetitions counters;
};

// Runs the registered benchmarks into `reporter` and shuts Google Benchmark down; false unless
// each named benchmark has a good repetition.
bool runAll(SummaryReporter& reporter, std::initializer_list<const char*> names);

// The closing table of a comparison with a peer tool whose every run includes a fixed share
// (starting, reading and writing the file) that a run of the peer doing nothing else measures:
// a row a comparison with our median time, the peer's, their ratio, and the ratio to the peer's
// time less that share. Given our wall-clock times as well, it adds them and their ratio to the
// peer's time less that share.
class RatioTable {
 public:
  struct Heading {
    const char* times;         // what the times are, such as "median CPU times"
    const char* baseline;      // the benchmark of the peer doing nothing else
    const char* baselineWhat;  // what that run does, such as "sox reading and writing"
    const char* peer;          // the peer's column head
    int labelWidth;
  };

  // Prints the heading and the column heads. The benchmarks named here and in rows must have
  // repetitions in `times` (and in `wall`).
  RatioTable(const Repetitions& times, const Heading& heading, const Repetitions* wall = nullptr);

  void row(const char* label, const std::string& ours, const std::string& peer) const;

 private:
  const Repetitions& times_;
  const Repetitions* wall_;
  int labelWidth_;
  double peerOverhead_;
};

}  // namespace kelmiro::bench
