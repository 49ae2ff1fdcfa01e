#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dsp/frame_records.h"
#include "util/result.h"

// The text of the F0 and formant track files (tab-separated, CR LF line ends; times in ms from
// the start of the file, key k written as Round(k * shiftMSec)), apart from the files' records.
namespace kelmiro::app {

// A text file's lines without their line ends, trimmed of white space. Reading stops at a line
// longer than the limit; its error is kept for the caller to return after using the lines
// before it.
struct TextLines {
  std::vector<std::string> lines;
  std::optional<Error> readError;
};

Result<TextLines> readTextLines(const std::string& textPath);

// Frames of shiftMSec that cover n samples at fs.
int64_t framesOf(int64_t n, double fs, double shiftMSec);

// One line "time\tfrequency (%.3f)\ttype" per frame 0 ... count - 1, with 0.000 and -1 for
// frames the cache lacks.
std::string writeFZeros(int64_t count, const std::map<int64_t, dsp::FZero>& cache,
                        double shiftMSec);

// The F0 file's frames in the order of its lines (of three fields each) and its frame shift (ms),
// the third line's time minus the second's; the first two lines at the same time mean two
// channels, the lines alternating left and right. At least three lines are needed ("error:
// invalid value: data lines %d;", or the read error that cut the file short) and a positive
// frame shift ("error: invalid value: frame shift is %f"). A line that does not parse ends the
// frames; its error is kept in `stop`.
struct FZeroText {
  double shift = 0;
  bool twoChannels = false;
  std::vector<dsp::FZero> frames;
  std::optional<Error> stop;
};
Result<FZeroText> readFZeros(const TextLines& text);

// The header (FrameShift, Count, ----, titles) and one line "time\tF1\tF2\tF3\tF4" per frame
// 0 ... count - 1 (%g), zeros for frames the cache lacks and for formants a frame lacks.
std::string writeFormants(int64_t count, const dsp::FormantCache& cache, double shiftMSec);

// The header's frame shift, then the frequency section (four formants, zero bandwidths and
// Value 1) and the optional bandwidth section (bandwidths and value) into the cache, which is
// emptied once the header is good: "error: frame shift data was not found" without a frame
// shift, "error: invalid value: frame shift is %f" for one that is not positive.
Result<double> readFormants(const std::vector<std::string>& lines, dsp::FormantCache& cache);

}  // namespace kelmiro::app
