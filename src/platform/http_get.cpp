#include "platform/http_get.h"

#include <httplib.h>

#include <regex>

#include "util/text_format.h"

namespace kelmiro::platform {

Result<std::string> httpGet(const std::string& url) {
  static const std::regex form(R"(^(https?://[^/?#]+)([^#]*)$)");
  std::smatch parts;
  if (!std::regex_match(url, parts, form)) {
    return fail(util::formatMessage("error: invalid url: %s", url));
  }
  httplib::Client client(parts[1].str());
  // Bounded, so that an unreachable host cannot hold a server thread (and the program's exit)
  // for ever.
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  client.set_follow_location(true);
  const std::string path = parts[2].length() ? parts[2].str() : "/";
  auto answer = client.Get(path);
  if (!answer) {
    return fail(util::formatMessage("Get \"%s\": %s", url, httplib::to_string(answer.error())));
  }
  return answer->body;
}

}  // namespace kelmiro::platform
