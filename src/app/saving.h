#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

// Bound operations that write open files as WAV files.
namespace kelmiro::app {

// Writes the file back to its own path, in its own format.
Status SaveWav(App& app, const std::string& key);
// Writes the file to newPath and, once that succeeded, moves it there in the registry. A newPath
// that is another open file is refused.
Status CreateWavAsOtherFile(App& app, const std::string& key, const std::string& newPath);
// Writes frames [startFrm, endFrm) to folder/name.
Status SaveWavRange(App& app, const std::string& key, const std::string& folder,
                    const std::string& name, int64_t startFrm, int64_t endFrm);

}  // namespace kelmiro::app
