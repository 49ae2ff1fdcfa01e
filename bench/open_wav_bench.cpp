// Opening a WAV file (AddAnalysis: read, decode into buffers, register) against sox reading the
// same file into /dev/null, in one run. Usage: open_wav_bench FILE.wav [benchmark flags]
// Counters: the resident memory after opening, and its growth, as multiples of the file's raw
// sample data. After the runs it prints the median times and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"

namespace {

std::string gPath;

double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void OpenWithAddAnalysis(benchmark::State& state) {
  kelmiro::app::App app("{}", {}, nullptr);
  double before = 0;
  double after = 0;
  double pcmBytes = 0;
  for (auto _ : state) {
    before = residentBytes();
    auto format = kelmiro::app::AddAnalysis(app, gPath);
    if (!format) {
      state.SkipWithError(format.error().text.c_str());
      return;
    }
    after = residentBytes();
    state.PauseTiming();
    pcmBytes = static_cast<double>(*kelmiro::app::GetNumOfFrames(app, gPath)) * format->BlockAlign;
    (void)kelmiro::app::ReleaseAudioData(app, gPath);
    state.ResumeTiming();
  }
  state.counters["rss_per_pcm"] = after / pcmBytes;
  state.counters["growth_per_pcm"] = (after - before) / pcmBytes;
}

void SoxToDevNull(benchmark::State& state) {
  const std::string command = "sox '" + gPath + "' -t raw /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sox failed");
      return;
    }
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The console report, plus every repetition's time and counters kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      times[name].push_back(run.GetAdjustedRealTime());
      for (const auto& [key, counter] : run.counters) counters[name + "." + key].push_back(counter);
    }
  }

  std::map<std::string, std::vector<double>> times;
  std::map<std::string, std::vector<double>> counters;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: open_wav_bench FILE.wav [benchmark flags]\n";
    return 2;
  }
  gPath = argv[1];
  benchmark::RegisterBenchmark("OpenWithAddAnalysis", OpenWithAddAnalysis)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("SoxToDevNull", SoxToDevNull)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& ours = reporter.times["OpenWithAddAnalysis"];
  const auto& sox = reporter.times["SoxToDevNull"];
  if (ours.empty() || sox.empty()) return 1;
  std::printf("\nmedian of %zu runs: AddAnalysis %.1f ms, sox %.1f ms\n", ours.size(), median(ours),
              median(sox));
  std::printf("time ratio (ours / sox): %.2f\n", median(ours) / median(sox));
  std::printf("resident after opening / raw PCM: %.3f\n",
              median(reporter.counters["OpenWithAddAnalysis.rss_per_pcm"]));
  std::printf("resident growth / raw PCM:        %.3f\n",
              median(reporter.counters["OpenWithAddAnalysis.growth_per_pcm"]));
  return 0;
}
