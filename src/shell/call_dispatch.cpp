#include "shell/call_dispatch.h"

#include <iostream>

#include <spdlog/spdlog.h>

#include "shell/binding.h"

namespace kelmiro::shell {
namespace {

// The error formatter: what a rejected call leaves behind besides the page's error.
CallReply rejected(const std::string& text) {
  spdlog::error("{}", text);
  std::cout << text + "\n" << std::flush;
  return {400, {{"error", text}}};
}

}  // namespace

CallReply dispatchCall(app::App& app, const std::string& name, const std::string& arguments) {
  const auto& table = operationTable();
  const auto operation = table.find(name);
  if (operation == table.end()) {
    return {404, {{"error", "error: unknown operation: " + name}}};
  }
  const nlohmann::json args = arguments.empty() ? nlohmann::json::array()
                                                : nlohmann::json::parse(arguments, nullptr, false);
  if (args.is_discarded()) return rejected("error: invalid JSON in the arguments of " + name);

  Result<nlohmann::json> result;
  try {
    result = operation->second(app, args);
  } catch (const nlohmann::json::exception& wrongType) {
    // An argument of the wrong type: the page's mistake, so a rejected call. The library's
    // "[json.exception.type_error.302] " goes; a record's own check already reads as an error.
    std::string_view reason = wrongType.what();
    if (const auto end = reason.find("] "); reason.starts_with('[') && end != reason.npos) {
      reason.remove_prefix(end + 2);
    }
    return rejected(reason.starts_with("error: ")
                        ? std::string(reason)
                        : "error: invalid argument: " + std::string(reason));
  }
  if (!result) return rejected(result.error().text);
  return {200, std::move(*result)};
}

}  // namespace kelmiro::shell
