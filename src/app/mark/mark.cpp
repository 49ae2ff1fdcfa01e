#include "app/mark/mark.h"

#include <cstdint>
#include <type_traits>

namespace kelmiro::app::mark {
namespace {

// Throws nlohmann's type error for a value that is not an object, as for a field of the wrong
// type; the binding turns it into a rejected call.
const nlohmann::json::object_t& asObject(const nlohmann::json& j) {
  return j.get_ref<const nlohmann::json::object_t&>();
}

// A whole number only: nlohmann would truncate 1.5 to 1, and converting a float beyond the
// 64-bit range is undefined.
void getInteger(const nlohmann::json& value, int64_t& field) {
  const bool fits =
      value.is_number_integer() &&
      (!value.is_number_unsigned() || value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX));
  if (!fits) {
    throw nlohmann::json::type_error::create(
        302, "type must be an integer in the signed 64-bit range, but is " + value.dump(), &value);
  }
  field = value.get<int64_t>();
}

template <class T>
void readOptional(const nlohmann::json::object_t& object, const char* key, T& field) {
  const auto found = object.find(key);
  if (found == object.end()) return;
  if constexpr (std::is_same_v<T, int64_t>) {
    getInteger(found->second, field);
  } else {
    found->second.get_to(field);
  }
}

}  // namespace

void to_json(nlohmann::json& j, const Mark& mark) {
  j = {{"frame", mark.Frame}, {"lenFrm", mark.LenFrm},     {"label", mark.Label},
       {"pan", mark.Pan},     {"isLocked", mark.IsLocked}, {"groupID", mark.GroupID}};
}

void from_json(const nlohmann::json& j, Mark& mark) {
  const auto& object = asObject(j);
  mark = {};
  readOptional(object, "frame", mark.Frame);
  readOptional(object, "lenFrm", mark.LenFrm);
  readOptional(object, "label", mark.Label);
  readOptional(object, "pan", mark.Pan);
  readOptional(object, "isLocked", mark.IsLocked);
  readOptional(object, "groupID", mark.GroupID);
}

void to_json(nlohmann::json& j, const MarkGroup& group) {
  j = {{"isVisible", group.IsVisible}, {"label", group.Label}, {"colorID", group.ColorID}};
}

void from_json(const nlohmann::json& j, MarkGroup& group) {
  const auto& object = asObject(j);
  group = {};
  readOptional(object, "isVisible", group.IsVisible);
  readOptional(object, "label", group.Label);
  readOptional(object, "colorID", group.ColorID);
}

}  // namespace kelmiro::app::mark
