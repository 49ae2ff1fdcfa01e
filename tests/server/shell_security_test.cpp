// The loopback server's gate: token, Host, Origin, and the page's static files.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

// Checks the gate in front of the local server's routes. Each route tried needs the session token,
// sent as a bearer header or a cookie. The embedded page is the exception, and a one-time launch
// code can open it to plant that cookie. A Host or Origin naming anything but this loopback port
// gets 403. No path reaches outside the embedded file table. Requests are written as raw HTTP to
// the fixture's port, so each test controls every header exactly.
const std::vector<shell::EmbeddedFile> kPage = {
    {"/index.html", "text/html; charset=utf-8", "<!doctype html><p>page</p>"},
    {"/assets/app.js", "text/javascript", "console.log('app');"},
};

// Each test builds its own fixture, and so its own server, which serves kPage as the page.
class ShellSecurity : public ::testing::Test {
 protected:
  ServerFixture server{{.page = &kPage}};

  // Each call uses one fresh connection. Content-Length is always sent, as 0 for an empty body,
  // and Connection: close ends the exchange so the whole reply can be read. Callers add the Host
  // line themselves so tests can send a wrong one.
  RawReply request(const std::string& method, const std::string& target,
                   const std::string& headers = "", const std::string& body = "") {
    return rawHttp(server.port(), method + " " + target + " HTTP/1.1\r\n" + headers +
                                      "Content-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body);
  }
  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"; }
  std::string bearer() const { return "Authorization: Bearer " + server.token() + "\r\n"; }
};

// The unknown route is in the list: the token is checked before routing, so even it answers 401.
// Each route is tried with no credential, with a wrong bearer and with a wrong cookie.
TEST_F(ShellSecurity, EveryRouteButThePageNeedsTheToken) {
  const std::vector<std::pair<std::string, std::string>> routes = {
      {"POST", "/call/GetAppInfo"}, {"GET", "/events"},        {"GET", "/shell/fs?path=/"},
      {"POST", "/shell/answer"},    {"POST", "/shell/menu/x"}, {"POST", "/shell/close"},
      {"GET", "/stream/nspc"},      {"POST", "/waveform"},     {"GET", "/blob/clear"},
      {"GET", "/no/such/route"},
  };
  for (const auto& [method, target] : routes) {
    SCOPED_TRACE(method + " " + target);
    EXPECT_EQ(request(method, target, host()).status, 401);
    EXPECT_EQ(request(method, target, host() + "Authorization: Bearer wrong\r\n").status, 401);
    EXPECT_EQ(request(method, target, host() + "Cookie: kelmiro_token=wrong\r\n").status, 401);
  }
  EXPECT_EQ(request("POST", "/call/GetAppInfo", host() + bearer(), "[]").status, 200);
  // The token cookie is still found when another cookie comes first in the header.
  EXPECT_EQ(request("POST", "/call/GetAppInfo",
                    host() + "Cookie: a=b; kelmiro_token=" + server.token() + "\r\n", "[]")
                .status,
            200);
  // The window is still open: the close request was refused above.
  EXPECT_FALSE(server.waitUntilClosed(std::chrono::milliseconds(0)));
}

TEST_F(ShellSecurity, ThePageIsServedWithoutTokenAndTheLaunchCodeSetsTheCookieOnce) {
  for (const std::string target : {"/", "/index.html"}) {
    const auto page = request("GET", target, host());
    EXPECT_EQ(page.status, 200) << target;
    EXPECT_EQ(page.body, "<!doctype html><p>page</p>");
  }
  EXPECT_EQ(request("GET", "/assets/app.js", host()).body, "console.log('app');");

  // The launch path carries a code, never the token, so the token itself stays out of any URL.
  const std::string launch = server.server().issueLaunchPath();
  ASSERT_TRUE(launch.starts_with("/?code="));
  EXPECT_EQ(launch.find(server.token()), std::string::npos);
  EXPECT_EQ(request("GET", "/?code=wrong", host()).status, 401);
  const auto opened = request("GET", launch, host());
  // A good code answers with a redirect to the bare page, setting the token cookie HttpOnly and
  // SameSite=Strict with Path=/.
  EXPECT_EQ(opened.status, 302);
  EXPECT_NE(opened.head.find("Location: /\r\n"), std::string::npos);
  EXPECT_NE(opened.head.find("Set-Cookie: kelmiro_token=" + server.token() +
                             "; HttpOnly; SameSite=Strict; Path=/"),
            std::string::npos);
  // Spent by its first use: a second one, say a local user who read the browser's command line,
  // gets nothing.
  for (const std::string& target : {launch, std::string("/?code="), std::string("/?code=wrong")}) {
    SCOPED_TRACE(target);
    const auto again = request("GET", target, host());
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.head.find("Set-Cookie"), std::string::npos);
  }
  // A new code replaces the last one; the token itself in a URL opens nothing.
  const std::string first = server.server().issueLaunchPath();
  const std::string second = server.server().issueLaunchPath();
  // Of two codes issued one after the other, only the later one works.
  EXPECT_EQ(request("GET", first, host()).status, 401);
  EXPECT_EQ(request("GET", second, host()).status, 302);
  // A query named token is no launch code and sets no cookie.
  EXPECT_EQ(request("GET", "/?token=" + server.token(), host()).head.find("Set-Cookie"),
            std::string::npos);
}

