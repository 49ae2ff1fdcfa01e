#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"

namespace kelmiro::shell {

struct CallReply {
  int status = 200;
  nlohmann::json body;
};

// Runs the bound operation `name` with the JSON array `arguments` (an empty text is no
// arguments): 200 and the result, 400 and {"error"} when rejected (the error formatter logs the
// text at error level and prints it on standard output), 404 for an unknown operation.
// Exceptions are not caught here: the server turns them into 500.
CallReply dispatchCall(app::App& app, const std::string& name, const std::string& arguments);

}  // namespace kelmiro::shell
