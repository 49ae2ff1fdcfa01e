// Whole analysis requests as the page makes them (GetSpectrogram and GetPowers on an open file,
// from the samples to the stream), on the files bench/analysis.sh makes: the visible range is the
// whole file. Times are wall-clock, since a request uses every core when it has enough frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "app/opening.h"
#include "app/power.h"
#include "app/spectrogram.h"

namespace {

using namespace kelmiro::app;

// The view's default settings of each kind, without pre-emphasis (the peer has none).
SpectrogramSetting spectrogram(bool narrow) {
  SpectrogramSetting s = defaultSpectrogramSetting(narrow);
  s.PreEmphasis = 0;
  return s;
}

const char* inputPath(const char* variable) {
  const char* path = std::getenv(variable);
  if (!path) {
    std::fprintf(stderr, "%s names no file: run bench/analysis.sh\n", variable);
    std::exit(1);
  }
  return path;
}

App& app() {
  static App* instance = [] {
    auto* a = new App("{}", {});
    for (const char* variable : {"KELMIRO_BENCH_SPEECH10", "KELMIRO_BENCH_SPEECH60"}) {
      if (!AddAnalysis(*a, inputPath(variable))) std::exit(1);
    }
    return a;
  }();
  return *instance;
}

void Spectrogram(benchmark::State& state, bool narrow) {
  const std::string path = inputPath("KELMIRO_BENCH_SPEECH10");
  const SpectrogramSetting setting = spectrogram(narrow);
  App& a = app();
  for (auto _ : state) {
    const auto size = GetSpectrogram(a, path, 0, 1000, 1000, setting, -1);
    if (!size || (*size)[0] != 1000) state.SkipWithError("no image of 1000 columns");
  }
}

void Power(benchmark::State& state) {
  const std::string path = inputPath("KELMIRO_BENCH_SPEECH60");
  PowerSetting setting;
  setting.WindowWidthMSec = 25;
  setting.WindowName = "HAMMING";
  setting.ShiftMSec = 10;
  setting.MaxDecibel = 90;
  App& a = app();
  for (auto _ : state) {
    if (!GetPowers(a, path, 0, 1500, 1500, 200, setting, -1)) state.SkipWithError("no contour");
  }
}

BENCHMARK_CAPTURE(Spectrogram, narrow, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Spectrogram, wide, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Power)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
