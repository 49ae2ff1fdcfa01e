// F0 and formants of a whole file against Praat on the same file in one run:
// ExportFZeroFile (75 ... 450 Hz, 10 ms) against To Pitch (ac) with the same range and step, and
// ExportFormantFile (the view's defaults: 25 ms Hamming, 5 ms, order 16 at 11025 Hz) against
// To Formant (burg) (25 ms, 5 ms, 5 formants below 5500 Hz). Each of ours starts from empty
// caches. Praat's times include starting Praat and reading the file, which its "read" run alone
// measures; ratios are given with and without it. Times are CPU times (ours: this process's, both
// threads; Praat's: its child process's), plus our wall-clock time, which the second core shortens.
//
// Usage: fzero_formant_bench FILE.wav tracks.praat [benchmark flags]
//        fzero_formant_bench --tracks FILE.wav FZERO.txt FORMANT.txt
// The second form writes our F0 and formant tracks of the file (for bench/fzero_accuracy.py).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/setting_records.h"
#include "app/track_file.h"

namespace {

using kelmiro::app::App;

std::string gPath;
std::string gScript;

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

kelmiro::app::FZeroSetting fzeroSetting() {
  auto s = kelmiro::app::defaultSetting<kelmiro::app::FZeroSetting>();
  s.AnaMinHz = 75;
  s.AnaMaxHz = 450;
  s.ShiftMSec = 10;
  return s;
}

kelmiro::app::FormantSetting formantSetting() {
  return kelmiro::app::defaultSetting<kelmiro::app::FormantSetting>();
}

std::string outputPath() {
  return (std::filesystem::temp_directory_path() / "kelmiro_track_bench.txt").string();
}

std::map<std::string, std::vector<double>> gWall;

using Export = std::function<kelmiro::Status(App&)>;

// One whole-file analysis and export from empty caches.
void Ours(benchmark::State& state, const std::string& name, const Export& run) {
  App app("{}", {}, nullptr);
  if (!kelmiro::app::AddAnalysis(app, gPath)) {
    state.SkipWithError("cannot open the file");
    return;
  }
  for (auto _ : state) {
    (void)kelmiro::app::ClearFZeroCache(app, gPath);
    (void)kelmiro::app::ClearFSetCache(app, gPath);
    const auto wall = std::chrono::steady_clock::now();
    const double start = processCpuSeconds();
    const auto done = run(app);
    state.SetIterationTime(processCpuSeconds() - start);
    gWall[name].push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
    if (!done) state.SkipWithError(done.error().text.c_str());
  }
  std::filesystem::remove(outputPath());
}

void Praat(benchmark::State& state, const std::string& what) {
  const std::string command =
      "praat --run '" + gScript + "' '" + gPath + "' " + what + " >/dev/null";
  for (auto _ : state) {
    const double start = childrenCpuSeconds();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("praat failed");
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

int writeTracks(const std::string& wav, const std::string& fzeros, const std::string& formants) {
  App app("{}", {}, nullptr);
  if (!kelmiro::app::AddAnalysis(app, wav)) return 1;
  if (auto done = kelmiro::app::ExportFZeroFile(app, wav, fzeros, fzeroSetting(), -1); !done) {
    std::cerr << done.error().text << "\n";
    return 1;
  }
  if (auto done = kelmiro::app::ExportFormantFile(app, wav, formants, formantSetting(), -1);
      !done) {
    std::cerr << done.error().text << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--tracks")
    return writeTracks(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (argc != 3) {
    std::cerr << "usage: fzero_formant_bench FILE.wav tracks.praat [benchmark flags]\n"
                 "       fzero_formant_bench --tracks FILE.wav FZERO.txt FORMANT.txt\n";
    return 2;
  }
  gPath = argv[1];
  gScript = argv[2];
  auto oneShot = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  };
  oneShot(benchmark::RegisterBenchmark(
      "OursFZero", Ours, std::string("OursFZero"), Export([](App& app) {
        return kelmiro::app::ExportFZeroFile(app, gPath, outputPath(), fzeroSetting(), -1);
      })));
  oneShot(benchmark::RegisterBenchmark(
      "OursFormant", Ours, std::string("OursFormant"), Export([](App& app) {
        return kelmiro::app::ExportFormantFile(app, gPath, outputPath(), formantSetting(), -1);
      })));
  oneShot(benchmark::RegisterBenchmark("PraatRead", Praat, "read"));
  oneShot(benchmark::RegisterBenchmark("PraatPitch", Praat, "pitch"));
  oneShot(benchmark::RegisterBenchmark("PraatFormant", Praat, "formant"));
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto& t = reporter.times;
  for (const char* name : {"OursFZero", "OursFormant", "PraatRead", "PraatPitch", "PraatFormant"}) {
    if (t[name].empty()) return 1;
  }
  const double read = median(t["PraatRead"]);
  std::printf("\nmedian times of %zu runs (ms); Praat starting and reading the file alone: %.1f\n",
              t["PraatRead"].size(), read);
  std::printf("%-30s %9s %9s %9s %8s %14s %11s\n", "", "ours CPU", "ours wall", "Praat", "ratio",
              "ratio w/o I/O", "wall ratio");
  auto row = [&](const char* label, const char* ours, const char* praat) {
    const double a = median(t[ours]), w = median(gWall[ours]), b = median(t[praat]);
    const double net = std::max(b - read, 1e-9);
    std::printf("%-30s %9.1f %9.1f %9.1f %8.2f %14.2f %11.2f\n", label, a, w, b, a / b, a / net,
                w / net);
  };
  row("F0 vs To Pitch (ac)", "OursFZero", "PraatPitch");
  row("formants vs To Formant (burg)", "OursFormant", "PraatFormant");
  return 0;
}
