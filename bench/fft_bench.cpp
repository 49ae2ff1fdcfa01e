// The kernel's FFT next to FFTW on the same input, at the sizes the spectrograms and the
// short-time spectrum use. FFTW gets its best plan for split real and imaginary arrays
// (FFTW_MEASURE); exchanging the two arrays gives its transform the kernel's positive exponent.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "sigkernel/fft.h"

namespace {

struct Input {
  std::vector<double> re;
  std::vector<double> im;
};

Input makeInput(int n) {
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> value(-32768, 32767);
  Input input{std::vector<double>(static_cast<size_t>(n)),
              std::vector<double>(static_cast<size_t>(n))};
  for (int i = 0; i < n; ++i) input.re[static_cast<size_t>(i)] = value(random);
  return input;
}

// Both transforms of the same frame must agree, or the comparison means nothing.
void checkAgreement(int n, const Input& input, fftw_plan plan, double* re, double* im) {
  std::vector<double> ours = input.re, oursIm = input.im;
  kelmiro::sigkernel::fft(ours.data(), oursIm.data(), n);
  std::memcpy(re, input.re.data(), sizeof(double) * static_cast<size_t>(n));
  std::memcpy(im, input.im.data(), sizeof(double) * static_cast<size_t>(n));
  fftw_execute_split_dft(plan, im, re, im, re);
  double worst = 0, largest = 0;
  for (int k = 0; k < n; ++k) {
    worst = std::max(worst, std::hypot(ours[static_cast<size_t>(k)] - re[k],
                                       oursIm[static_cast<size_t>(k)] - im[k]));
    largest = std::max(largest, std::hypot(re[k], im[k]));
  }
  if (worst > 1e-9 * largest) {
    std::fprintf(stderr, "fft and FFTW disagree at n = %d: %g of %g\n", n, worst, largest);
    std::exit(1);
  }
}

void Kelmiro(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Input input = makeInput(n);
  std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
  kelmiro::sigkernel::fft(re.data(), im.data(),
                          n);  // builds the table, as a spectrogram's first column does
  for (auto _ : state) {
    std::memcpy(re.data(), input.re.data(), sizeof(double) * static_cast<size_t>(n));
    std::memcpy(im.data(), input.im.data(), sizeof(double) * static_cast<size_t>(n));
    kelmiro::sigkernel::fft(re.data(), im.data(), n);
    benchmark::DoNotOptimize(re.data());
    benchmark::DoNotOptimize(im.data());
  }
}

void Fftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Input input = makeInput(n);
  double* re = fftw_alloc_real(static_cast<size_t>(n));
  double* im = fftw_alloc_real(static_cast<size_t>(n));
  fftw_iodim dim{n, 1, 1};
  fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, im, re, im, re, FFTW_MEASURE);
  checkAgreement(n, input, plan, re, im);
  for (auto _ : state) {
    std::memcpy(re, input.re.data(), sizeof(double) * static_cast<size_t>(n));
    std::memcpy(im, input.im.data(), sizeof(double) * static_cast<size_t>(n));
    fftw_execute_split_dft(plan, im, re, im, re);
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(im);
  }
  fftw_destroy_plan(plan);
  fftw_free(re);
  fftw_free(im);
}

}  // namespace

BENCHMARK(Kelmiro)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096);
BENCHMARK(Fftw)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096);
BENCHMARK_MAIN();
