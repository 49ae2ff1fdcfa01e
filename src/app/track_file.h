#pragma once

#include <string>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "util/result.h"

// The F0 and formant tracks of a channel as text files (tab-separated, CR LF line ends; times in
// ms from the start of the file, key k written as Round(k * shiftMSec)).
namespace kelmiro::app {

// Analyses every loud block of the channel (pan 0 only on a one-channel file) and writes one line
// "time\tfrequency (%.3f)\ttype" per frame of the whole file, with 0.000 and -1 for frames that
// were not analysed. The file is created or truncated only once the analysis has succeeded.
Status ExportFZeroFile(App& app, const std::string& key, const std::string& textPath,
                       const FZeroSetting& setting, int pan);

// Replaces the F0 caches of the file's channels with the text file's frames and returns its frame
// shift (ms), the third data line's time minus the second's. A file whose first two lines have
// the same time holds two channels, lines alternating left and right. Frames the file lacks up to
// the audio's length are filled with frequency -1 and type 0. At least three data lines are
// needed ("error: invalid value: data lines %d;") and a positive frame shift ("error: invalid
// value: frame shift is %f"); these are checked before the caches are touched. A line that does
// not parse stops the import with the frames stored so far.
Result<double> ImportFZeroFile(App& app, const std::string& key, const std::string& textPath,
                               int pan);

// Analyses the channel and writes the header (FrameShift, Count, ----, titles) and one line
// "time\tF1\tF2\tF3\tF4" per frame of the whole file (%g), zeros for frames that were not
// analysed and for formants a frame lacks.
Status ExportFormantFile(App& app, const std::string& key, const std::string& textPath,
                         const FormantSetting& setting, int pan);

// Replaces the channel's formant cache with the text file's frames (four formants, zero
// bandwidths and Value 1, or the bandwidths and value of the optional second section) and returns
// the header's frame shift: "error: frame shift data was not found" without one, "error: invalid
// value: frame shift is %f" for one that is not positive.
Result<double> ImportFormantFile(App& app, const std::string& key, const std::string& textPath,
                                 int pan);

}  // namespace kelmiro::app
