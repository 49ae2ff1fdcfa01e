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

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "app/opening.h"
#include "app/registry.h"
#include "app/track_file.h"
#include "bench_support.h"

namespace {

using kelmiro::app::App;
using namespace kelmiro::bench;

std::string gPath;
std::string gScript;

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

// Our wall-clock times, which the second core shortens.
Repetitions gWall;

using Export = std::function<kelmiro::Status(App&)>;

// One whole-file analysis and export from empty caches.
void Ours(benchmark::State& state, const std::string& name, const Export& run) {
  App app("{}", {});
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
  runPeer(state, "praat --run '" + gScript + "' '" + gPath + "' " + what + " >/dev/null",
          "praat failed");
}

int writeTracks(const std::string& wav, const std::string& fzeros, const std::string& formants) {
  App app("{}", {});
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
  if (!initialize(argc, argv, 2,
                  "fzero_formant_bench FILE.wav tracks.praat [benchmark flags]\n"
                  "       fzero_formant_bench --tracks FILE.wav FZERO.txt FORMANT.txt")) {
    return 2;
  }
  gPath = argv[1];
  gScript = argv[2];
  const Export fzero = [](App& app) {
    return kelmiro::app::ExportFZeroFile(app, gPath, outputPath(), fzeroSetting(), -1);
  };
  const Export formant = [](App& app) {
    return kelmiro::app::ExportFormantFile(app, gPath, outputPath(), formantSetting(), -1);
  };
  oneShot(benchmark::RegisterBenchmark("OursFZero", Ours, std::string("OursFZero"), fzero),
          Timing::kManual);
  oneShot(benchmark::RegisterBenchmark("OursFormant", Ours, std::string("OursFormant"), formant),
          Timing::kManual);
  oneShot(benchmark::RegisterBenchmark("PraatRead", Praat, "read"), Timing::kManual);
  oneShot(benchmark::RegisterBenchmark("PraatPitch", Praat, "pitch"), Timing::kManual);
  oneShot(benchmark::RegisterBenchmark("PraatFormant", Praat, "formant"), Timing::kManual);
  SummaryReporter reporter;
  if (!runAll(reporter, {"OursFZero", "OursFormant", "PraatRead", "PraatPitch", "PraatFormant"})) {
    return 1;
  }
  const RatioTable table(reporter.times,
                         {.times = "median times",
                          .baseline = "PraatRead",
                          .baselineWhat = "Praat starting and reading the file",
                          .peer = "Praat",
                          .labelWidth = 30},
                         &gWall);
  table.row("F0 vs To Pitch (ac)", "OursFZero", "PraatPitch");
  table.row("formants vs To Formant (burg)", "OursFormant", "PraatFormant");
  return 0;
}
