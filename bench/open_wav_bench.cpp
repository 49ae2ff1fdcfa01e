// Opening a WAV file (AddAnalysis: read, decode into buffers, register) against sox reading the
// same file into /dev/null, in one run. Usage: open_wav_bench FILE.wav [benchmark flags]
// Counters: the resident memory after opening, and its growth, as multiples of the file's raw
// sample data.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
