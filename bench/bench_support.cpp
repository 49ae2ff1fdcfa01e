/*
 * Holds the helpers the peer-comparison benchmarks share, in the order a benchmark's main uses
 * them: initialize checks the command line, oneShot registers each benchmark, runPeer times a
 * shell command, and runAll runs everything into a SummaryReporter. The reporter files every good
 * repetition's time and counters under the benchmark's name. A RatioTable then reads those maps,
 * so it must be built after runAll has returned.
 */
#include "bench_support.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace kelmiro::bench {

bool initialize(int& argc, char** argv, int operands, const char* usage) {
  benchmark::Initialize(&argc, argv);
  // argc still counts the program name once Google Benchmark has removed its own flags, so two
  // operands means argc is 3.
  if (argc == operands + 1) return true;
  std::cerr << "usage: " << usage << "\n";
  return false;
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  // Counts only children already waited for; std::system waits before it returns, so a finished
  // peer is included.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // With {3, 1, 2} the sorted middle is 2; with {4, 1, 3, 2} it is (2 + 3) / 2 = 2.5.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

benchmark::internal::Benchmark* oneShot(benchmark::internal::Benchmark* b, Timing timing) {
  b->Unit(benchmark::kMillisecond)->Iterations(1);
  // Under manual time the reported time is whatever SetIterationTime set, so runPeer must set it
  // each iteration.
  return timing == Timing::kManual ? b->UseManualTime() : b->UseRealTime();
}

void runPeer(benchmark::State& state, const std::string& command, const std::string& failure) {
  for (auto _ : state) {
    const double start = childrenCpuSeconds();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(failure.c_str());
      return;
    }
    // Google Benchmark reads this only for a manually timed benchmark.
    state.SetIterationTime(childrenCpuSeconds() - start);
  }
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Skips the aggregate rows (mean, median and the like) and failed repetitions.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    const std::string name = run.run_name.function_name;
    // The adjusted time is in the benchmark's unit, milliseconds when registered through oneShot.
    times[name].push_back(run.GetAdjustedRealTime());
    for (const auto& [key, counter] : run.counters) counters[name + "." + key].push_back(counter);
  }
}

bool runAll(SummaryReporter& reporter, std::initializer_list<const char*> names) {
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return std::all_of(names.begin(), names.end(), [&](const char* name) {
    const auto found = reporter.times.find(name);
    // A name that never ran, or whose every repetition failed, makes the whole run fail.
    return found != reporter.times.end() && !found->second.empty();
  });
}

RatioTable::RatioTable(const Repetitions& times, const Heading& heading, const Repetitions* wall)
    : times_(times),
      wall_(wall),
      labelWidth_(heading.labelWidth),
      peerOverhead_(median(times.at(heading.baseline))) {
  std::printf("\n%s of %zu runs (ms); %s alone: %.1f\n", heading.times,
              times.at(heading.baseline).size(), heading.baselineWhat, peerOverhead_);
  std::printf("%-*s %9s", labelWidth_, "", wall_ ? "ours CPU" : "ours");
  if (wall_) std::printf(" %9s", "ours wall");
  std::printf(" %9s %8s %14s", heading.peer, "ratio", "ratio w/o I/O");
  if (wall_) std::printf(" %11s", "wall ratio");
  std::printf("\n");
}

void RatioTable::row(const char* label, const std::string& ours, const std::string& peer) const {
  const double a = median(times_.at(ours)), b = median(times_.at(peer));
  // The floor keeps the division finite when the peer is no slower than its baseline. With peer
  // 120, baseline 100 and ours 30, net is 20, the ratio is 0.25 and the ratio without I/O is 1.5.
  const double net = std::max(b - peerOverhead_, 1e-9);
  std::printf("%-*s %9.1f", labelWidth_, label, a);
  if (wall_) std::printf(" %9.1f", median(wall_->at(ours)));
  std::printf(" %9.1f %8.2f %14.2f", b, a / b, a / net);
  if (wall_) std::printf(" %11.2f", median(wall_->at(ours)) / net);
  std::printf("\n");
}

}  // namespace kelmiro::bench
