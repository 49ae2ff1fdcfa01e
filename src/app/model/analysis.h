#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/samples/samples.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app {

// One channel of an open file.
struct ChannelData {
  samples::SamplesPtr allSamps;
  // Zeros appended only to keep both channels equally long.
  int64_t zeroPadding = 0;

  // Guards fzeroCache and fsetCache; taken by the F0 and formant analyses, their files and the
  // cache clears, never while the record's lock is waited for.
  std::mutex cacheMutex;
  std::map<int64_t, dsp::FZero> fzeroCache;
  std::map<int64_t, dsp::FormantSet> fsetCache;
};

// One edit-history entry: what an edit removed or overwrote, to put it back.
struct EditData {
  samples::SamplesPtr leftPreRewriteSamps;
  samples::SamplesPtr rightPreRewriteSamps;
  int64_t startFrm = 0;
  int64_t insertedSampsSize = 0;
  int64_t pan = 0;
  // Each channel's (left, right) length and zero padding before the edit: undo puts them back,
  // since the edit may have added or removed padding or turned padding into real samples.
  std::array<int64_t, 2> framesBefore{};
  std::array<int64_t, 2> zeroPaddingBefore{};
};

// The clipboard: a clip with the format of the file it came from.
struct CutData {
  util::CustomWavFormat customWavFormat;
  samples::SamplesPtr leftSamps;
  samples::SamplesPtr rightSamps;
};

// One open file.
struct Analysis {
  util::CustomWavFormat customWavFormat;
  bool isLittleEndian = true;
  std::deque<EditData> editHistory;  // oldest first, at most 5
  std::unique_ptr<ChannelData> leftCh;
  std::unique_ptr<ChannelData> rightCh;  // may be absent

  // Guards the samples, the format, the padding counts and the history. Edits, conversions and
  // recordings take it exclusively; waveform tiles, blobs, analyses and saving take it shared.
  mutable std::shared_mutex mutex;

  // Equalises the two channels' lengths after an edit of one of them (callers hold `mutex`).
  Status adjustWithZeroPadding();
  void addZeroPadding();
  void deleteZeroPadding(int64_t count);
};

using AnalysisPtr = std::shared_ptr<Analysis>;

}  // namespace kelmiro::app
