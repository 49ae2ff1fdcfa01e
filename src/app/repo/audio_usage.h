#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "util/result.h"

namespace kelmiro::app::repo {

// The recent-files map: audio file path to its time of last use (the view stores milliseconds
// since 1970-01-01 UTC).
using AudioUsageDates = std::map<std::string, int64_t>;

// Reads the map from its text file: one "path TAB time LF" line per entry, in no order. A line
// without a TAB is skipped, a time that is not a base-10 integer fails the whole read (no partial
// map), a later line for the same path replaces an earlier one.
Result<AudioUsageDates> readAudioUsageDates(const std::string& path);

// Creates or truncates the file (0644) and writes every entry as one line. A path that holds a
// line break cannot be written as a line and is left out.
Status writeAudioUsageDates(const std::string& path, const AudioUsageDates& dates);

}  // namespace kelmiro::app::repo
