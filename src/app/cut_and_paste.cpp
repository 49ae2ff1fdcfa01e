/*
 * Implements cut, copy, delete, paste and undo on one record's samples, with a single clip shared
 * in app.cutHistory under clipboardMutex. Each public operation gets the record from lockForEdit.
 * The anonymous helpers then pick the channels with editTarget, check the range with checkRange
 * and edit through replaceRange, which records the undo entry. Paste reads both formats and may
 * show its warning before taking any lock. Once locked, it converts through formatCutData if the
 * clip's rate, bit depth or channel count differs from the record's, and inserts through
 * pasteClip.
 */
#include "app/cut_and_paste.h"

#include <mutex>
#include <utility>

#include "app/dsp/convert.h"
#include "app/dsp/effect.h"
#include "app/edit_history.h"
#include "app/message_box.h"
#include "app/registry.h"

namespace kelmiro::app {
namespace {

// Lock order: the clipboard's mutex, then the record's lock. Nothing is locked while the paste
// warning waits for the user.

samples::SamplesPtr cloneOf(const samples::SamplesPtr& samples) {
  // A missing channel stays missing, so a one-channel entry gives a one-channel clip.
  return samples ? samples->Clone() : nullptr;
}

// The chosen channels' range of a record as a clip with the record's format.
Result<CutData> copySamples(Analysis& analysis, int64_t startFrm, int64_t endFrm, int pan) {
  auto target = editTarget(analysis, pan);
  if (!target) return std::unexpected(target.error());
  if (auto checked = checkRange(*target, startFrm, endFrm, kFrameRangeMessage); !checked) {
    return std::unexpected(checked.error());
  }
  CutData clip{.customWavFormat = analysis.customWavFormat};
  // Only channels the pan selects are cloned; the other stays null, so a right-only pan gives a
  // clip with no leftSamps.
  if (target->left) clip.leftSamps = target->left->allSamps->CloneRange(startFrm, endFrm);
  if (target->right) clip.rightSamps = target->right->allSamps->CloneRange(startFrm, endFrm);
  return clip;
}

// Removes the range of the chosen channels as one entry, which holds the removed samples.
Result<const EditData*> takeSamples(Analysis& analysis, int64_t startFrm, int64_t endFrm, int pan) {
  auto target = editTarget(analysis, pan);
  if (!target) return std::unexpected(target.error());
  if (auto checked = checkRange(*target, startFrm, endFrm, kFrameRangeMessage); !checked) {
    return std::unexpected(checked.error());
  }
  // An empty Insertion with length 0 makes replaceRange a pure removal. The entry it records keeps
  // the removed samples, which Cut clones into the clipboard.
  return &replaceRange(analysis, *target, startFrm, endFrm, Insertion{}, 0);
}

// The clipboard's format, or "error: sample stack is empty".
Result<util::CustomWavFormat> clipboardFormat(App& app) {
  std::lock_guard lock(app.clipboardMutex);
  // A clip with neither channel counts as empty, just like no clip at all.
  if (!app.cutHistory || (!app.cutHistory->leftSamps && !app.cutHistory->rightSamps)) {
    return fail("error: sample stack is empty");
  }
  return app.cutHistory->customWavFormat;
}

// The two channels of a clip mixed on the 16-bit scale into a buffer of the left one's kind.
samples::SamplesPtr mixed(const samples::SamplesInterface& left,
                          const samples::SamplesInterface& right) {
  auto mix = left.Clone();
  std::vector<double> other;
  // transform16Bit hands over chunks by offset, and the same offsets are read from right. The
  // caller must make right at least as long as left. For example, 1000 and -200 average to 400.
  dsp::transform16Bit(*mix, 0, mix->GetLen(), [&](int64_t offset, std::span<double> values) {
    other.resize(values.size());
    right.ReadAs16Bit(offset, offset + static_cast<int64_t>(values.size()), other.data());
    for (size_t i = 0; i < values.size(); ++i) values[i] = (values[i] + other[i]) * 0.5;
  });
  return mix;
}

}  // namespace

// Only rate, internal bits and channel count are compared; AudioFormat and BitsPerSample play no
// part.
bool sameLayout(const util::CustomWavFormat& a, const util::CustomWavFormat& b) {
  return a.SampleRate == b.SampleRate && a.InternalBits == b.InternalBits &&
         a.NumChannels == b.NumChannels;
}

Status warnOfConversion(App& app) {
  // The box's answer is dropped; only a failure to show it stops the paste.
  auto shown = showWarningBox(app, "貼り付ける音源形式を変換してペーストします");
  if (!shown) return std::unexpected(shown.error());
  return {};
}

Result<std::array<int64_t, 2>> Undo(App& app, const std::string& key) {
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  return Restore(**record);
}

Status Cut(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  // Held across the removal so the clipboard is replaced only after it succeeds. A failed cut
  // leaves the previous clip in place.
  std::lock_guard clipboardLock(app.clipboardMutex);
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  auto taken = takeSamples(**record, startFrm, endFrm, pan);
  if (!taken) return std::unexpected(taken.error());
  // Clones, so the clipboard and the undo entry never share a buffer.
  app.cutHistory = std::make_unique<CutData>(CutData{
      .customWavFormat = (*record)->customWavFormat,
      .leftSamps = cloneOf((*taken)->leftPreRewriteSamps),
      .rightSamps = cloneOf((*taken)->rightPreRewriteSamps),
  });
  return {};
}

Status Copy(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  std::lock_guard clipboardLock(app.clipboardMutex);
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  auto clip = copySamples(**record, startFrm, endFrm, pan);
  if (!clip) return std::unexpected(clip.error());
  app.cutHistory = std::make_unique<CutData>(std::move(*clip));
  return {};
}

// Takes no clipboard lock because the clipboard is not touched.
Status Delete(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  auto taken = takeSamples(**record, startFrm, endFrm, pan);
  if (!taken) return std::unexpected(taken.error());
  return {};
}

Result<int64_t> Paste(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  const auto fileFormat = formatOf(app, key);
  if (!fileFormat) return std::unexpected(fileFormat.error());
  auto clipFormat = clipboardFormat(app);
  if (!clipFormat) return std::unexpected(clipFormat.error());
  // This check runs unlocked so the warning can wait for the user. The clipboard or the record may
  // change before the lock is taken, which is why the layout is compared again below.
  if (!sameLayout(*clipFormat, *fileFormat)) {
    if (auto warned = warnOfConversion(app); !warned) return std::unexpected(warned.error());
  }

  std::lock_guard clipboardLock(app.clipboardMutex);
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  // Checked before a conversion, which can take long for a long clip.
  auto target = editTarget(**record, pan);
  if (!target) return std::unexpected(target.error());
  if (auto checked = checkRange(*target, startFrm, endFrm, kFrameRangeMessage); !checked) {
    return std::unexpected(checked.error());
  }
  const CutData& clip = *app.cutHistory;
  if (sameLayout(clip.customWavFormat, (*record)->customWavFormat)) {
    return pasteClip(**record, clip, startFrm, endFrm, pan);
  }
  // The converted clip is a new CutData; the clipboard keeps its original format.
  auto converted = formatCutData(clip, clip.customWavFormat, (*record)->customWavFormat);
  if (!converted) return std::unexpected(converted.error());
  return pasteClip(**record, *converted, startFrm, endFrm, pan);
}

Result<CutData> formatCutData(const CutData& clip, const util::CustomWavFormat& source,
                              const util::CustomWavFormat& target) {
  if (!clip.leftSamps && !clip.rightSamps) {
    return fail("error: left and right channel samples in the clipboard does not exist");
  }
  CutData out{.customWavFormat = target};
  // The rate stays the source's until resampling, while bits and channel count come from the
  // target. That is what ResampleConvert::begin requires, since it refuses any difference but the
  // rate.
  out.customWavFormat.SampleRate = source.SampleRate;
  // A stereo clip into a mono file is mixed. A mono clip into a stereo file is copied as is, and
  // pasteClip fills the missing side.
  if (target.NumChannels < source.NumChannels) {
    if (clip.leftSamps && clip.rightSamps) {
      if (clip.leftSamps->GetLen() != clip.rightSamps->GetLen()) {
        return fail("different length between left and right channels");
      }
      out.leftSamps = mixed(*clip.leftSamps, *clip.rightSamps);
    } else {
      // With only one channel present, that channel becomes the mono clip.
      out.leftSamps = cloneOf(clip.leftSamps ? clip.leftSamps : clip.rightSamps);
    }
  } else {
    out.leftSamps = cloneOf(clip.leftSamps);
    out.rightSamps = cloneOf(clip.rightSamps);
  }
  if (source.SampleRate != target.SampleRate) {
    for (samples::SamplesPtr* channel : {&out.leftSamps, &out.rightSamps}) {
      if (!*channel) continue;
      auto converted = dsp::Convert(std::move(*channel), out.customWavFormat, target,
                                    dsp::ResampleConvert(dsp::kClipDesign));
      if (!converted) return std::unexpected(converted.error());
      *channel = std::move(*converted);
    }
    // Only now do the samples match the target rate.
    out.customWavFormat.SampleRate = target.SampleRate;
  }
  return out;
}

Result<int64_t> pasteClip(Analysis& analysis, const CutData& clip, int64_t startFrm, int64_t endFrm,
                          int pan) {
  // Rejects an empty clip before any range check or edit.
  if (!clip.leftSamps && !clip.rightSamps) return fail("error: sample stack is empty");
  auto target = editTarget(analysis, pan);
  if (!target) return std::unexpected(target.error());
  if (auto checked = checkRange(*target, startFrm, endFrm, kFrameRangeMessage); !checked) {
    return std::unexpected(checked.error());
  }
  // A channel the clip lacks is filled from the other one.
  const samples::SamplesInterface* left = (clip.leftSamps ? clip.leftSamps : clip.rightSamps).get();
  const samples::SamplesInterface* right =
      (clip.rightSamps ? clip.rightSamps : clip.leftSamps).get();
  // A side the pan does not select gets null and is left untouched.
  const Insertion insertion{target->left ? left : nullptr, target->right ? right : nullptr};
  // Both channels must grow alike: the entry removes one length from both on undo.
  if (insertion.left && insertion.right && left->GetLen() != right->GetLen()) {
    return fail("different length between left and right channels");
  }
  // Returns the clip's length, not the net change. For example, a 4800-frame clip replacing [1000,
  // 2000) returns 4800.
  const int64_t inserted = (insertion.left ? insertion.left : insertion.right)->GetLen();
  replaceRange(analysis, *target, startFrm, endFrm, insertion, inserted);
  return inserted;
}

}  // namespace kelmiro::app
