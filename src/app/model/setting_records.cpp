/*
 * Drives every setting operation from one table per kind of setting, where each row names the JSON
 * key, the record's field through a member pointer, the view's default, the dialog limits and the
 * unit. Defaults, file names, the hand-built file form, strict decoding, limit checks and the
 * page's settingTable all walk the same rows, so a row added once appears in all of them. Member
 * pointers sit in a variant, and each operation uses std::visit to reach the field with its own
 * type. SpectrogramSetting alone has two kinds, narrow at index 0 and wide at index 1, picked by
 * IsNarrow; every other record has one.
 */
#include "app/model/setting_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;
using Value = std::variant<bool, int64_t, double, std::string, Strings>;

// What the view's dialogs offer for a field: a closed range, or a list of choices. A save takes
// only these, and the values the analyses know beyond what the dialogs offer.
struct Limits {
  // Closed bounds. An absent side is unbounded: checkLimits compares only the sides that are
  // present, and its message prints an absent side as infinity.
  std::optional<double> min;
  std::optional<double> max;
  // Empty means the choice check is skipped and any value passes it.
  std::vector<Value> choices;
  // Read only when choices is non-empty, where a value missing from choices still passes if it is
  // listed here. With empty choices these entries have no effect.
  std::vector<Value> alsoAccepted;
};

// A closed range with no choices. Integer fields are checked against it as doubles.
Limits range(double min, double max) {
  return {.min = min, .max = max};
}
Limits choices(std::vector<Value> values) {
  return {.choices = std::move(values)};
}

// Choices are compared as Value variants, so each entry must hold the same alternative as the
// field it limits; these are std::string, like the window-name fields.
const std::vector<Value> kWindowNames = {std::string("HAMMING"),  std::string("HANNING"),
                                         std::string("BLACKMAN"), std::string("BARTLETT"),
                                         std::string("SINC"),     std::string("RECTANGULAR")};
// Written as int64_t so the entries hold the alternative of the int64_t fields they are compared
// against; a double 1024.0 in this list would never match.
const std::vector<Value> kSpectrogramFFTPoints = {int64_t{512}, int64_t{1024}, int64_t{2048},
                                                  int64_t{4096}};
// Which spectrogram the F0 and formant displays draw behind their points.
const std::vector<Value> kBackgrounds = {int64_t{-1}, int64_t{0}, int64_t{1}};
constexpr double kMaxHz = kMaxSettingHz;

// One alternative per field type a record may have; a field of any other type cannot form a row.
template <class R>
using Member = std::variant<bool R::*, int64_t R::*, double R::*, std::string R::*, Strings R::*>;

// One row of a setting table: the JSON key, the record's field, the view's default, what the
// dialogs offer and the unit.
template <class R>
struct Field {
  // T is deduced from the member pointer alone, and std::type_identity_t keeps the default out of
  // the deduction. So 1 for an int64_t field or "HAMMING" for a string field is converted to T,
  // and byDefault holds exactly T's alternative, which defaultsOf relies on when it calls
  // std::get<T>.
  template <class T>
  Field(std::string_view key, T R::*member, std::type_identity_t<T> byDefault, Limits limits = {},
        std::string_view unit = {})
      : key(key),
        member(member),
        byDefault(std::move(byDefault)),
        limits(std::move(limits)),
        unit(unit) {}

  // Views into string literals in the tables, which stay valid for the whole program.
  std::string_view key;
  Member<R> member;
  Value byDefault;
  Limits limits;
  // Empty when the field has no unit; kindJson then leaves "unit" out of the row.
  std::string_view unit;
};

// One kind of setting: a name for the page, its file and its table in the file's key order.
template <class R>
struct Kind {
  // The kind's name as the page sees it in settingTable, and the file name that settingFileName
  // returns.
  std::string_view name;
  std::string_view file;
  std::vector<Field<R>> fields;
};

// Specialised once per record below. Each specialisation returns a function-local static table,
// built on its first call.
template <class R>
const std::vector<Kind<R>>& kinds();

