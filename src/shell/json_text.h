#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kelmiro::shell {

// Compact JSON text for the page. Strings that are not valid UTF-8 (a path from an old file
// system) get replacement characters instead of throwing.
inline std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline std::string errorJson(const std::string& text) {
  return jsonText({{"error", text}});
}

}  // namespace kelmiro::shell
