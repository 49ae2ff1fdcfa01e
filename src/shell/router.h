#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/json_text.h"

namespace kelmiro::shell {

struct HttpRequest {
  std::string method;
  std::string path;
  // The path pattern's capture groups, in order.
  std::vector<std::string> matches;
  std::map<std::string, std::string> headers;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::map<std::string, std::string> headers;
  std::string body;

  // An error reply in the page's form, {"error": text}.
  void setError(int code, const std::string& text) {
    status = code;
    contentType = "application/json";
    body = errorJson(text);
  }
};

using RouteHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// Where the back end's modules register their HTTP routes. Patterns are regular expressions
// matched against the whole path; routes are tried in registration order, the first match wins.
// Handlers run on the server's threads, many at once.
class Router {
 public:
  virtual ~Router() = default;
  virtual void get(const std::string& pattern, RouteHandler handler) = 0;
  virtual void post(const std::string& pattern, RouteHandler handler) = 0;
};

}  // namespace kelmiro::shell
