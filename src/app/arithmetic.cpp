/*
 * Each bound effect hands runRangeEffect a range, the message for a bad range, and either a fixed
 * per-channel effect or, for Operate, a builder that picks the effect from the operation name.
 * Reverse and Silence report a bad range in frames, Rectify in samples. The effects only touch
 * [start, end) of the samples they are given.
 */
#include "app/arithmetic.h"

#include "app/dsp/effect.h"
#include "app/edit_history.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// Operate's own range message, used both by its early check and by runRangeEffect.
constexpr std::string_view kOperateRangeMessage =
    "error: invalid value: start frame: %v; end frame %v;";

}  // namespace

Status Reverse(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kFrameRangeMessage,
                        [](samples::SamplesInterface& samples, int64_t start, int64_t end) {
                          samples.Reverse(start, end);
                          return Status{};
                        });
}

Status Silence(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kFrameRangeMessage,
                        [](samples::SamplesInterface& samples, int64_t start, int64_t end) {
                          dsp::Silence(samples, start, end);
                          return Status{};
                        });
}

Status Rectify(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage,
                        [](samples::SamplesInterface& samples, int64_t start, int64_t end) {
                          dsp::Rectify(samples, start, end);
                          return Status{};
                        });
}

Status Operate(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double value,
               const std::string& operation, int pan) {
  // Checked before runRangeEffect, so a bad range fails before the registry lookup.
  if (startFrm < 0 || endFrm < 0 || endFrm < startFrm) {
    return fail(util::formatMessage(kOperateRangeMessage, startFrm, endFrm));
  }
  return runRangeEffect(
      app, key, startFrm, endFrm, pan, kOperateRangeMessage,
      [&](const Analysis&) -> Result<ChannelEffect> {
        if (operation == "add" || operation == "sub") {
          // "sub" becomes an addition of the negated value: "sub" with 3 calls Add with -3.
          const double offset = operation == "add" ? value : -value;
          // The effect captures the offset by value, so it does not depend on the builder's
          // references.
          return [offset](samples::SamplesInterface& samples, int64_t start, int64_t end) {
            dsp::Add(samples, start, end, offset);
            return Status{};
          };
        }
        if (operation == "mult" || operation == "div") {
          // The comparison is exact: "div" by 1e-300 passes and gives a factor of 1e300.
          if (operation == "div" && value == 0) return fail("error: division by zero");
          // "div" by 4 becomes a factor of 0.25, so both names go through Multiply.
          const double factor = operation == "mult" ? value : 1 / value;
          return [factor](samples::SamplesInterface& samples, int64_t start, int64_t end) {
            dsp::Multiply(samples, start, end, factor);
            return Status{};
          };
        }
        // An unknown name fails inside the builder, so it is reported with no sample changed.
        return fail(util::formatMessage("error: %s is not supported operation", operation));
      });
}

}  // namespace kelmiro::app
