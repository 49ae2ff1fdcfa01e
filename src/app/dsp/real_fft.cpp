#include "app/dsp/real_fft.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "sigkernel/vector_clones.h"

namespace kelmiro::app::dsp {
namespace {

// cos and sin of 2 pi k / n, from an angle of at most pi / 4 and the symmetries of the circle,
// so that each is within an ulp or so and the values on the axes and diagonals are exact.
std::pair<double, double> unitRoot(int64_t k, int64_t n) {
  k %= n;
  if (n % 4 != 0) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    return {std::cos(angle), std::sin(angle)};
  }
  const int64_t quarter = n / 4;
  const int64_t quadrant = k / quarter;
  int64_t r = k % quarter;
  const bool complement = 2 * r > quarter;
  if (complement) r = quarter - r;
  const double angle = 2 * std::numbers::pi * static_cast<double>(r) / static_cast<double>(n);
  double c = std::cos(angle), s = std::sin(angle);
  if (complement) std::swap(c, s);
  switch (quadrant) {
    case 0:
      return {c, s};
    case 1:
      return {-s, c};
    case 2:
      return {-c, -s};
    default:
      return {s, -c};
  }
}

// One radix-4 pass of the Stockham transform (natural order in and out): `s` interleaved
// transforms of length 4 * quarter each turn into 4 * s of length quarter. (cr, ci) holds
// e^(-2 pi i k / m) for the whole transform of length m = 4 * quarter * s.
KELMIRO_VECTOR_CLONES
void radix4(const double* __restrict xr, const double* __restrict xi, double* __restrict yr,
            double* __restrict yi, int64_t quarter, int64_t s, const double* cr, const double* ci) {
  for (int64_t p = 0; p < quarter; ++p) {
    const double w1r = cr[p * s], w1i = ci[p * s];
    const double w2r = cr[2 * p * s], w2i = ci[2 * p * s];
    const double w3r = cr[3 * p * s], w3i = ci[3 * p * s];
    const double* ar = xr + s * p;
    const double* ai = xi + s * p;
    const double* br = ar + s * quarter;
    const double* bi = ai + s * quarter;
    const double* dr0 = br + s * quarter;
    const double* di0 = bi + s * quarter;
    const double* er = dr0 + s * quarter;
    const double* ei = di0 + s * quarter;
    double* y0r = yr + 4 * s * p;
    double* y0i = yi + 4 * s * p;
    for (int64_t q = 0; q < s; ++q) {
      // a, b, c, d are the four quarters: a + c, a - c, b + d and -i (b - d).
      const double apcr = ar[q] + dr0[q], apci = ai[q] + di0[q];
      const double amcr = ar[q] - dr0[q], amci = ai[q] - di0[q];
      const double bpdr = br[q] + er[q], bpdi = bi[q] + ei[q];
      const double jr = bi[q] - ei[q], ji = er[q] - br[q];
      y0r[q] = apcr + bpdr;
      y0i[q] = apci + bpdi;
      double tr = amcr + jr, ti = amci + ji;
      y0r[q + s] = tr * w1r - ti * w1i;
      y0i[q + s] = tr * w1i + ti * w1r;
      tr = apcr - bpdr;
      ti = apci - bpdi;
      y0r[q + 2 * s] = tr * w2r - ti * w2i;
      y0i[q + 2 * s] = tr * w2i + ti * w2r;
      tr = amcr - jr;
      ti = amci - ji;
      y0r[q + 3 * s] = tr * w3r - ti * w3i;
      y0i[q + 3 * s] = tr * w3i + ti * w3r;
    }
  }
}

// The last pass when the length is not a power of four: s transforms of length 2.
KELMIRO_VECTOR_CLONES
void radix2(const double* __restrict xr, const double* __restrict xi, double* __restrict yr,
            double* __restrict yi, int64_t s) {
  for (int64_t q = 0; q < s; ++q) {
    yr[q] = xr[q] + xr[q + s];
    yi[q] = xi[q] + xi[q + s];
    yr[q + s] = xr[q] - xr[q + s];
    yi[q + s] = xi[q] - xi[q + s];
  }
}

}  // namespace

