// The drawing side of the spectrogram, the power contour and the short-time spectrum on
// hand-made levels, and the frame reader against the windowing it stands in for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/app.h"
#include "app/dsp/frame_power.h"
#include "app/dsp/frame_reader.h"
#include "app/dsp/spectra.h"
#include "app/dsp/spectrum_envelope.h"
#include "app/dsp/window.h"
#include "app/plot/power_plot.h"
#include "app/plot/spectrogram_image.h"
#include "app/plot/spectrum_plot.h"
#include "app/track_samples.h"

namespace kelmiro::app::dsp {
namespace {

// Stands for digital silence in the level lists below.
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
using plot::CalcPowerPlots;
using plot::CalcSpectrogramPlots;
using plot::CalcSpectrumAndCepstrumPlots;
using plot::ColorMap;
using Rows = std::vector<std::vector<int32_t>>;

// The narrow-band example: 16 kHz, 1024 points, 0 ... 4000 Hz: one bin per row.
SpectrogramSetting oneBinPerRow(int64_t colorType = 0, bool peak = false) {
  // 1024 points at 16 kHz are 15.625 Hz a bin, so 0 ... 4000 Hz spans exactly 256 bins and the
  // image has 256 rows.
  SpectrogramSetting s;
  s.FFTPoints = 1024;
  s.MinHz = 0;
  s.MaxHz = 4000;
  s.PowerRange = 45;
  s.ColorType = colorType;
  s.IsPeakEnhancementEnabled = peak;
  return s;
}

// One frame of 512 bins, every bin at `rest` except the given ones.
Spectra oneFrame(double rest, std::vector<std::pair<int, double>> bins) {
  // 512 levels, the half spectrum of 1024 points; listed bins override `rest`.
  Spectra s{512, std::vector<double>(512, rest), 0};
  for (const auto& [bin, level] : bins) s.levels[static_cast<size_t>(bin)] = level;
  return s;
}

// Grey ramp as the image encodes it: level 0 is white 0xFFFFFF and 255 is black, each channel
// dropping by the level.
int32_t grey(int level) {
  return 0xFFFFFF - level * 0x010101;
}

// Each quarter of the map ramps one channel by 4 per index, so index 63 reaches 63 × 4 = 0xFC of
// blue and index 255 keeps 255 − 63 × 4 = 3 of green.
TEST(SpectrogramPlots, ColourMapRunsFromBlackThroughBlueCyanAndYellowToRed) {
  const auto& map = ColorMap();
  EXPECT_EQ(map[0], 0x000000);
  EXPECT_EQ(map[63], 0x0000FC);
  EXPECT_EQ(map[64], 0x0000FF);
  EXPECT_EQ(map[128], 0x00FFFF);
  EXPECT_EQ(map[192], 0xFFFF00);
  EXPECT_EQ(map[255], 0xFF0300);
}

TEST(SpectrogramPlots, RowsMapOneBinEachFromTheTop) {
  // Bin 255 is row 0, bin 0 row 255: a loud bin shows black in its own row only.
  for (const int bin : {0, 17, 255}) {
    // The fourth argument is the top level: a 90 dB bin under a top of 90 gets index 255, and 0 dB
    // lies under the 45 dB floor at index 0.
    const auto image =
        CalcSpectrogramPlots(oneFrame(0, {{bin, 90}}), 0, 1, 90, 16000, oneBinPerRow());
    ASSERT_TRUE(image) << image.error().text;
    ASSERT_EQ(image->size(), 1u);
    ASSERT_EQ((*image)[0].size(), 256u);
    for (int row = 0; row < 256; ++row) {
      EXPECT_EQ((*image)[0][static_cast<size_t>(row)], row == 255 - bin ? grey(255) : grey(0))
          << "bin " << bin << " row " << row;
    }
  }
}

TEST(SpectrogramPlots, LevelIndexFollowsThePowerRangeBelowTheMaximum) {
  // maxDb 100 and a range of 45 dB: 100 dB is the top, 55 dB the floor.
  const Spectra spectra = oneFrame(0, {{255, 100},
                                       {254, 77.5},
                                       {253, 54.9},
                                       {252, 55 + 45.0 * 7 / 256},
                                       {251, 55 + 45.0 * 8 / 256}});
  // Indices scale linearly over the 45 dB below the top: 77.5 dB is halfway, index 128; 55 +
  // 45·7/256 dB is index 7; 54.9 dB is under the floor; 100 dB is capped at 255. Peak enhancement
  // moves 128 to 64 and the two lowest steps to 0 while keeping the top. The banded type maps 255,
  // 128 and 8 to 249, 153 and 57.
  const struct {
    int64_t colorType;
    bool peak;
    std::vector<int32_t> rows;  // rows 0 ... 4
  } cases[] = {
      {0, false, {grey(255), grey(128), grey(0), grey(7), grey(8)}},
      {0, true, {grey(255), grey(64), grey(0), grey(0), grey(0)}},
      {1, false, {ColorMap()[255], ColorMap()[128], ColorMap()[0], ColorMap()[7], ColorMap()[8]}},
      // Banded: below 8 black, 8 the first band.
      {2, false, {ColorMap()[249], ColorMap()[153], ColorMap()[0], ColorMap()[0], ColorMap()[57]}},
  };
  for (const auto& c : cases) {
    const auto image =
        CalcSpectrogramPlots(spectra, 0, 1, 100, 16000, oneBinPerRow(c.colorType, c.peak));
    ASSERT_TRUE(image);
    const std::vector<int32_t> top((*image)[0].begin(), (*image)[0].begin() + 5);
    EXPECT_EQ(top, c.rows) << "colour type " << c.colorType << " peak " << c.peak;
  }
}

TEST(SpectrogramPlots, SilenceIsWhite) {
  // Levels of -32768 under a top of 0 sit far below the floor, so every row is white.
  const auto image = CalcSpectrogramPlots(oneFrame(-32768, {}), 0, 1, 0, 16000, oneBinPerRow());
  ASSERT_TRUE(image);
  for (const int32_t colour : (*image)[0]) EXPECT_EQ(colour, 0xFFFFFF);
}

TEST(SpectrogramPlots, RowsAverageTheBinsTheyCover) {
  // From 10 Hz the range starts 0.64 bins up: 255 rows of 256/255 bins each. Row 0 covers
  // 1/255 of bin 254 (at 0 dB) and all of bin 255 (at 100 dB): a mean of 99.609375 dB.
  SpectrogramSetting s = oneBinPerRow();
  s.MinHz = 10;
  s.PowerRange = 50;
  // Bin 254 at 0 dB adds its 1/255 share at the bottom. The mean, 100·255/256 = 99.609375, lies
  // 49.609375 dB above the 50 dB floor, and 49.609375 / 50 × 256 = 254 exactly.
  const auto image = CalcSpectrogramPlots(oneFrame(0, {{255, 100}, {254, 0}}), 0, 1, 100, 16000, s);
  ASSERT_TRUE(image);
  ASSERT_EQ((*image)[0].size(), 255u);
  EXPECT_EQ((*image)[0][0], grey(254));
}

TEST(SpectrogramPlots, RefusesRangesThatCannotBeDrawn) {
  const struct {
    int64_t minHz, maxHz;
    double range;
    const char* message;
  } cases[] = {
      {-100, 4000, 45, "error: invalid value: minHz -100; maxHz 4000;"},
      {4000, 1000, 45, "error: invalid value: minHz 4000; maxHz 1000;"},
      {0, 4000, 0, "error: invalid value: powerRange 0;"},
  };
  // Each setting is refused with the names and values of the offending fields, and no image is
  // returned.
  for (const auto& c : cases) {
    SpectrogramSetting s = oneBinPerRow();
    s.MinHz = c.minHz;
    s.MaxHz = c.maxHz;
    s.PowerRange = c.range;
    const auto image = CalcSpectrogramPlots(oneFrame(0, {}), 0, 1, 90, 16000, s);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().text, c.message);
  }
}

PowerSetting powerSetting() {
  PowerSetting s;
  s.MaxDecibel = 90;
  return s;
}

// -20 below full scale is 70.31 dB on the display scale, 19.69 dB under the 90 dB maximum, and the
// points show row 19.
TEST(PowerPlots, PointListsOfTheWorkedExamples) {
  const struct {
    std::vector<double> levels;
    double pxPerFrame, offsetPx;
    Rows points;
  } cases[] = {
      // A frame wider than a pixel: one point per frame, both edges interpolated.
      {{-20, -20, -20}, 2, 0, {{0, 19}, {4, 19}, {5, 19}}},
      {{-20, -20, kMinusInf, -20, -20},
       2,
       0,
       {{0, 19}, {4, 19}, {6, 90}, {6, 90}, {8, 19}, {5, 19}}},
      // Several frames a pixel: columns of means, the first opened at x = -1.
      {{-20, -20, -20, -20}, 0.5, -0.7, {{0, 19}, {1, 19}, {1, 19}}},
      // Digital silence stays at the bottom edge.
      {{kMinusInf, kMinusInf, kMinusInf, kMinusInf}, 0.5, 0, {{1, 90}, {2, 90}, {2, 90}}},
      // Fewer than two frames draw nothing.
      {{-20}, 2, 0, {}},
  };
  // Silence points sit on row 90, the bottom edge, and the point at a break in the contour appears
  // twice.
  for (const auto& c : cases) {
    const auto points = CalcPowerPlots(c.levels, 90, c.pxPerFrame, powerSetting(), 6, c.offsetPx);
    ASSERT_TRUE(points);
    EXPECT_EQ(*points, c.points) << c.levels.size() << " levels, " << c.pxPerFrame << " px";
  }
}

TEST(PowerPlots, LevelsBeyondTheScaleLeaveTheDrawing) {
  const double full = 90.30899869919436;
  // Above MaxDecibel: the top edge. Below 0 dB on the display scale: under the bottom edge.
  const auto loud = CalcPowerPlots(std::vector<double>{0, 0, 0}, 90, 2, powerSetting(), 6, 0);
  ASSERT_TRUE(loud);
  for (const auto& point : *loud) EXPECT_EQ(point[1], 0);
  const auto quiet =
      CalcPowerPlots(std::vector<double>(3, -full - 10), 90, 2, powerSetting(), 6, 0);
  ASSERT_TRUE(quiet);
  for (const auto& point : *quiet) EXPECT_GT(point[1], 90);

  PowerSetting flat = powerSetting();
  flat.MaxDecibel = 0;
  // A zero maximum leaves no dB span to scale by and is refused.
  const auto refused = CalcPowerPlots(std::vector<double>{0, 0}, 90, 2, flat, 6, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "error: invalid value: maxDecibel 0;");
}

// Arguments follow the view's field order: minDb 0, maxDb 100, then the frequency range and the
// log flag.
STSViewSetting stsView(double minHz = 0, double maxHz = 8000, bool log = false) {
  return {0, 100, minHz, maxHz, log};
}

TEST(ShortTimeSpectrumPlots, PlotsEveryBinOfTheRange) {
  std::vector<double> spectrum(512, 50);
  spectrum[1] = 150;        // above the top: clipped to it
  spectrum[2] = -50;        // below the bottom: left there
  spectrum[3] = kMinusInf;  // silence
  // Width 300 and height 200: each bin gives x, y and 0. 50 dB of 0 ... 100 is y 100, 150 dB clips
  // to 0, and -50 dB lands at 299, below the plot. Silence becomes 32767, the int16 maximum.
  const auto coords = CalcSpectrumAndCepstrumPlots(spectrum, {}, 1024, 300, 200, 16000, stsView());
  ASSERT_TRUE(coords);
  ASSERT_EQ(coords->size(), 512u * 3);
  for (int k = 0; k < 512; ++k) {
    EXPECT_EQ((*coords)[static_cast<size_t>(3 * k)],
              static_cast<int16_t>(std::trunc(k / 512.0 * 300 + 0.5)));
    EXPECT_EQ((*coords)[static_cast<size_t>(3 * k + 2)], 0);
  }
  EXPECT_EQ((*coords)[1], 100);
  EXPECT_EQ((*coords)[4], 0);
  EXPECT_EQ((*coords)[7], 299);
  EXPECT_EQ((*coords)[10], 32767);
}

TEST(ShortTimeSpectrumPlots, EnvelopePointsFollowTheirBins) {
  std::vector<double> spectrum(512, 50), envelope(1024, 25);
  envelope[5] = std::numeric_limits<double>::quiet_NaN();  // undefined by a silent bin
  // A 1024-entry envelope adds a second triple per bin with flag 1. 25 dB is y 150, and the NaN at
  // entry 5 becomes 32767 in bin 5's envelope y.
  const auto coords =
      CalcSpectrumAndCepstrumPlots(spectrum, envelope, 1024, 300, 200, 16000, stsView());
  ASSERT_TRUE(coords);
  ASSERT_EQ(coords->size(), 512u * 6);
  EXPECT_EQ(std::vector<int16_t>(coords->begin(), coords->begin() + 6),
            (std::vector<int16_t>{0, 100, 0, 0, 150, 1}));
  EXPECT_EQ((*coords)[5 * 6 + 4], 32767);
}

TEST(ShortTimeSpectrumPlots, LogarithmicAxisStartsAtOneHertz) {
  const std::vector<double> spectrum(512, 50);
  // On the log axis the first and last plotted bins touch the left and right edges, x 0 and x 300.
  const auto coords =
      CalcSpectrumAndCepstrumPlots(spectrum, {}, 1024, 300, 200, 16000, stsView(0, 8000, true));
  ASSERT_TRUE(coords);
  // 1 Hz rounds to bin 0, raised to 1: bins 1 ... 511, the first at the left edge.
  ASSERT_EQ(coords->size(), 511u * 3);
  EXPECT_EQ((*coords)[0], 0);
  EXPECT_EQ((*coords)[coords->size() - 3], 300);
}

TEST(ShortTimeSpectrumPlots, RefusesEmptyRanges) {
  const std::vector<double> spectrum(512, 50);
  const struct {
    STSViewSetting view;
    const char* message;
  } cases[] = {
      {{10, 10, 0, 8000, false}, "error: invalid value: minDb 10; maxDb 10;"},
      {{0, 100, 8000, 8000, false}, "error: invalid value: minHz 8000; maxHz 8000;"},
      {{0, 100, -5, 0.5, true}, "error: invalid value: minHz 1; maxHz 0.5;"},
  };
  // The log case reports the raised minimum, 1, not the -5 given.
  for (const auto& c : cases) {
    const auto coords = CalcSpectrumAndCepstrumPlots(spectrum, {}, 1024, 300, 200, 16000, c.view);
    ASSERT_FALSE(coords);
    EXPECT_EQ(coords.error().text, c.message);
  }
}

samples::SamplesPtr buffer(const std::vector<double>& values, int bits = 16) {
  auto b = samples::CreateSamples(false, bits, static_cast<int64_t>(values.size()));
  (*b)->AppendFrom16Bit(values);
  return std::move(*b);
}

TEST(ShortTimeSpectrum, AnImpulseHasAFlatSpectrumAndEnvelope) {
  std::vector<double> values(1000, 0);
  values[500] = 1000;
  const auto samples = buffer(values);
  const std::vector<double> window(64, 1);
  std::vector<double> re(256), im(256);
  // The 1000 at sample 500 = 468 + 32 sits mid-window and gives a flat spectrum of 20·log10(1000)
  // = 60 dB. 256 points give 128 spectrum levels and 256 envelope levels.
  const auto result =
      CalcSpectrumAndCepstrum(*samples, window, re, 500 - 32, 16000, 2, 0, im, 256, true);
  ASSERT_TRUE(result) << result.error().text;
  ASSERT_EQ(result->spectrum.size(), 128u);
  ASSERT_EQ(result->envelope.size(), 256u);
  for (const double level : result->spectrum) EXPECT_NEAR(level, 60, 1e-9);
  for (const double level : result->envelope) EXPECT_NEAR(level, 60, 1e-9);

  // Without the envelope flag the envelope is empty; an imaginary buffer shorter than fftPoints is
  // refused with all three lengths in the message.
  const auto plain = CalcSpectrumAndCepstrum(*samples, window, re, 0, 16000, 2, 0, im, 256, false);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->envelope.empty());
  std::vector<double> shortIm(128);
  const auto refused =
      CalcSpectrumAndCepstrum(*samples, window, re, 0, 16000, 2, 0, shortIm, 256, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text,
            "error: invalid value: re length 256; im length 128; fftPoints 256");
}