template <>
const std::vector<Kind<GeneralSetting>>& kinds() {
  using S = GeneralSetting;
  // Keys are the file format. Decoding looks up only the keys listed here, so renaming a key makes
  // existing files' values for it be skipped, leaving the field as it was.
  static const std::vector<Kind<S>> table = {
      {"general",
       "general.json",
       {
           {"arrowKeyShiftMSec", &S::ArrowKeyShiftMSec, 1, range(1, 1000), "ms"},
           {"movePlayheadAfterPlayback", &S::MovePlayheadAfterPlayback, false},
           {"selectSameColorMarkOnly", &S::SelectSameColorMarkOnly, true},
           {"disableWaveformWheelScroll", &S::DisableWaveformWheelScroll, false},
       }},
  };
  return table;
}

// Both spectrogram kinds share these rows and keys. Only the defaults of isNarrow, windowWidthMSec
// (20 or 5 ms) and maxHz (4000 or 12000 Hz) differ, so either kind's rows decode the same keys.
std::vector<Field<SpectrogramSetting>> spectrogramFields(bool narrow) {
  using S = SpectrogramSetting;
  return {
      {"isNarrow", &S::IsNarrow, narrow},
      {"windowWidthMSec", &S::WindowWidthMSec, narrow ? 20.0 : 5.0, range(1, 1000), "ms"},
      {"fftPoints", &S::FFTPoints, 1024, choices(kSpectrogramFFTPoints)},
      {"windowName", &S::WindowName, "HAMMING", choices(kWindowNames)},
      {"shiftMSec", &S::ShiftMSec, 10.0, range(0.1, 1000), "ms"},
      {"preEmphasis", &S::PreEmphasis, 0.98, range(0, 1)},
      {"maxHz", &S::MaxHz, narrow ? 4000 : 12000, range(1, kMaxHz), "Hz"},
      {"minHz", &S::MinHz, 0, range(0, kMaxHz), "Hz"},
      {"powerRange", &S::PowerRange, 45.0, range(1, 200), "dB"},
      {"isPeakEnhancementEnabled", &S::IsPeakEnhancementEnabled, true},
      // The banded colour map (2) is drawn but not offered.
      {"colorType",
       &S::ColorType,
       0,
       {.choices = {int64_t{0}, int64_t{1}}, .alsoAccepted = {int64_t{2}}}},
  };
}

template <>
const std::vector<Kind<SpectrogramSetting>>& kinds() {
  // Index 0 must stay narrow and 1 wide, because kindOf, defaultSetting and
  // defaultSpectrogramSetting index by this order.
  static const std::vector<Kind<SpectrogramSetting>> table = {
      {"narrowSpectrogram", "narrow-spectrogram.json", spectrogramFields(true)},
      {"wideSpectrogram", "wide-spectrogram.json", spectrogramFields(false)},
  };
  return table;
}

template <>
const std::vector<Kind<PowerSetting>>& kinds() {
  using S = PowerSetting;
  static const std::vector<Kind<S>> table = {
      {"power",
       "power.json",
       {
           {"windowWidthMSec", &S::WindowWidthMSec, 25.0, range(1, 1000), "ms"},
           {"windowName", &S::WindowName, "HAMMING", choices(kWindowNames)},
           {"shiftMSec", &S::ShiftMSec, 10.0, range(0.1, 1000), "ms"},
           {"maxDecibel", &S::MaxDecibel, 90.0, range(1, 200), "dB"},
       }},
  };
  return table;
}

