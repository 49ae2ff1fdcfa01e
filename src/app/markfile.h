#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "app/mark/mark.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operations of the mark files. The view owns the marks; these only convert between its
// lists and the files. Both may run on any thread; they read the open file's format only.

// Reads a mark file for the open audio `key`, choosing the format by the extension of
// `markFilePath`. The text formats name no groups: their result carries `groups` unchanged.
Result<mark::MarkFileData> ReadMarkFile(App& app, const std::string& key,
                                        const std::string& markFilePath,
                                        const std::vector<mark::MarkGroup>& groups);

// Writes the lists as an XK3 file, whatever the extension of `markFilePath`; returns the path.
// Nothing is written unless every field and label converts, so a refused save leaves an
// existing file as it was.
Result<std::string> WriteMarkFile(App& app, const std::vector<mark::Mark>& marks,
                                  const std::vector<mark::MarkGroup>& groups,
                                  const std::string& key, const std::string& markFilePath);

}  // namespace kelmiro::app