// Both outputs start at -1, so any entry one path writes and the other does not shows up. Starts
// run from before the buffer to its end, with frame sizes below and above the 40-point window and
// both steps. Failures must match by text.
TEST(FrameReader, CutsFramesAsTheWindowingDoes) {
  std::vector<double> values(300);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = std::sin(0.1 * static_cast<double>(i)) * 3000;
  const auto samples = buffer(values);
  const Track track(*samples);
  const std::vector<double> window(40, 0.5);
  for (const int64_t step : {10, 100}) {  // overlapping and far-apart frames
    FrameReader reader(track, window, step);
    for (const int64_t start : {-50, -20, 0, 5, 120, 270, 299, 300}) {
      for (const size_t size : {32u, 64u}) {
        std::vector<double> want(size, -1), got(size, -1);
        const auto expected = Windowing16bitsValue(*samples, start, window, want);
        const auto actual = reader.frame(start, got);
        ASSERT_EQ(actual.has_value(), expected.has_value()) << start;
        if (!expected) {
          EXPECT_EQ(actual.error().text, expected.error().text);
          continue;
        }
        EXPECT_EQ(got, want) << "step " << step << " start " << start << " size " << size;
      }
    }
  }
}

// Pairs include odd sums and two values near the 16-bit limit, so the read of [1, 5) must match
// the whole-track mix exactly.
TEST(FrameReader, MixesBothChannelsAsTheWholeTrackMixes) {
  Analysis analysis;
  analysis.customWavFormat.NumChannels = 2;
  analysis.leftCh = std::make_unique<ChannelData>();
  analysis.rightCh = std::make_unique<ChannelData>();
  analysis.leftCh->allSamps = buffer({1, 2, 3, -3, 100, 32767});
  analysis.rightCh->allSamps = buffer({0, 3, 3, -4, -100, 32766});
  const auto whole = getTrackSamples(analysis, 0);
  ASSERT_TRUE(whole);
  const Track track(*analysis.leftCh->allSamps, *analysis.rightCh->allSamps);
  std::vector<double> part(4);
  track.read(1, 5, part.data());
  EXPECT_EQ(part, (*whole)->ReadAs16Bit(1, 5));
}

}  // namespace
}  // namespace kelmiro::app::dsp