template <>
const std::vector<Kind<FZeroSetting>>& kinds() {
  using S = FZeroSetting;
  static const std::vector<Kind<S>> table = {
      {"fzero",
       "fzero.json",
       {
           {"anaMinHz", &S::AnaMinHz, 85, range(10, 2000), "Hz"},
           {"anaMaxHz", &S::AnaMaxHz, 450, range(10, 2000), "Hz"},
           {"shiftMSec", &S::ShiftMSec, 10.0, range(1, 1000), "ms"},
           {"dataLevel", &S::DataLevel, 50.0, range(0, 100), "dB"},
           {"dispMinHz", &S::DispMinHz, 60.0, range(0, kMaxHz), "Hz"},
           {"dispMaxHz", &S::DispMaxHz, 1000.0, range(1, kMaxHz), "Hz"},
           {"isLogScale", &S::IsLogScale, false},
           {"showVoice", &S::ShowVoice, true},
           {"showUNVoice", &S::ShowUNVoice, false},
           {"colors", &S::Colors, {"blue", "red", "green", "pink", "yellow"}},
           {"backgoundSPCType", &S::BackgoundSPCType, -1, choices(kBackgrounds)},
       }},
  };
  return table;
}

template <>
const std::vector<Kind<FormantSetting>>& kinds() {
  using S = FormantSetting;
  static const std::vector<Kind<S>> table = {
      {"formant",
       "formant.json",
       {
           {"windowWidthMSec", &S::WindowWidthMSec, 25.0, range(1, 1000), "ms"},
           {"shiftMSec", &S::ShiftMSec, 5.0, range(1, 1000), "ms"},
           {"windowName", &S::WindowName, "HAMMING", choices(kWindowNames)},
           {"preEmphasis", &S::PreEmphasis, 0.98, range(0, 1)},
           {"order", &S::Order, 16, range(4, 32)},
           {"dataLevel", &S::DataLevel, 55.0, range(0, 100), "dB"},
           {"maxBandWidthHz", &S::MaxBandWidthHz, 250.0, range(1, 5000), "Hz"},
           {"dispMinHz", &S::DispMinHz, 0.0, range(0, kMaxHz), "Hz"},
           {"dispMaxHz", &S::DispMaxHz, 4500.0, range(1, kMaxHz), "Hz"},
           {"dispNumOfFormant", &S::DispNumOfFormant, 3, range(1, 7)},
           {"colors", &S::Colors, {"red", "blue", "green", "yellow", "olive", "navy", "purple"}},
           {"backgoundSPCType", &S::BackgoundSPCType, 1, choices(kBackgrounds)},
           {"isLogScale", &S::IsLogScale, false},
       }},
  };
  return table;
}

template <>
const std::vector<Kind<STSAnalysisSetting>>& kinds() {
  using S = STSAnalysisSetting;
  static const std::vector<Kind<S>> table = {
      {"stsAnalysis",
       "sts-analysis.json",
       {
           {"windowWidthMSec", &S::WindowWidthMSec, 20.0, range(1, 1000), "ms"},
           {"fftPoints", &S::FFTPoints, 2048,
            choices({int64_t{512}, int64_t{1024}, int64_t{2048}, int64_t{4096}, int64_t{8192}})},
           {"windowName", &S::WindowName, "HANNING", choices(kWindowNames)},
           {"preEmphasis", &S::PreEmphasis, 0.98, range(0, 1)},
           {"quefrencyWidthMSec", &S::QuefrencyWidthMSec, 2.0, range(0.1, 50), "ms"},
           {"showEnvelope", &S::ShowEnvelope, true},
           {"analyzeWhilePlaying", &S::AnalyzeWhilePlaying, false},
       }},
  };
  return table;
}

template <>
const std::vector<Kind<STSViewSetting>>& kinds() {
  using S = STSViewSetting;
  static const std::vector<Kind<S>> table = {
      {"stsView",
       "sts-view.json",
       {
           {"dispMinDb", &S::DispMinDb, 0.0, range(-200, 200), "dB"},
           {"dispMaxDb", &S::DispMaxDb, 120.0, range(-200, 200), "dB"},
           {"dispMinHz", &S::DispMinHz, 0.0, range(0, kMaxHz), "Hz"},
           {"dispMaxHz", &S::DispMaxHz, 8000.0, range(1, kMaxHz), "Hz"},
           {"isLogScale", &S::IsLogScale, false},
       }},
  };
  return table;
}

