/*
 * Runs dsp::Normalize as a range edit: runRangeEffect is given the frame range, pan and range
 * message, and calls the lambda, which holds percent by value, with samples and a range.
 */
#include "app/normalize.h"

#include "app/dsp/effect.h"
#include "app/edit_history.h"

namespace kelmiro::app {

Status Normalize(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double percent,
                 int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kFrameRangeMessage,
                        [percent](samples::SamplesInterface& samples, int64_t start, int64_t end) {
                          return dsp::Normalize(samples, start, end, percent);
                        });
}

}  // namespace kelmiro::app
