// Opening a WAV file (AddAnalysis: read, decode into buffers, register) against sox reading the
// same file into /dev/null, in one run. Usage: open_wav_bench FILE.wav [benchmark flags]
// Counters: the resident memory after opening, and its growth, as multiples of the file's raw
// sample data. After the runs it prints the median times and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/opening.h"
#include "app/registry.h"
#include "bench_support.h"

namespace {

using namespace kelmiro::bench;

std::string gPath;

double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void OpenWithAddAnalysis(benchmark::State& state) {
  kelmiro::app::App app("{}", {});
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
  runPeer(state, "sox '" + gPath + "' -t raw /dev/null", "sox failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (!initialize(argc, argv, 1, "open_wav_bench FILE.wav [benchmark flags]")) return 2;
  gPath = argv[1];
  oneShot(benchmark::RegisterBenchmark("OpenWithAddAnalysis", OpenWithAddAnalysis), Timing::kWall);
  oneShot(benchmark::RegisterBenchmark("SoxToDevNull", SoxToDevNull), Timing::kWall);
  SummaryReporter reporter;
  if (!runAll(reporter, {"OpenWithAddAnalysis", "SoxToDevNull"})) return 1;
  const auto& ours = reporter.times["OpenWithAddAnalysis"];
  const auto& sox = reporter.times["SoxToDevNull"];
  std::printf("\nmedian of %zu runs: AddAnalysis %.1f ms, sox %.1f ms\n", ours.size(), median(ours),
              median(sox));
  std::printf("time ratio (ours / sox): %.2f\n", median(ours) / median(sox));
  std::printf("resident after opening / raw PCM: %.3f\n",
              median(reporter.counters["OpenWithAddAnalysis.rss_per_pcm"]));
  std::printf("resident growth / raw PCM:        %.3f\n",
              median(reporter.counters["OpenWithAddAnalysis.growth_per_pcm"]));
  return 0;
}