template <>
const std::vector<Kind<segment::SegmentSetting>>& kinds() {
  using S = segment::SegmentSetting;
  static const std::vector<Kind<S>> table = {
      {"segment",
       "segment.json",
       {
           {"spanMSec", &S::SpanMSec, 25.0, range(1, 1000), "ms"},
           {"minDataSpan", &S::MinDataSpan, 4.0, range(1, 1000), "spans"},
           {"skipLimitSpan", &S::SkipLimitSpan, 5.0, range(0, 1000), "spans"},
           {"marginMSec", &S::MarginMSec, 250.0, range(0, 10000), "ms"},
           {"dataThresholdDb", &S::DataThresholdDb, 55.0, range(0, 100), "dB"},
           {"skipThresholdDb", &S::SkipThresholdDb, 45.0, range(0, 100), "dB"},
       }},
  };
  return table;
}

// The record's name in error texts.
template <class R>
constexpr std::string_view recordName() {
  // Used only in decode error texts, as in "SpectrogramSetting.fftPoints".
  if constexpr (std::is_same_v<R, GeneralSetting>) return "GeneralSetting";
  if constexpr (std::is_same_v<R, SpectrogramSetting>) return "SpectrogramSetting";
  if constexpr (std::is_same_v<R, PowerSetting>) return "PowerSetting";
  if constexpr (std::is_same_v<R, FZeroSetting>) return "FZeroSetting";
  if constexpr (std::is_same_v<R, FormantSetting>) return "FormantSetting";
  if constexpr (std::is_same_v<R, STSAnalysisSetting>) return "STSAnalysisSetting";
  if constexpr (std::is_same_v<R, STSViewSetting>) return "STSViewSetting";
  if constexpr (std::is_same_v<R, segment::SegmentSetting>) return "SegmentSetting";
}

// The type names that the page receives in settingTable and that error texts show: int64_t is
// "int" and double is "float".
template <class T>
constexpr std::string_view typeName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  if constexpr (std::is_same_v<T, int64_t>) return "int";
  if constexpr (std::is_same_v<T, double>) return "float";
  if constexpr (std::is_same_v<T, std::string>) return "string";
  if constexpr (std::is_same_v<T, Strings>) return "strings";
}

// A number as JSON writes it: shortest form that reads back exactly, exponent form only below
// 1e-6 and from 1e21 (what JavaScript prints, so the page and the files agree).
std::string jsonNumber(double value) {
  const double magnitude = std::fabs(value);
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  // Fixed form is used only from 1e-6 up to below 1e21, so neither form's shortest text comes near
  // 64 characters.
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed)
          .ptr;
  std::string text(buffer, end);
  if (exponent) {
    // to_chars pads the exponent to two digits: 1e-07 becomes 1e-7.
    const auto e = text.find('e') + 2;
    // e skips the letter and the sign that scientific form always writes. Exponents are padded
    // only to two digits, so at most one leading zero can occur.
    if (text[e] == '0') text.erase(e, 1);
  }
  return text;
}

std::string jsonString(const std::string& text) {
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Appends one field's value; fails for a float that JSON cannot hold.
template <class T>
Status appendValue(std::string& out, std::string_view key, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, int64_t>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, double>) {
    // Stops the encoding before any text is appended for this value; encodeSetting then drops the
    // whole partial output.
    if (!std::isfinite(value)) {
      return fail(util::formatMessage("json: unsupported value: %v (%s)", value, key));
    }
    out += jsonNumber(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out += jsonString(value);
  } else {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ',';
      out += jsonString(value[i]);
    }
    out += ']';
  }
  return {};
}

std::string describe(const json& value) {
  // Numbers are shown with their value and other kinds by type name, for example "number 1024.0"
  // or "string".
  if (value.is_number()) return "number " + value.dump();
  return value.type_name();
}

