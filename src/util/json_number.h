#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "util/result.h"
#include "util/text_format.h"

// Numbers taken from JSON exactly or not at all. nlohmann's get<T> converts as a cast does: it
// truncates 1.5 to 1 for an integer, wraps 2^63 - 1 to -1 in an int and reads true as 1.
namespace kelmiro::util {

// Whether the value is a number that T holds exactly: for an integer type a whole number in its
// range (2.0 counts, 2.5 does not), for a floating type any number.
template <class T>
bool holdsExactly(const nlohmann::json& value) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if (!value.is_number()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    return true;
  } else {
    using Limits = std::numeric_limits<T>;
    if (value.is_number_unsigned()) {
      return value.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
    }
    if (value.is_number_integer()) {
      const auto v = value.get<int64_t>();
      return v >= static_cast<int64_t>(Limits::min()) &&
             (v < 0 || static_cast<uint64_t>(v) <= static_cast<uint64_t>(Limits::max()));
    }
    // max + 1 is a power of two, which a double holds exactly.
    const auto v = value.get<double>();
    return std::trunc(v) == v && v >= static_cast<double>(Limits::min()) &&
           v < static_cast<double>(Limits::max()) + 1.0;
  }
}

// "error: invalid value: <name> <value>; expected an integer from <min> to <max>;" (or "a
// number" for a floating type).
template <class T>
Error notExactly(std::string_view name, const nlohmann::json& value) {
  std::string expected = "a number";
  if constexpr (std::is_integral_v<T>) {
    expected = util::formatMessage("an integer from %d to %d", std::numeric_limits<T>::min(),
                                   std::numeric_limits<T>::max());
  }
  return {util::formatMessage("error: invalid value: %s %s; expected %s;", name,
                              value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                              expected)};
}

// The value as a T when it holds one exactly; otherwise notExactly's error.
template <class T>
Result<T> numberOf(const nlohmann::json& value, std::string_view name) {
  if (!holdsExactly<T>(value)) return std::unexpected(notExactly<T>(name, value));
  return value.get<T>();
}

}  // namespace kelmiro::util
