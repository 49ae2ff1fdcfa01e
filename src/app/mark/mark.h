#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelmiro::app::mark {

// One labelled position or range on the time axis of an open file. The back end checks none of
// the values against the audio or the group list: they pass through as read or as received.
struct Mark {
  int64_t Frame = 0;   // from the start of the audio
  int64_t LenFrm = 0;  // 0 for a point mark
  std::string Label;
  int64_t Pan = 0;  // -1 left, 0 both channels, 1 right
  bool IsLocked = false;
  int64_t GroupID = 0;  // index into the file's group list

  bool operator==(const Mark&) const = default;
};

// One entry of a file's group list: the colour and visibility of its marks.
struct MarkGroup {
  bool IsVisible = false;
  std::string Label;
  int64_t ColorID = 0;  // index into the view's mark colour palette

  bool operator==(const MarkGroup&) const = default;
};

// The result of reading a mark file.
struct MarkFileData {
  std::vector<MarkGroup> MarkGroups;
  std::vector<Mark> Marks;

  bool operator==(const MarkFileData&) const = default;
};

// JSON keys are the view's; a key the view leaves out reads as the field's zero value.
void to_json(nlohmann::json& j, const Mark& mark);
void from_json(const nlohmann::json& j, Mark& mark);
void to_json(nlohmann::json& j, const MarkGroup& group);
void from_json(const nlohmann::json& j, MarkGroup& group);
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MarkFileData, MarkGroups, Marks)

}  // namespace kelmiro::app::mark