// Decodes one value into a field of type T; the error names the record and the key.
template <class T>
Status decodeValue(const json& value, std::string_view record, std::string_view key, T& into) {
  // Example: {"fftPoints": 1024.0} gives "json: cannot unmarshal number 1024.0 into
  // SpectrogramSetting.fftPoints of type int".
  auto mismatch = [&] {
    return fail(util::formatMessage("json: cannot unmarshal %s into %s.%s of type %s",
                                    describe(value), record, key, typeName<T>()));
  };
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return mismatch();
    into = value.get<bool>();
  } else if constexpr (std::is_same_v<T, int64_t>) {
    // nlohmann::json stores non-negative integers it parses as unsigned; values above INT64_MAX,
    // such as 9223372036854775808, are refused instead of wrapping to a negative number.
    if (value.is_number_unsigned()) {
      const auto unsignedValue = value.get<uint64_t>();
      if (unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return mismatch();
      }
      into = static_cast<int64_t>(unsignedValue);
    } else if (value.is_number_integer()) {
      into = value.get<int64_t>();
    } else {
      return mismatch();
    }
  } else if constexpr (std::is_same_v<T, double>) {
    // Any number is taken, integers included. The finiteness check refuses values built in code,
    // since JSON text cannot spell NaN or infinity.
    if (!value.is_number() || !std::isfinite(value.get<double>())) return mismatch();
    into = value.get<double>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return mismatch();
    into = value.get<std::string>();
  } else {
    // The list is built apart from into, so one non-string item refuses the whole array and leaves
    // the field unchanged.
    if (!value.is_array()) return mismatch();
    Strings items;
    for (const auto& item : value) {
      if (!item.is_string()) return mismatch();
      items.push_back(item.get<std::string>());
    }
    into = std::move(items);
  }
  return {};
}

// A field's value as the range errors print it.
std::string valueText(const Value& value) {
  // Strings print bare and string lists print as a JSON array, so errors read "windowName FOO"
  // rather than quoting the value.
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
          return util::formatMessage(std::is_same_v<T, int64_t> ? "%d" : "%v", v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else {
          return json(v).dump();
        }
      },
      value);
}

// Refuses a value outside its row's range or choices.
template <class T>
Status checkLimits(std::string_view key, const T& value, const Limits& limits) {
  if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
    // Both integer and float fields are compared as doubles. The comparisons are negated so that
    // NaN fails both of them and is refused. Example: shiftMSec 0.05 against range(0.1, 1000)
    // fails.
    const auto v = static_cast<double>(value);
    if ((limits.min && !(v >= *limits.min)) || (limits.max && !(v <= *limits.max))) {
      return fail(util::formatMessage("error: invalid value: %s %s; expected %v to %v;", key,
                                      valueText(value), limits.min.value_or(-HUGE_VAL),
                                      limits.max.value_or(HUGE_VAL)));
    }
  }
  // Bool fields have no choice check. Other values are wrapped in Value, so they match only
  // entries holding the same alternative.
  if constexpr (!std::is_same_v<T, bool>) {
    const auto isOne = [&](const std::vector<Value>& values) {
      return std::ranges::find(values, Value(value)) != values.end();
    };
    // Example: colorType 2 is not in {0, 1} but is in alsoAccepted, so it passes; 3 fails with
    // "expected one of 0, 1, 2".
    if (!limits.choices.empty() && !isOne(limits.choices) && !isOne(limits.alsoAccepted)) {
      std::string offered;
      for (const auto* values : {&limits.choices, &limits.alsoAccepted}) {
        for (const auto& choice : *values) {
          offered += (offered.empty() ? "" : ", ") + valueText(choice);
        }
      }
      return fail(util::formatMessage("error: invalid value: %s %s; expected one of %s;", key,
                                      valueText(value), offered));
    }
  }
  return {};
}

json valueJson(const Value& value) {
  return std::visit([](const auto& v) { return json(v); }, value);
}

