#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dsp/window.h"
#include "app/segment/block_search.h"
#include "util/result.h"

// The setting records that the view owns and hands to the analyses as arguments, and their
// files. Every record starts with every field zero: a file or a call that leaves a key out leaves
// the field zero. The keys, their order, the view's defaults and the ranges its dialogs offer are
// one table per record in setting_records.cpp; defaultSetting() and settingTable() expose it.
//
// JSON, both over HTTP and in the files, is strict: an integer key takes only a number without a
// fraction, a float key any finite number, a bool key true or false; keys a record does not have
// are ignored, so a file written by a later version still reads.
namespace kelmiro::app {

// The highest frequency a setting may name: half the highest sampling rate offered.
inline constexpr int64_t kMaxSettingHz = 48000;

// Preferences that only the view uses.
struct GeneralSetting {
  int64_t ArrowKeyShiftMSec = 0;
  bool MovePlayheadAfterPlayback = false;
  bool SelectSameColorMarkOnly = false;
  bool DisableWaveformWheelScroll = false;
  bool operator==(const GeneralSetting&) const = default;
};

// The narrow-band (IsNarrow) or wide-band spectrogram; each kind has its own file.
struct SpectrogramSetting {
  bool IsNarrow = false;
  double WindowWidthMSec = 0;
  int64_t FFTPoints = 0;
  dsp::WindowType WindowName;
  double ShiftMSec = 0;
  double PreEmphasis = 0;
  int64_t MaxHz = 0;
  int64_t MinHz = 0;
  double PowerRange = 0;
  bool IsPeakEnhancementEnabled = false;
  int64_t ColorType = 0;  // 0 grey scale, 1 colour map, 2 banded colour map
  bool operator==(const SpectrogramSetting&) const = default;
};

struct PowerSetting {
  double WindowWidthMSec = 0;
  dsp::WindowType WindowName;
  double ShiftMSec = 0;
  double MaxDecibel = 0;
  bool operator==(const PowerSetting&) const = default;
};

struct FZeroSetting {
  int64_t AnaMinHz = 0;
  int64_t AnaMaxHz = 0;
  double ShiftMSec = 0;
  double DataLevel = 0;
  double DispMinHz = 0;
  double DispMaxHz = 0;
  bool IsLogScale = false;
  bool ShowVoice = false;
  bool ShowUNVoice = false;
  std::vector<std::string> Colors;  // the view's colour per voicing type
  int64_t BackgoundSPCType = 0;     // the view's background: -1 none, 0 narrow, 1 wide
  bool operator==(const FZeroSetting&) const = default;
};

struct FormantSetting {
  double WindowWidthMSec = 0;
  double ShiftMSec = 0;
  dsp::WindowType WindowName;
  double PreEmphasis = 0;
  int64_t Order = 0;
  double DataLevel = 0;
  double MaxBandWidthHz = 0;
  double DispMinHz = 0;
  double DispMaxHz = 0;
  int64_t DispNumOfFormant = 0;
  std::vector<std::string> Colors;  // the view's colour per formant index
  int64_t BackgoundSPCType = 0;
  bool IsLogScale = false;
  bool operator==(const FormantSetting&) const = default;
};

struct STSAnalysisSetting {
  double WindowWidthMSec = 0;
  int64_t FFTPoints = 0;
  dsp::WindowType WindowName;
  double PreEmphasis = 0;
  double QuefrencyWidthMSec = 0;
  bool ShowEnvelope = false;
  bool AnalyzeWhilePlaying = false;  // the view's: follow the playhead
  bool operator==(const STSAnalysisSetting&) const = default;
};

struct STSViewSetting {
  double DispMinDb = 0;
  double DispMaxDb = 0;
  double DispMinHz = 0;
  double DispMaxHz = 0;
  bool IsLogScale = false;
  bool operator==(const STSViewSetting&) const = default;
};

// Whether R is one of the setting records above.
template <class R>
concept SettingRecord =
    std::is_same_v<R, GeneralSetting> || std::is_same_v<R, SpectrogramSetting> ||
    std::is_same_v<R, PowerSetting> || std::is_same_v<R, FZeroSetting> ||
    std::is_same_v<R, FormantSetting> || std::is_same_v<R, STSAnalysisSetting> ||
    std::is_same_v<R, STSViewSetting> || std::is_same_v<R, segment::SegmentSetting>;

// The view's defaults, used when a file cannot be read. The spectrogram's are the narrow kind's;
// defaultSpectrogramSetting gives either kind.
template <SettingRecord R>
R defaultSetting();
SpectrogramSetting defaultSpectrogramSetting(bool isNarrow);

// The file name of the record's kind, for example "power.json"; the spectrogram's follows
// IsNarrow.
template <SettingRecord R>
std::string_view settingFileName(const R& setting);

// The file form: one compact JSON object, keys in the table's order, integers without a fraction,
// floats in their shortest form. Fails only for a float that JSON cannot hold (NaN, infinity).
template <SettingRecord R>
Result<std::string> encodeSetting(const R& setting);

// Decodes one JSON object into `into`: keys present overwrite their fields, others stay.
template <SettingRecord R>
Status decodeSetting(const nlohmann::json& object, R& into);

// Refuses a value outside the range or the choices its field's row offers, naming the field:
// "error: invalid value: fftPoints 3; expected one of 512, 1024, 2048, 4096;". Reading a file
// does not check: a file holding {} reads as zeros, and the view then saves its own values.
template <SettingRecord R>
Status checkSetting(const R& setting);

// Every kind of setting with its file, and per field its key, type, default, range ("min",
// "max") or "choices", and unit: what the page builds its defaults and option dialogs from. A
// field may list "alsoAccepted" values that a save takes but the dialogs do not offer.
nlohmann::json settingTable();

// JSON conversions for the bound operations' arguments and results. from_json throws
// nlohmann::json::type_error when decodeSetting fails; the dispatcher rejects the call with it.
void to_json(nlohmann::json& out, const GeneralSetting& in);
void to_json(nlohmann::json& out, const SpectrogramSetting& in);
void to_json(nlohmann::json& out, const PowerSetting& in);
void to_json(nlohmann::json& out, const FZeroSetting& in);
void to_json(nlohmann::json& out, const FormantSetting& in);
void to_json(nlohmann::json& out, const STSAnalysisSetting& in);
void to_json(nlohmann::json& out, const STSViewSetting& in);
void from_json(const nlohmann::json& in, GeneralSetting& out);
void from_json(const nlohmann::json& in, SpectrogramSetting& out);
void from_json(const nlohmann::json& in, PowerSetting& out);
void from_json(const nlohmann::json& in, FZeroSetting& out);
void from_json(const nlohmann::json& in, FormantSetting& out);
void from_json(const nlohmann::json& in, STSAnalysisSetting& out);
void from_json(const nlohmann::json& in, STSViewSetting& out);

namespace segment {
void to_json(nlohmann::json& out, const SegmentSetting& in);
void from_json(const nlohmann::json& in, SegmentSetting& out);
}  // namespace segment

}  // namespace kelmiro::app
