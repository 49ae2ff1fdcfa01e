// FIR filtering of a whole file: our PassFilter (low-pass, 1 kHz transition band at 1.5 kHz,
// 60 dB, 162 taps) against sox's `sinc` filter of the same band (163 taps), and our 1000-sample
// MoveingAverage against sox's `fir` with the same 1000 coefficients, in one run on the same
// file. Sox reads the file and writes to the null output; ours runs on the open file and keeps
// the undo copy. After the runs it prints the median times and their ratios.
// Usage: edit_filter_bench FILE.wav COEFFICIENTS.txt [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/cut_and_paste.h"
#include "app/filter.h"
#include "app/opening.h"
#include "app/registry.h"
#include "bench_support.h"

namespace {

using namespace kelmiro::bench;

std::string gPath;
std::string gCoefficients;

// Runs one edit over the whole file per iteration and undoes it untimed.
template <class Edit>
void runEdit(benchmark::State& state, Edit edit) {
  kelmiro::app::App app("{}", {});
  if (auto opened = kelmiro::app::AddAnalysis(app, gPath); !opened) {
    state.SkipWithError(opened.error().text.c_str());
    return;
  }
  const int64_t frames = *kelmiro::app::GetNumOfFrames(app, gPath);
  for (auto _ : state) {
    if (auto done = edit(app, frames); !done) {
      state.SkipWithError(done.error().text.c_str());
      return;
    }
    state.PauseTiming();
    (void)kelmiro::app::Undo(app, gPath);
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames);
}

void PassFilterLowPass(benchmark::State& state) {
  runEdit(state, [](kelmiro::app::App& app, int64_t frames) {
    return kelmiro::app::PassFilter(app, gPath, 0, frames, 1000, 2000, 3, 60, "lpf", 0);
  });
}

void MoveingAverage1000(benchmark::State& state) {
  runEdit(state, [](kelmiro::app::App& app, int64_t frames) {
    return kelmiro::app::MovingAverage(app, gPath, 0, frames, "RECTANGULAR", 1000, 0);
  });
}

void runSox(benchmark::State& state, const std::string& effect) {
  runPeer(state, "sox '" + gPath + "' -n " + effect + " 2>/dev/null", "sox failed");
}

void SoxSinc(benchmark::State& state) {
  runSox(state, "sinc -a 60 -t 1000 -1500");
}

void SoxFir1000(benchmark::State& state) {
  runSox(state, "fir '" + gCoefficients + "'");
}

// Sox reading the file into the null output: the share of its times that is not filtering.
void SoxReadOnly(benchmark::State& state) {
  runSox(state, "");
}

}  // namespace

int main(int argc, char** argv) {
  if (!initialize(argc, argv, 2, "edit_filter_bench FILE.wav COEFFICIENTS.txt [benchmark flags]")) {
    return 2;
  }
  gPath = argv[1];
  gCoefficients = argv[2];
  for (const auto& [name, fn] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"PassFilterLowPass", PassFilterLowPass},
           {"SoxSinc", SoxSinc},
           {"MoveingAverage1000", MoveingAverage1000},
           {"SoxFir1000", SoxFir1000},
           {"SoxReadOnly", SoxReadOnly}}) {
    oneShot(benchmark::RegisterBenchmark(name, fn), Timing::kWall);
  }
  SummaryReporter reporter;
  if (!runAll(reporter, {"PassFilterLowPass", "SoxSinc", "MoveingAverage1000", "SoxFir1000",
                         "SoxReadOnly"})) {
    return 1;
  }
  auto& t = reporter.times;
  std::printf(
      "\nmedian of %zu runs (ms): PassFilter %.1f, sox sinc %.1f, MoveingAverage %.1f, "
      "sox fir %.1f, sox reading alone %.1f\n",
      t["SoxSinc"].size(), median(t["PassFilterLowPass"]), median(t["SoxSinc"]),
      median(t["MoveingAverage1000"]), median(t["SoxFir1000"]), median(t["SoxReadOnly"]));
  std::printf("PassFilter / sox sinc:              %.2f\n",
              median(t["PassFilterLowPass"]) / median(t["SoxSinc"]));
  std::printf("MoveingAverage(1000) / sox fir 1000: %.2f\n",
              median(t["MoveingAverage1000"]) / median(t["SoxFir1000"]));
  return 0;
}