// A 100 ms lifetime and a 300 ms wait leave a wide margin, so a slow machine still sees the code
// expired.
TEST(ShellLaunchCode, ExpiresUnused) {
  ServerFixture server{{.launchCodeLifetime = std::chrono::milliseconds(100)}};
  const std::string launch = server.server().issueLaunchPath();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.get(launch).status, 401);
}

// The Host check comes before the token: even a correct bearer gets 403 for a foreign name, a
// wrong port, localhost without the port, or another loopback address. Both loopback names with
// the server's port pass.
TEST_F(ShellSecurity, ForeignHostsAndOriginsAreForbidden) {
  const std::string port = std::to_string(server.port());
  for (const std::string& badHost :
       std::vector<std::string>{"evil.example", "evil.example:" + port, "127.0.0.1:1", "localhost",
                                "127.0.0.2:" + port}) {
    SCOPED_TRACE(badHost);
    EXPECT_EQ(request("GET", "/", "Host: " + badHost + "\r\n").status, 403);
    EXPECT_EQ(
        request("POST", "/call/GetAppInfo", "Host: " + badHost + "\r\n" + bearer(), "[]").status,
        403);
  }
  EXPECT_EQ(request("POST", "/call/GetAppInfo", "Host: localhost:" + port + "\r\n" + bearer(), "[]")
                .status,
            200);

  // A present Origin must name this server, and the literal null origin is refused. Requests
  // without Origin, as in the other tests, pass.
  for (const std::string origin : {"http://evil.example", "http://127.0.0.1:1", "null"}) {
    SCOPED_TRACE(origin);
    EXPECT_EQ(
        request("POST", "/call/GetAppInfo", host() + bearer() + "Origin: " + origin + "\r\n", "[]")
            .status,
        403);
  }
  for (const std::string& origin : {"http://127.0.0.1:" + port, "http://localhost:" + port}) {
    EXPECT_EQ(
        request("POST", "/call/GetAppInfo", host() + bearer() + "Origin: " + origin + "\r\n", "[]")
            .status,
        200);
  }
}

// Dot segments, percent-encoded dots or slashes, a double slash or an encoded NUL must never give
// 200 or passwd-like content, with the token or without.
TEST_F(ShellSecurity, NoPathLeavesTheEmbeddedTable) {
  for (const std::string target :
       {"/../../../../etc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
        "/assets/..%2f..%2fetc%2fpasswd", "/assets/../index.html/../../etc/passwd", "//etc/passwd",
        "/index.html%00.js"}) {
    SCOPED_TRACE(target);
    for (const std::string& auth : {std::string(), bearer()}) {
      const auto reply = request("GET", target, host() + auth);
      EXPECT_NE(reply.status, 200);
      EXPECT_EQ(reply.body.find("root:"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kelmiro::testing
