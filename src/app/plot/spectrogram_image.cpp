/*
 * Renders a spectrogram as endFrame - startFrame columns of RGB values, one row per FFT bin
 * between MinHz and MaxHz. Each cell averages the dB levels of the frames and bins it overlaps,
 * weighted by overlap, then maps dB between the floor and maxDb to a level 0 to 255 and a colour.
 * Row covers are computed once; columns are painted in parts through dsp::forEachPart, each part
 * writing only its own columns.
 */
#include "app/plot/spectrogram_image.h"

#include <algorithm>
#include <cmath>

#include "app/dsp/frame_reader.h"
#include "app/scale/scale.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::plot {
namespace {

using util::roundHalfAway;

// Columns that make it worth a second core.
constexpr int64_t kMinPerPart = 32;

// The overlap of [a, b) with the unit cell [c, c + 1).
double overlap(double a, double b, double c) {
  // Assumes [a, b) meets the cell: a = 2.3, b = 3.7 give 0.7 for cell 2 and 0.7 for cell 3.
  if (a > c) return b <= c + 1 ? b - a : c + 1 - a;
  return b <= c + 1 ? b - c : 1;
}

// The cells of one axis that an interval of the image covers, with their overlaps.
struct Cover {
  int64_t first = 0;
  std::vector<double> weights;
  double span = 0;  // the interval's length
};

Cover cover(double lo, double hi, int64_t end) {
  // Weights run from cell floor(lo) up to end, exclusive; the caller picks end.
  Cover c{static_cast<int64_t>(std::floor(lo)), {}, hi - lo};
  for (int64_t cell = c.first; cell < end; ++cell) {
    c.weights.push_back(overlap(lo, hi, static_cast<double>(cell)));
  }
  return c;
}

int32_t colorOf(int64_t level, int64_t colorType) {
  switch (colorType) {
    case 1:
      return ColorMap()[static_cast<size_t>(level)];
    case 2:
      // 32 bands over entries 57 ... 249; the lowest levels stay black.
      return level < 8 ? ColorMap()[0]
                       : ColorMap()[static_cast<size_t>(51 + (level / 8) * 1632 / 255)];
    default:
      // Grey scale: level 0 is white, 255 black.
      return static_cast<int32_t>(0xFFFFFF - level * 0x010101);
  }
}

}  // namespace

const std::array<int32_t, 256>& ColorMap() {
  // Built once on first use; four ramps of 64 entries run from black to blue, blue to cyan, cyan
  // to yellow and yellow to red.
  static const std::array<int32_t, 256> map = [] {
    std::array<int32_t, 256> m{};
    for (int32_t i = 0; i < 256; ++i) {
      const int32_t q = 4 * (i % 64);
      int32_t r = 0, g = 0, b = 0;
      switch (i / 64) {
        case 0:
          b = q;
          break;
        case 1:
          g = q;
          b = 255;
          break;
        case 2:
          r = q;
          g = 255;
          b = 255 - q;
          break;
        default:
          r = 255;
          g = 255 - q;
          break;
      }
      m[static_cast<size_t>(i)] = (r << 16) | (g << 8) | b;
    }
    return m;
  }();
  return map;
}

Result<std::vector<std::vector<int32_t>>> CalcSpectrogramPlots(const dsp::Spectra& spectra,
                                                               int64_t startFrame, int64_t endFrame,
                                                               double maxDb, double fs,
                                                               const SpectrogramSetting& setting) {
  // Rows are counted in bins up to maxHz: far beyond the settings' range they could not be
  // allocated.
  if (setting.MinHz < 0 || setting.MaxHz < setting.MinHz || setting.MaxHz > kMaxSettingHz) {
    return fail(util::formatMessage("error: invalid value: minHz %d; maxHz %d;", setting.MinHz,
                                    setting.MaxHz));
  }
  if (!(setting.PowerRange > 0)) {
    return fail(util::formatMessage("error: invalid value: powerRange %v;", setting.PowerRange));
  }
  // The floor never goes below 0 dB.
  const double floorDb = std::max(0.0, maxDb - setting.PowerRange);
  // A reversed frame range gives an empty image.
  const int64_t width = std::max<int64_t>(0, endFrame - startFrame);
  const scale::Scale x{width, 0, width, false};

  const double half = static_cast<double>(setting.FFTPoints / 2);
  const double nyquist = fs / 2;
  const double lowBin = static_cast<double>(setting.MinHz) / nyquist * half;
  const double highBin = static_cast<double>(setting.MaxHz) / nyquist * half;
  // For example fs 44100, 1024 FFT points, MinHz 0 and MaxHz 11025 give bins 0 to 256 and 256
  // rows.
  const int64_t height = static_cast<int64_t>(roundHalfAway(highBin - lowBin));
  const scale::Scale y{height, static_cast<int64_t>(lowBin), static_cast<int64_t>(highBin), false};

  // Row i covers bins [y(H - i - 1), y(H - i)); column j covers frames [x(j), x(j + 1)).
  std::vector<Cover> rows;
  rows.reserve(static_cast<size_t>(height));
  for (int64_t i = 0; i < height; ++i) {
    const double y0 = y.Px2Val(height - i - 1), y1 = y.Px2Val(height - i);
    // Row cells stop short of bin half, so a MaxHz above the Nyquist frequency adds no cells past
    // it.
    rows.push_back(cover(y0, y1, static_cast<int64_t>(std::floor(std::min(std::ceil(y1), half)))));
  }

  std::vector<std::vector<int32_t>> image(static_cast<size_t>(width));
  auto painted = dsp::forEachPart(width, kMinPerPart, [&](int64_t begin, int64_t end) -> Status {
    for (int64_t j = begin; j < end; ++j) {
      const double x0 = x.Px2Val(j), x1 = x.Px2Val(j + 1);
      const Cover column = cover(x0, x1, static_cast<int64_t>(std::ceil(x1)));
      auto& out = image[static_cast<size_t>(j)];
      out.resize(static_cast<size_t>(height));
      for (int64_t i = 0; i < height; ++i) {
        const Cover& row = rows[static_cast<size_t>(i)];
        double sum = 0;
        for (size_t w = 0; w < column.weights.size(); ++w) {
          const int64_t frame = column.first + static_cast<int64_t>(w);
          // Frames outside the spectra add nothing but stay in the divisor, lowering the mean of
          // edge columns.
          if (frame < 0 || frame >= spectra.frames()) continue;
          const auto levels = spectra.frame(frame);
          for (size_t d = 0; d < row.weights.size(); ++d) {
            sum += column.weights[w] * row.weights[d] * levels[static_cast<size_t>(row.first) + d];
          }
        }
        // sum weights each bin by the area it shares with the cell, so dividing by the cell's area
        // gives the mean dB.
        const double mean = sum / (column.span * row.span);
        int64_t level = 0;
        if (mean >= floorDb) {
          double t = (mean - floorDb) / setting.PowerRange;
          if (setting.IsPeakEnhancementEnabled) t *= t;
          // Example: maxDb 80 and PowerRange 60 give floorDb 20; mean 50 gives t 0.5 and level
          // 128, or 64 with peak enhancement; t 1 rounds to 256 and is capped at 255.
          level = static_cast<int64_t>(std::min(255.0, roundHalfAway(t * 256)));
        }
        out[static_cast<size_t>(i)] = colorOf(level, setting.ColorType);
      }
    }
    return {};
  });
  if (!painted) return std::unexpected(painted.error());
  // image[j][0] is the top row, holding the highest bins.
  return image;
}

}  // namespace kelmiro::app::plot