template <class R>
json kindJson(const Kind<R>& kind) {
  // One row object per field, in table order. Keys with nothing to say, such as absent bounds,
  // empty choices or an empty unit, are left out.
  json fields = json::array();
  for (const auto& field : kind.fields) {
    json row = {{"key", field.key},
                {"type", std::visit(
                             [](auto member) {
                               using T = std::remove_cvref_t<decltype(std::declval<R>().*member)>;
                               return typeName<T>();
                             },
                             field.member)},
                {"default", valueJson(field.byDefault)}};
    if (field.limits.min) row["min"] = *field.limits.min;
    if (field.limits.max) row["max"] = *field.limits.max;
    if (!field.limits.choices.empty()) {
      row["choices"] = json::array();
      for (const auto& choice : field.limits.choices) row["choices"].push_back(valueJson(choice));
    }
    if (!field.limits.alsoAccepted.empty()) {
      row["alsoAccepted"] = json::array();
      for (const auto& value : field.limits.alsoAccepted) {
        row["alsoAccepted"].push_back(valueJson(value));
      }
    }
    if (!field.unit.empty()) row["unit"] = field.unit;
    fields.push_back(std::move(row));
  }
  return {{"name", kind.name}, {"file", kind.file}, {"fields", std::move(fields)}};
}

template <class R>
R defaultsOf(const Kind<R>& kind) {
  // R's member initialisers set every field to zero first; each field with a row is then
  // overwritten with its default, so a field without a row stays zero.
  R out;
  for (const auto& field : kind.fields) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(out.*member)>;
          // Cannot throw, because the Field constructor stored byDefault as the member's own type
          // T.
          out.*member = std::get<T>(field.byDefault);
        },
        field.member);
  }
  return out;
}

template <class R>
const Kind<R>& kindOf(const R& setting) {
  // IsNarrow picks the kind, and with it the file name, the rows that are encoded and the limits
  // that are checked.
  if constexpr (std::is_same_v<R, SpectrogramSetting>) {
    return kinds<R>()[setting.IsNarrow ? 0 : 1];
  } else {
    return kinds<R>()[0];
  }
}

template <class R>
json recordJson(const R& setting) {
  json out = json::object();
  // Always uses the first kind's rows, which for the spectrogram list the same keys as the wide
  // kind. Unlike encodeSetting, the key order follows nlohmann::json's sorted objects, not the
  // table.
  for (const auto& field : kinds<R>()[0].fields) {
    std::visit([&](auto member) { out[std::string(field.key)] = setting.*member; }, field.member);
  }
  return out;
}

}  // namespace

template <SettingRecord R>
R defaultSetting() {
  // For SpectrogramSetting this gives the narrow kind's defaults, since that kind sits at index 0.
  return defaultsOf(kinds<R>()[0]);
}

SpectrogramSetting defaultSpectrogramSetting(bool isNarrow) {
  return defaultsOf(kinds<SpectrogramSetting>()[isNarrow ? 0 : 1]);
}

template <SettingRecord R>
std::string_view settingFileName(const R& setting) {
  return kindOf(setting).file;
}

template <SettingRecord R>
Result<std::string> encodeSetting(const R& setting) {
  // Built by hand, not through json::dump, so keys follow the table order and floats use
  // jsonNumber. Example: PowerSetting's defaults give
  // {"windowWidthMSec":25,"windowName":"HAMMING","shiftMSec":10,"maxDecibel":90}.
  std::string out = "{";
  for (const auto& field : kindOf(setting).fields) {
    // A size above 1 means some field follows the opening brace, so a comma is needed.
    if (out.size() > 1) out += ',';
    out += jsonString(std::string(field.key));
    out += ':';
    const auto appended = std::visit(
        [&](auto member) { return appendValue(out, field.key, setting.*member); }, field.member);
    // Returns the first failure, and the partly built text is discarded.
    if (!appended) return std::unexpected(appended.error());
  }
  out += '}';
  return out;
}

template <SettingRecord R>
Status decodeSetting(const json& object, R& into) {
  constexpr auto record = recordName<R>();
  // A non-object, such as an array or null, is refused before any field changes.
  if (!object.is_object()) {
    return fail(util::formatMessage("json: cannot unmarshal %s into %s", describe(object), record));
  }
  for (const auto& field : kinds<R>()[0].fields) {
    const auto found = object.find(field.key);
    // An absent key or null leaves the field as it was.
    if (found == object.end() || found->is_null()) continue;
    // Decoding writes straight into into, in table order. A failure at a later key therefore
    // leaves the earlier keys already overwritten.
    const auto decoded = std::visit(
        [&](auto member) { return decodeValue(*found, record, field.key, into.*member); },
        field.member);
    if (!decoded) return decoded;
  }
  return {};
}

