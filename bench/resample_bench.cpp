// Whole-file sampling-rate conversion 44100 -> 16000 Hz (ConvertSamplingRate with the view's
// defaults) against `sox FILE -t wav /dev/null rate 16000` and `rate -v 16000`, and time-scale
// change (ConvertForTCM) at speeds 0.5 and 2 against `sox ... tempo 0.5` and `tempo 2`, on the
// same file in one run. Usage: resample_bench FILE.wav [benchmark flags]
// The file must be one channel at 44100 Hz. Times are CPU times (ours: this process's; sox's:
// its child process's), so that other work on a shared machine does not tilt the ratios. sox's
// times include reading and writing the file, which `sox FILE -t wav /dev/null` alone
// measures; ratios are given with and without it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dsp/tcm.h"
#include "app/resample.h"

namespace {

using kelmiro::app::App;

std::string gPath;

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
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ConvertSamplingRate(benchmark::State& state) {
  App app("{}", {}, nullptr);
  for (auto _ : state) {
    if (!kelmiro::app::AddAnalysis(app, gPath)) {
      state.SkipWithError("cannot open the file");
      return;
    }
    const double start = processCpuSeconds();
    const auto converted = kelmiro::app::ConvertSamplingRate(app, gPath, 16000, 0.8, 0.01, 60);
    state.SetIterationTime(processCpuSeconds() - start);
    if (!converted) state.SkipWithError(converted.error().text.c_str());
    (void)kelmiro::app::ReleaseAudioData(app, gPath);
  }
}

void ConvertForTCM(benchmark::State& state, double speed) {
  App app("{}", {}, nullptr);
  if (!kelmiro::app::AddAnalysis(app, gPath)) {
    state.SkipWithError("cannot open the file");
    return;
  }
  const auto record = *app.getAnalysis(gPath);
  const auto& samples = *record->leftCh->allSamps;
  for (auto _ : state) {
    const double start = processCpuSeconds();
    // As the blob store does: the channel's 16-bit values as integers, then the time scale.
    std::vector<int16_t> values(static_cast<size_t>(samples.GetLen()));
    const auto scaled = samples.ReadAs16Bit(0, samples.GetLen());
    std::copy(scaled.begin(), scaled.end(), values.begin());
    const auto changed =
        kelmiro::app::dsp::ConvertForTCM(std::move(values), speed, record->customWavFormat);
    state.SetIterationTime(processCpuSeconds() - start);
    if (!changed) state.SkipWithError(changed.error().text.c_str());
    benchmark::DoNotOptimize(changed);
  }
}

void Sox(benchmark::State& state, const std::string& effect) {
  const std::string command = "sox -V1 '" + gPath + "' -t wav /dev/null " + effect;
  for (auto _ : state) {
    const double start = childrenCpuSeconds();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sox failed");
      return;
    }
    state.SetIterationTime(childrenCpuSeconds() - start);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The console report, with every repetition's time kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
  }

  std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: resample_bench FILE.wav [benchmark flags]\n";
    return 2;
  }
  gPath = argv[1];
  const std::vector<std::pair<std::string, std::string>> soxRuns = {
      {"SoxCopy", ""},
      {"SoxRate", "rate 16000"},
      {"SoxRateV", "rate -v 16000"},
      {"SoxTempo0.5", "tempo 0.5"},
      {"SoxTempo2", "tempo 2"},
  };
  auto oneShot = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  };
  oneShot(benchmark::RegisterBenchmark("ConvertSamplingRate", ConvertSamplingRate));
  oneShot(benchmark::RegisterBenchmark("ConvertForTCM0.5", ConvertForTCM, 0.5));
  oneShot(benchmark::RegisterBenchmark("ConvertForTCM2", ConvertForTCM, 2.0));
  for (const auto& [name, effect] : soxRuns) {
    oneShot(benchmark::RegisterBenchmark(name.c_str(), Sox, effect));
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto& t = reporter.times;
  for (const char* name : {"ConvertSamplingRate", "ConvertForTCM0.5", "ConvertForTCM2", "SoxCopy",
                           "SoxRate", "SoxRateV", "SoxTempo0.5", "SoxTempo2"}) {
    if (t[name].empty()) return 1;
  }
  const double copy = median(t["SoxCopy"]);
  std::printf("\nmedian CPU times of %zu runs (ms); sox reading and writing alone: %.1f\n",
              t["SoxCopy"].size(), copy);
  std::printf("%-34s %9s %9s %8s %14s\n", "", "ours", "sox", "ratio", "ratio w/o I/O");
  auto row = [&](const char* label, const char* ours, const char* sox) {
    const double a = median(t[ours]), b = median(t[sox]);
    std::printf("%-34s %9.1f %9.1f %8.2f %14.2f\n", label, a, b, a / b,
                a / std::max(b - copy, 1e-9));
  };
  row("44100 -> 16000 vs rate (default)", "ConvertSamplingRate", "SoxRate");
  row("44100 -> 16000 vs rate -v", "ConvertSamplingRate", "SoxRateV");
  row("speed 0.5 vs tempo 0.5", "ConvertForTCM0.5", "SoxTempo0.5");
  row("speed 2 vs tempo 2", "ConvertForTCM2", "SoxTempo2");
  return 0;
}
