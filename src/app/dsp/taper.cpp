#include "app/dsp/taper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/dsp/effect.h"

namespace kelmiro::app::dsp {
namespace {

double applyGain(double value, double gain) {
  return gain > 0 ? value * gain : 0;
}

}  // namespace

TaperShape taperShapeOf(std::string_view name) {
  if (name == "PARABOLA") return TaperShape::Parabola;
  if (name == "SINE") return TaperShape::Sine;
  if (name == "SINC") return TaperShape::Sinc;
  return TaperShape::Linear;
}

double taperGain(TaperShape shape, int64_t i, int64_t count, double edge, double top) {
  using std::numbers::pi;
  const double h = static_cast<double>(count);
  switch (shape) {
    case TaperShape::Parabola: {
      const double d = (static_cast<double>(i) - h) / h;
      return top + (edge - top) * (d * d);
    }
    case TaperShape::Sine:
      return edge + (top - edge) * std::sin(pi / 2 * static_cast<double>(i) / h);
    case TaperShape::Sinc: {
      // In this form sin(pi + x) rounds to a tiny negative gain at x = 0, so an edge factor of 0
      // silences the edge sample instead of leaving a -1 from flooring a tiny product.
      const double x = pi * static_cast<double>(i) / h;
      return std::sin(pi + x) * (top - edge) / (x - pi) + edge;
    }
    case TaperShape::Linear:
      break;
  }
  return edge + (top - edge) * static_cast<double>(i) / h;
}

void Taper(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, int64_t headCount,
           int64_t tailCount, TaperShape shape, double startFactor, double endFactor,
           double topFactor) {
  const int64_t n = endFrm - startFrm;
  const int64_t head = std::min(n, headCount);
  const int64_t tail = std::min(n, tailCount);
  // Head, tail and body are written in turn, so an overlap gets both gains one after the other.
  transform16Bit(samples, startFrm, startFrm + head, [&](int64_t offset, std::span<double> values) {
    for (size_t j = 0; j < values.size(); ++j) {
      const int64_t i = offset + static_cast<int64_t>(j);
      values[j] = applyGain(values[j], taperGain(shape, i, headCount, startFactor, topFactor));
    }
  });
  transform16Bit(samples, endFrm - tail, endFrm, [&](int64_t offset, std::span<double> values) {
    for (size_t j = 0; j < values.size(); ++j) {
      const int64_t i = tail - 1 - (offset + static_cast<int64_t>(j));
      values[j] = applyGain(values[j], taperGain(shape, i, tailCount, endFactor, topFactor));
    }
  });
  if (topFactor != 1 && headCount + tailCount < n) {
    Multiply(samples, startFrm + headCount, endFrm - tailCount, topFactor);
  }
}

}  // namespace kelmiro::app::dsp
