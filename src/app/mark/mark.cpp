#include "app/mark/mark.h"

#include <cstdint>
#include <type_traits>

#include "util/json_number.h"

namespace kelmiro::app::mark {
namespace {

// Throws nlohmann's type error for a value that is not an object, as for a field of the wrong
// type; the binding turns it into a rejected call.
const nlohmann::json::object_t& asObject(const nlohmann::json& j) {
  return j.get_ref<const nlohmann::json::object_t&>();
}

// A whole number in the 64-bit range only: nlohmann would truncate 1.5 to 1.
void getInteger(const nlohmann::json& value, const char* key, int64_t& field) {
  auto number = util::numberOf<int64_t>(value, key);
  if (!number) throw nlohmann::json::type_error::create(302, number.error().text, &value);
  field = *number;
}

template <class T>
void readOptional(const nlohmann::json::object_t& object, const char* key, T& field) {
  const auto found = object.find(key);
  if (found == object.end()) return;
  if constexpr (std::is_same_v<T, int64_t>) {
    getInteger(found->second, key, field);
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
