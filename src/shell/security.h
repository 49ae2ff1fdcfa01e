#pragma once

#include <string>
#include <string_view>

namespace kelmiro::shell {

// A fresh random token of 256 bits in hex, for one launch.
std::string newToken();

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
