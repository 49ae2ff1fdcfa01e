#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace kelmiro::shell {

// A fresh random token of 256 bits in hex, for one launch.
std::string newToken();

// The one-time code of the URL the window is opened with. That URL is on the browser's command
// line, which every local user can read, so it carries this code instead of the token: the
// window's first request exchanges it for the token's cookie, which spends it, and a code never
// used expires after `lifetime`. Every member may be called from any thread.
class LaunchCode {
 public:
  explicit LaunchCode(std::chrono::milliseconds lifetime) : lifetime_(lifetime) {}
  // A fresh code (128 bits in hex) in place of any earlier one; its lifetime starts now.
  std::string issue();
  // True for the code issued, once, within its lifetime.
  bool redeem(std::string_view code);

 private:
  std::chrono::milliseconds lifetime_;
  std::mutex mutex_;  // guards the two below
  std::string code_;  // empty once spent
  std::chrono::steady_clock::time_point expires_;
};

// Equal texts, compared in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

// The Host header names this server: 127.0.0.1:PORT or localhost:PORT (DNS rebinding defence).
bool hostAllowed(std::string_view host, int port);

// An Origin header is absent or is this server's own origin.
bool originAllowed(std::string_view origin, int port);

// The value of the cookie `name` in a Cookie header; empty when absent.
std::string cookieValue(std::string_view header, std::string_view name);

// The token in an "Authorization: Bearer T" header; empty when absent.
std::string bearerToken(std::string_view header);

}  // namespace kelmiro::shell