RealFft::RealFft(int64_t n) : n_(n), half_(n / 2) {
  cosHalf_.resize(static_cast<size_t>(half_));
  sinHalf_.resize(cosHalf_.size());
  for (int64_t k = 0; k < half_; ++k) {
    const auto [c, s] = unitRoot(k, half_);
    cosHalf_[static_cast<size_t>(k)] = c;
    sinHalf_[static_cast<size_t>(k)] = -s;
  }
  cosFull_.resize(static_cast<size_t>(half_ + 1));
  sinFull_.resize(cosFull_.size());
  for (int64_t k = 0; k <= half_; ++k) {
    const auto [c, s] = unitRoot(k, n_);
    cosFull_[static_cast<size_t>(k)] = c;
    sinFull_[static_cast<size_t>(k)] = -s;
  }
  for (auto* buffer : {&re_, &im_, &scratchRe_, &scratchIm_}) {
    buffer->resize(static_cast<size_t>(half_));
  }
}

double RealFft::relativeError() const {
  const int stages = std::countr_zero(static_cast<uint64_t>(n_));
  return (stages + 2) * 8 * 0x1p-53;
}

void RealFft::complexForward(double* re, double* im) {
  double *xr = re, *xi = im, *yr = scratchRe_.data(), *yi = scratchIm_.data();
  int64_t s = 1, length = half_;
  for (; length >= 4; length /= 4, s *= 4) {
    radix4(xr, xi, yr, yi, length / 4, s, cosHalf_.data(), sinHalf_.data());
    std::swap(xr, yr);
    std::swap(xi, yi);
  }
  if (length == 2) {
    radix2(xr, xi, yr, yi, s);
    std::swap(xr, yr);
    std::swap(xi, yi);
  }
  if (xr != re) {
    std::memcpy(re, xr, static_cast<size_t>(half_) * sizeof(double));
    std::memcpy(im, xi, static_cast<size_t>(half_) * sizeof(double));
  }
}

void RealFft::forward(const double* x, double* re, double* im) {
  // The even samples as real parts and the odd ones as imaginary parts: one complex transform
  // of half the length gives both halves' spectra, Z[k] = E[k] + i O[k], and
  // X[k] = E[k] + e^(-2 pi i k / n) O[k].
  for (int64_t j = 0; j < half_; ++j) {
    re_[static_cast<size_t>(j)] = x[2 * j];
    im_[static_cast<size_t>(j)] = x[2 * j + 1];
  }
  complexForward(re_.data(), im_.data());
  for (int64_t k = 0; k <= half_; ++k) {
    const size_t a = static_cast<size_t>(k % half_), b = static_cast<size_t>((half_ - k) % half_);
    const double er = (re_[a] + re_[b]) / 2, ei = (im_[a] - im_[b]) / 2;
    const double orr = (im_[a] + im_[b]) / 2, oi = (re_[b] - re_[a]) / 2;
    const double c = cosFull_[static_cast<size_t>(k)], s = sinFull_[static_cast<size_t>(k)];
    re[k] = er + (c * orr - s * oi);
    im[k] = ei + (c * oi + s * orr);
  }
}

void RealFft::inverse(const double* re, const double* im, double* x) {
  // Z[k] = E[k] + i O[k] with 2 E[k] = X[k] + conj X[n/2 - k] and
  // 2 O[k] = (X[k] - conj X[n/2 - k]) e^(2 pi i k / n); the missing halves make the n.
  for (int64_t k = 0; k < half_; ++k) {
    const double xr = re[k], xi = k == 0 ? 0 : im[k];
    const double yr = re[half_ - k], yi = k == 0 ? 0 : im[half_ - k];
    const double er = xr + yr, ei = xi - yi;
    const double dr = xr - yr, di = xi + yi;
    const double c = cosFull_[static_cast<size_t>(k)], s = -sinFull_[static_cast<size_t>(k)];
    const double orr = dr * c - di * s, oi = dr * s + di * c;
    re_[static_cast<size_t>(k)] = er - oi;
    im_[static_cast<size_t>(k)] = ei + orr;
  }
  // The inverse transform is the forward one with real and imaginary parts exchanged.
  complexForward(im_.data(), re_.data());
  for (int64_t j = 0; j < half_; ++j) {
    x[2 * j] = re_[static_cast<size_t>(j)];
    x[2 * j + 1] = im_[static_cast<size_t>(j)];
  }
}

}  // namespace kelmiro::app::dsp
