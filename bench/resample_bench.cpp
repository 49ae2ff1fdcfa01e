// Whole-file sampling-rate conversion 44100 -> 16000 Hz (ConvertSamplingRate with the view's
// defaults) against `sox FILE -t wav /dev/null rate 16000` and `rate -v 16000`, and time-scale
// change (ConvertForTCM) at speeds 0.5 and 2 against `sox ... tempo 0.5` and `tempo 2`, on the
// same file in one run. Usage: resample_bench FILE.wav [benchmark flags]
// The file must be one channel at 44100 Hz. Times are CPU times (ours: this process's; sox's:
// its child process's), so that other work on a shared machine does not tilt the ratios. sox's
// times include reading and writing the file, which `sox FILE -t wav /dev/null` alone
// measures; ratios are given with and without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dsp/tcm.h"
#include "app/opening.h"
#include "app/registry.h"
#include "app/resample.h"
#include "bench_support.h"

namespace {

using kelmiro::app::App;
using namespace kelmiro::bench;

std::string gPath;

void ConvertSamplingRate(benchmark::State& state) {
  App app("{}", {});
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
  App app("{}", {});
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
  runPeer(state, "sox -V1 '" + gPath + "' -t wav /dev/null " + effect, "sox failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (!initialize(argc, argv, 1, "resample_bench FILE.wav [benchmark flags]")) return 2;
  gPath = argv[1];
  const std::vector<std::pair<std::string, std::string>> soxRuns = {
      {"SoxCopy", ""},
      {"SoxRate", "rate 16000"},
      {"SoxRateV", "rate -v 16000"},
      {"SoxTempo0.5", "tempo 0.5"},
      {"SoxTempo2", "tempo 2"},
  };
  oneShot(benchmark::RegisterBenchmark("ConvertSamplingRate", ConvertSamplingRate),
          Timing::kManual);
  oneShot(benchmark::RegisterBenchmark("ConvertForTCM0.5", ConvertForTCM, 0.5), Timing::kManual);
  oneShot(benchmark::RegisterBenchmark("ConvertForTCM2", ConvertForTCM, 2.0), Timing::kManual);
  for (const auto& [name, effect] : soxRuns) {
    oneShot(benchmark::RegisterBenchmark(name.c_str(), Sox, effect), Timing::kManual);
  }
  SummaryReporter reporter;
  if (!runAll(reporter, {"ConvertSamplingRate", "ConvertForTCM0.5", "ConvertForTCM2", "SoxCopy",
                         "SoxRate", "SoxRateV", "SoxTempo0.5", "SoxTempo2"})) {
    return 1;
  }
  const RatioTable table(reporter.times, {.times = "median CPU times",
                                          .baseline = "SoxCopy",
                                          .baselineWhat = "sox reading and writing",
                                          .peer = "sox",
                                          .labelWidth = 34});
  table.row("44100 -> 16000 vs rate (default)", "ConvertSamplingRate", "SoxRate");
  table.row("44100 -> 16000 vs rate -v", "ConvertSamplingRate", "SoxRateV");
  table.row("speed 0.5 vs tempo 0.5", "ConvertForTCM0.5", "SoxTempo0.5");
  table.row("speed 2 vs tempo 2", "ConvertForTCM2", "SoxTempo2");
  return 0;
}
