/*
 * Provides the launch's secrets and request checks. Tokens and one-time codes are hex text of
 * random bytes from getrandom. LaunchCode keeps one code with an expiry under a mutex and clears
 * it on its first successful redeem. sameSecret compares texts without stopping at the first
 * difference. The remaining functions test Host and Origin against the loopback names with the
 * port, and pull a token from a Cookie or Authorization header.
 */
#include "shell/security.h"

#include <sys/random.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kelmiro::shell {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// `bytes` random bytes in hex.
std::string randomHex(size_t bytes) {
  std::vector<uint8_t> random(bytes);
  size_t filled = 0;
  while (filled < random.size()) {
    // getrandom may fill fewer bytes than asked, so the loop continues from where it stopped. Any
    // negative return, EINTR included, throws.
    const ssize_t n = getrandom(random.data() + filled, random.size() - filled, 0);
    if (n < 0) throw std::runtime_error("no random source for the access token");
    filled += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : random) {
    // The high nibble comes first, so byte 165 becomes "a5", and n bytes always give 2n
    // characters.
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace

std::string newToken() {
  return randomHex(32);
}

std::string LaunchCode::issue() {
  // The random text is made outside the lock, and it replaces any earlier code, which can then no
  // longer be redeemed.
  std::string code = randomHex(16);
  std::lock_guard lock(mutex_);
  code_ = code;
  expires_ = std::chrono::steady_clock::now() + lifetime_;
  return code;
}

bool LaunchCode::redeem(std::string_view code) {
  std::lock_guard lock(mutex_);
  if (code_.empty() || std::chrono::steady_clock::now() >= expires_) return false;
  if (!sameSecret(code, code_)) return false;
  // Clearing the stored code spends it, so a second redeem of the same code fails.
  code_.clear();
  return true;
}

bool sameSecret(std::string_view a, std::string_view b) {
  // Only the content is compared in constant time: a difference in length returns at once.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

bool hostAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  // Only an exact match passes: for port 8080, "localhost:8080" is accepted, while
  // "LOCALHOST:8080", "[::1]:8080" and a Host header without the port are refused.
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool originAllowed(std::string_view origin, int port) {
  if (origin.empty()) return true;
  const std::string suffix = ":" + std::to_string(port);
  return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
}

// For example, "a=1; kelmiro_token = x ;b" gives "x": names and values are trimmed of spaces and
// tabs, the first matching name wins, and quotes are kept as they are.
std::string cookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    const std::string_view pair = trim(header.substr(0, end));
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && trim(pair.substr(0, equals)) == name) {
      return std::string(trim(pair.substr(equals + 1)));
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

std::string bearerToken(std::string_view header) {
  constexpr std::string_view kScheme = "Bearer ";
  header = trim(header);
  // The scheme is case-sensitive. "Bearer " alone is trimmed to "Bearer", which is too short, and
  // so gives an empty token.
  if (header.size() <= kScheme.size() || header.substr(0, kScheme.size()) != kScheme) return {};
  return std::string(trim(header.substr(kScheme.size())));
}

}  // namespace kelmiro::shell
