/*
 * Builds the in-process test server. The constructor points XDG_CONFIG_HOME at the fixture's
 * temporary folder and sends the log there, creates the server and the application, binds the
 * application and any test routes, binds a free port and runs the server on its own thread, then
 * polls until a request is answered. Requests go through get, post and call, each making a fresh
 * client with the bearer token and turning the httplib result into a Reply. The destructor closes
 * the server before joining the thread and dropping the app and server.
 */
#include "support/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "app/log.h"
#include "app_config.h"
#include "util/rotating_file_sink.h"

namespace kelmiro::testing {
namespace {

// A failed request leaves status 0 and every other field empty; a body that is not JSON leaves
// json as a discarded value, since parse is called without exceptions.
ServerFixture::Reply toReply(const httplib::Result& result) {
  ServerFixture::Reply reply;
  if (!result) return reply;
  reply.status = result->status;
  reply.body = result->body;
  reply.json = nlohmann::json::parse(reply.body, nullptr, false);
  reply.headers = result->headers;
  return reply;
}

}  // namespace

ServerFixture::ServerFixture(Options options) : token_("test-token-0123456789abcdef") {
  // Writing to a peer that closed its connection would otherwise end the whole test process with
  // SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // dir_ is the first member, so the folder already exists; this must come before LogFilePath is
  // read so the log lands inside it.
  setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
  const std::string logPath = app::LogFilePath();
  app::setLogger("info", std::make_shared<util::RotatingFileSink>(logPath));

  server_ = std::make_unique<shell::Server>(shell::ServerOptions{
      .token = token_, .page = options.page, .launchCodeLifetime = options.launchCodeLifetime});
  app_ = std::make_unique<app::App>(kAppConfigJson, std::vector<std::string>{});
  app_->logFilePath = logPath;
  server_->serveApp(*app_);
  if (options.routes) options.routes(*server_);
  // Port 0 lets the system pick a free port; bind gives the chosen one, or an error that is thrown
  // so the test fails in setup.
  const auto port = server_->bind(0);
  if (!port) throw std::runtime_error(port.error().text);
  port_ = *port;
  // run blocks until the server stops, so closed_ turns true only then; waitUntilClosed polls it.
  runner_ = std::thread([this] {
    (void)server_->run();
    closed_ = true;
  });
  // Serving has begun once a request is answered.
  for (int i = 0; i < 500 && get("/shell/fs?path=/").status == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ServerFixture::~ServerFixture() {
  // close has to come first so run returns and the thread can be joined; the app is then dropped
  // before the server it was bound to.
  server_->close();
  runner_.join();
  app_.reset();
  server_.reset();
  // The log file goes with the temporary folder.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("discard"));
}

// A new client per call, so get, post and call each open their own connection; the 120 s read
// timeout covers slow operations.
std::unique_ptr<httplib::Client> ServerFixture::client() const {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
  client->set_default_headers({{"Authorization", "Bearer " + token_}});
  client->set_read_timeout(120);
  client->set_keep_alive(true);
  return client;
}

ServerFixture::Reply ServerFixture::call(const std::string& op, const nlohmann::json& args) {
  return post("/call/" + op, args.dump());
}

// AddAnalysis takes the path as a one-element array.
std::string ServerFixture::open(const std::string& path) {
  EXPECT_EQ(call("AddAnalysis", nlohmann::json::array({path})).status, 200) << path;
  return path;
}

ServerFixture::Reply ServerFixture::get(const std::string& path) {
  return toReply(client()->Get(path));
}

ServerFixture::Reply ServerFixture::post(const std::string& path, const std::string& body,
                                         const std::string& contentType) {
  return toReply(client()->Post(path, body, contentType));
}

// Returns an empty string when readFileBytes throws, as it does for a file it cannot open.
std::string ServerFixture::logText() const {
  try {
    return readFileBytes(app::LogFilePath());
  } catch (const std::exception&) {
    return {};
  }
}

// closed_ is atomic because the runner thread sets it; checking every 10 ms means the return may
// come up to about 10 ms after the close.
bool ServerFixture::waitUntilClosed(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!closed_ && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return closed_;
}

// A bare socket sends the bytes exactly as given; the 10 s receive timeout keeps recv from
// blocking forever on a connection the server leaves open.
RawReply rawHttp(int port, const std::string& request) {
  RawReply reply;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return reply;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    std::string answer;
    char buffer[4096];
    ssize_t n;
    // Reads until the peer closes, an error, or the receive timeout, so the answer is whatever
    // arrived by then.
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
      answer.append(buffer, static_cast<size_t>(n));
    // Without a blank line the whole answer becomes head and body stays empty. For "HTTP/1.1 404
    // Not Found", atoi at offset 9 gives 404; any other status line leaves status 0.
    const size_t split = answer.find("\r\n\r\n");
    reply.head = answer.substr(0, split);
    if (split != std::string::npos) reply.body = answer.substr(split + 4);
    if (answer.starts_with("HTTP/1.1 ")) reply.status = std::atoi(answer.c_str() + 9);
  }
  close(fd);
  return reply;
}

}  // namespace kelmiro::testing