template <SettingRecord R>
Status checkSetting(const R& setting) {
  // Returns the first failing row in table order. Each row is checked on its own and no row is
  // compared with another.
  for (const auto& field : kindOf(setting).fields) {
    const auto checked = std::visit(
        [&](auto member) { return checkLimits(field.key, setting.*member, field.limits); },
        field.member);
    if (!checked) return checked;
  }
  return {};
}

namespace {

template <class R>
void decodeOrThrow(const json& in, R& out) {
  const auto decoded = decodeSetting(in, out);
  // Turns a failed Status into nlohmann::json's type_error (id 302) with the same text, so callers
  // of json::get see an ordinary json exception.
  if (!decoded) throw json::type_error::create(302, decoded.error().text, &in);
}

}  // namespace

// Kinds are listed in this fixed order, with the spectrogram as two entries, narrow then wide.
json settingTable() {
  json out = json::array();
  auto add = [&](const auto& kindList) {
    for (const auto& kind : kindList) out.push_back(kindJson(kind));
  };
  add(kinds<GeneralSetting>());
  add(kinds<SpectrogramSetting>());
  add(kinds<PowerSetting>());
  add(kinds<FZeroSetting>());
  add(kinds<FormantSetting>());
  add(kinds<STSAnalysisSetting>());
  add(kinds<STSViewSetting>());
  add(kinds<segment::SegmentSetting>());
  return out;
}

// The templates are defined only in this file, so each record needs an explicit instantiation
// here. A new record also needs a kinds specialisation, a recordName branch and an entry in
// SettingRecord.
#define KELMIRO_SETTING_RECORD(R)                          \
  template R defaultSetting<R>();                          \
  template std::string_view settingFileName<R>(const R&);  \
  template Result<std::string> encodeSetting<R>(const R&); \
  template Status decodeSetting<R>(const json&, R&);       \
  template Status checkSetting<R>(const R&);
// Defined in the record's own namespace so that argument-dependent lookup, which nlohmann::json
// uses to find to_json and from_json, reaches them.
#define KELMIRO_SETTING_JSON(R)            \
  void to_json(json& out, const R& in) {   \
    out = recordJson(in);                  \
  }                                        \
  void from_json(const json& in, R& out) { \
    decodeOrThrow(in, out);                \
  }

KELMIRO_SETTING_RECORD(GeneralSetting)
KELMIRO_SETTING_RECORD(SpectrogramSetting)
KELMIRO_SETTING_RECORD(PowerSetting)
KELMIRO_SETTING_RECORD(FZeroSetting)
KELMIRO_SETTING_RECORD(FormantSetting)
KELMIRO_SETTING_RECORD(STSAnalysisSetting)
KELMIRO_SETTING_RECORD(STSViewSetting)
KELMIRO_SETTING_RECORD(segment::SegmentSetting)
KELMIRO_SETTING_JSON(GeneralSetting)
KELMIRO_SETTING_JSON(SpectrogramSetting)
KELMIRO_SETTING_JSON(PowerSetting)
KELMIRO_SETTING_JSON(FZeroSetting)
KELMIRO_SETTING_JSON(FormantSetting)
KELMIRO_SETTING_JSON(STSAnalysisSetting)
KELMIRO_SETTING_JSON(STSViewSetting)
namespace segment {
// SegmentSetting lives in namespace segment, so its conversions are defined there for
// argument-dependent lookup to find them.
KELMIRO_SETTING_JSON(SegmentSetting)
}  // namespace segment

#undef KELMIRO_SETTING_JSON
#undef KELMIRO_SETTING_RECORD

}  // namespace kelmiro::app
