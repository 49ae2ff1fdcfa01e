/*
 * Runs the loopback HTTP server that joins the page to the back end. A pre-routing handler checks
 * every request in a fixed order: Host, Origin for writes, launch-code exchange, embedded page
 * files, token, body cap. Only what passes all of them reaches the routes. Module routes are
 * registered through route, which adapts HttpRequest and HttpResponse, while the shell routes use
 * httplib directly. Shutting down sets closing_, runs the app's shutdown hook once, releases the
 * event streams and the waiting dialogs, and then stops httplib. That order lets stop return,
 * because stop waits for those requests.
 */
#include "shell/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <limits>
#include <thread>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "app/close_gating.h"
#include "app/repo/save_dir.h"
#include "shell/app_routes.h"
#include "shell/call_dispatch.h"
#include "shell/dropped_file.h"
#include "shell/file_listing.h"
#include "shell/json_text.h"
#include "shell/security.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::shell {
namespace {

// Event streams and calls waiting on dialogs hold one each; the dialogs at most
// app::kMostDialogWaits, so the shell's own routes always find one.
constexpr size_t kThreads = 64;
// 32 MiB, checked by withinPayloadCap before routing.
constexpr size_t kMaxPayload = 32ull * 1024 * 1024;
constexpr const char* kDropPath = "/shell/drop";
// A stream with nothing to send writes a comment this often. When such a write fails the stream
// ends, and the page is unsubscribed.
constexpr auto kHeartbeat = std::chrono::seconds(5);
// Stopping waits for every idle keep-alive connection to time out: keep the program's exit short.
constexpr time_t kKeepAliveSeconds = 1;
constexpr const char* kCookie = "kelmiro_token";

// Header names are lowercased so modules can look them up in one spelling. If the same header
// appears twice, emplace keeps only the first.
std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

HttpRequest toHttpRequest(const httplib::Request& request) {
  HttpRequest out{.method = request.method, .path = request.path, .body = request.body};
  // Index 0 is the whole match, so only the capture groups are copied.
  for (size_t i = 1; i < request.matches.size(); ++i) out.matches.push_back(request.matches[i]);
  for (const auto& [name, value] : request.headers) out.headers.emplace(lowerCase(name), value);
  return out;
}

void writeJson(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_content(jsonText(body), "application/json");
}

void writeError(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(errorJson(text), "application/json");
}

// Whether a body, read after routing, stays within the cap: its announced length says so; a
// body of unknown length (chunked) could be of any size.
bool withinPayloadCap(const httplib::Request& request) {
  // Any Transfer-Encoding is refused, because such a body's size is not known before it is read.
  if (request.has_header("Transfer-Encoding")) return false;
  if (!request.has_header("Content-Length")) return true;
  const std::string length = request.get_header_value("Content-Length");
  char* end = nullptr;
  // Worked cases: "123" passes, "" fails because end stays at the start, "12abc" fails on the
  // trailing text, and "-1" or a number too large for strtoull becomes huge and fails the cap.
  const unsigned long long bytes = std::strtoull(length.c_str(), &end, 10);
  return end != length.c_str() && *end == '\0' && bytes <= kMaxPayload;
}

// The text of the exception being handled; never throws itself.
std::string currentExceptionText(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

// shell_ gets a callback into this server, which lets the page's quit and window close requests
// take the same path.
Server::Server(ServerOptions options)
    : options_(std::move(options)),
      http_(std::make_unique<httplib::Server>()),
      shell_(hub_, [this] { requestClose(); }),
      launchCode_(options_.launchCodeLifetime) {
  // Each connection held by a stream or a waiting dialog occupies one pool thread, so the pool
  // size bounds how many can wait at once.
  http_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  http_->set_tcp_nodelay(true);
  http_->set_keep_alive_timeout(kKeepAliveSeconds);
  // The cap is checked before routing (below), where the drop route can be let through.
  http_->set_payload_max_length(std::numeric_limits<size_t>::max());

  // The keys are views of the embedded paths, so lookups copy no text. For this reason
  // options_.page must outlive the server.
  std::unordered_map<std::string_view, const EmbeddedFile*> files;
  if (options_.page) {
    for (const auto& file : *options_.page) files.emplace(file.path, &file);
  }

  http_->set_pre_routing_handler([this, files = std::move(files)](const httplib::Request& request,
                                                                  httplib::Response& response) {
    using Outcome = httplib::Server::HandlerResponse;
    // port_ is set by bind, and the check compares the Host header against that bound port.
    if (!hostAllowed(request.get_header_value("Host"), port_)) {
      writeError(response, 403, "error: forbidden host");
      return Outcome::Handled;
    }
    const bool reading = request.method == "GET" || request.method == "HEAD";
    if (!reading && !originAllowed(request.get_header_value("Origin"), port_)) {
      writeError(response, 403, "error: forbidden origin");
      return Outcome::Handled;
    }
    if (reading && request.path == "/" && request.has_param("code")) {
      // The window's first request carries the launch code; the cookie carries the token
      // afterwards.
      if (!launchCode_.redeem(request.get_param_value("code"))) {
        writeError(response, 401, "error: unauthorized");
        return Outcome::Handled;
      }
      // The cookie carries the token, while the redirect to "/" takes the code out of the address
      // bar. The next request for "/" is then served index.html from the embedded files without a
      // token.
      response.set_header("Set-Cookie", std::string(kCookie) + "=" + options_.token +
                                            "; HttpOnly; SameSite=Strict; Path=/");
      response.set_header("Cache-Control", "no-store");
      response.set_redirect("/");
      return Outcome::Handled;
    }
    if (reading) {
      // "/" serves "/index.html". A GET path not among the files falls through to the token check
      // and then to the routes.
      const auto file = files.find(request.path == "/" ? "/index.html" : request.path);
      if (file != files.end()) {
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("Cache-Control", "no-cache");
        response.set_content(file->second->bytes.data(), file->second->bytes.size(),
                             std::string(file->second->mimeType));
        return Outcome::Handled;
      }
    }
    // An Authorization header takes precedence over the cookie, even when its token is malformed,
    // and in that case the request gets 401.
    const std::string offered = request.has_header("Authorization")
                                    ? bearerToken(request.get_header_value("Authorization"))
                                    : cookieValue(request.get_header_value("Cookie"), kCookie);
    if (offered.empty() || !sameSecret(offered, options_.token)) {
      writeError(response, 401, "error: unauthorized");
      return Outcome::Handled;
    }
    // The drop route is exempt because it reads its own body in pieces and checks the length
    // itself.
    if (request.path != kDropPath && !withinPayloadCap(request)) {
      // The unread body would otherwise stay on a kept-alive connection.
      response.set_header("Connection", "close");
      writeError(response, 413, "error: the request body is too large");
      return Outcome::Handled;
    }
    return Outcome::Unhandled;
  });

  // This handler catches exceptions from the handlers registered directly on httplib. Routes added
  // through route catch their own.
  http_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr exception) {
        const std::string text = currentExceptionText(exception);
        spdlog::error("{}", text);
        writeError(response, 500, text);
      });
  http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // The routes' own error bodies stay; httplib's bare statuses (404, 400) get one.
    if (response.body.empty()) {
      writeError(response, response.status,
                 response.status == 404 ? "error: not found"
                                        : "error: status " + std::to_string(response.status));
    }
  });

  registerShellRoutes();
}

Server::~Server() {
  // closing_ is set first so that the watcher loop and requestClose stop acting before the server
  // is stopped.
  closing_ = true;
  stopServing();
}

void Server::route(const std::string& method, const std::string& pattern, RouteHandler handler) {
  auto adapter = [handler = std::move(handler)](const httplib::Request& request,
                                                httplib::Response& response) {
    HttpResponse out;
    try {
      handler(toHttpRequest(request), out);
    } catch (...) {
      // Whatever escapes a module (std::bad_alloc included) fails this request only.
      const std::string text = currentExceptionText(std::current_exception());
      spdlog::error("{}", text);
      writeError(response, 500, text);
      return;
    }
    response.status = out.status;
    for (const auto& [name, value] : out.headers) response.set_header(name, value);
    // A reply with neither a body nor a type sets no content, so an error status on it then gets
    // the error handler's text.
    if (!out.body.empty() || !out.contentType.empty()) {
      response.set_content(std::move(out.body), out.contentType.empty()
                                                    ? std::string("application/octet-stream")
                                                    : out.contentType);
    }
  };
  if (method == "GET") {
    http_->Get(pattern, std::move(adapter));
  } else {
    http_->Post(pattern, std::move(adapter));
  }
}

void Server::get(const std::string& pattern, RouteHandler handler) {
  route("GET", pattern, std::move(handler));
}

void Server::post(const std::string& pattern, RouteHandler handler) {
  route("POST", pattern, std::move(handler));
}

void Server::registerShellRoutes() {
  http_->Get("/events", [this](const httplib::Request&, httplib::Response& response) {
    // Subscribing happens before any byte is sent, so the connect comment and the sticky events
    // come first.
    auto subscription = hub_.subscribe();
    response.set_header("Cache-Control", "no-store");
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, subscription](size_t, httplib::DataSink& sink) {
          // The call blocks this pool thread for up to the heartbeat interval per chunk.
          const auto message = hub_.next(*subscription, kHeartbeat);
          if (!message) {
            // nullopt means the hub is closed: the stream ends cleanly.
            sink.done();
            return true;
          }
          // A comment line on an idle stream tells whether the page is still there.
          const std::string text = message->empty() ? std::string(": heartbeat\n\n") : *message;
          // A failed write returns false, which ends the stream, and the release callback then
          // unsubscribes.
          return sink.write(text.data(), text.size());
        },
        [this, subscription](bool) { hub_.unsubscribe(subscription); });
  });

  http_->Post("/shell/answer", [this](const httplib::Request& request,
                                      httplib::Response& response) {
    // Parsing is done without exceptions: invalid JSON becomes a discarded value, fails the
    // is_object test and gets 400.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("id") || !body["id"].is_string() ||
        !body.contains("answer") || !body["answer"].is_string()) {
      writeError(response, 400, "error: invalid value: an answer needs the strings id and answer");
      return;
    }
    if (!shell_.answer(body["id"], body["answer"])) {
      writeError(response, 404, "error: no dialog waits for this answer");
      return;
    }
    writeJson(response, 200, nullptr);
  });

  http_->Get("/shell/fs", [](const httplib::Request& request, httplib::Response& response) {
    const auto listing = listFolder(request.get_param_value("path"));
    if (!listing) {
      // Every listing failure is answered with 400 and the listing's own text.
      writeError(response, 400, listing.error().text);
      return;
    }
    writeJson(response, 200, *listing);
  });

  // (.+) also captures slashes, so a menu id may contain "/".
  http_->Post("/shell/menu/(.+)",
              [this](const httplib::Request& request, httplib::Response& response) {
                if (!shell_.runMenuItem(request.matches[1])) {
                  writeError(response, 404, "error: no such menu item");
                  return;
                }
                writeJson(response, 200, nullptr);
              });

  // A file dropped onto the window: its bytes, its name in "name". Stored under the save
  // directory's "dropped" folder; the answer is {"path": ...}.
  http_->Post(kDropPath, [](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) {
    const std::string name = request.get_param_value("name");
    // Without a Content-Length, or with chunked encoding, the drop fails with 411 before anything
    // is stored.
    DropResult<DroppedFile> file =
        request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")
            ? DroppedFile::begin(app::repo::GetSaveDir({"dropped"}), name,
                                 request.get_header_value<uint64_t>("Content-Length"))
            : std::unexpected(DropFailure{411, "error: a dropped file needs its length"});
    // The first failure is kept in written, and later chunks are drained without being written.
    DropResult<void> written = file ? DropResult<void>{} : std::unexpected(file.error());
    // The whole body is read even after a failure, so the page receives the answer.
    reader([&](const char* data, size_t length) {
      if (written) written = file->write({data, length});
      return true;
    });
    const DropResult<std::string> stored =
        written ? file->finish() : std::unexpected(written.error());
    if (!stored) {
      spdlog::error("{}", stored.error().text);
      writeError(response, stored.error().status, stored.error().text);
      return;
    }
    spdlog::info("stored a dropped file: {}", *stored);
    // A name sent as bytes that are not UTF-8 comes back in the text form the page's paths take.
    writeJson(response, 200, {{"path", util::pathText(*stored)}});
  });

  http_->Post("/shell/close", [this](const httplib::Request&, httplib::Response& response) {
    requestClose();
    writeJson(response, 200, nullptr);
  });
}

void Server::serveApp(app::App& app) {
  app_ = &app;
  serveAppRoutes(*this, app);
  http_->Post("/call/([A-Za-z0-9_]+)",
              [&app](const httplib::Request& request, httplib::Response& response) {
                // The captured name contains only letters, digits and underscores, and
                // dispatchCall supplies both the status and the body.
                const CallReply reply = dispatchCall(app, request.matches[1], request.body);
                writeJson(response, reply.status, reply.body);
              });
}

Result<int> Server::bind(int port) {
  socket_t listening = INVALID_SOCKET;
  // The hook records the listening socket as a side effect and is restored to the default right
  // after binding.
  http_->set_socket_options([&listening](socket_t socket) {
    httplib::default_socket_options(socket);
    listening = socket;
  });
  // Port 0 asks for any free port, and bind_to_any_port returns it, or -1 on failure.
  const int bound = port == 0 ? http_->bind_to_any_port("127.0.0.1")
                              : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
  http_->set_socket_options(httplib::default_socket_options);
  if (bound <= 0) return fail(util::formatMessage("error: cannot listen on 127.0.0.1:%d", port));
  // The library listens with a queue of 5 connections: a burst beyond it (the page's tiles, calls
  // made at once) would be reset before a thread could take it. Listening again lengthens it.
  if (listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
  // port_ changes only on success, since the Host and Origin checks compare against it.
  port_ = bound;
  return bound;
}

std::string Server::issueLaunchPath() {
  // Each call issues a new code, so an earlier launch path stops working.
  return "/?code=" + launchCode_.issue();
}

Status Server::run() {
  // The app receives the shell before the server accepts any request.
  if (app_) app_->Startup(&shell_);
  std::jthread watcher;
  // The jthread joins when run returns. By then closing_ is true, so its loop ends within one 200
  // ms sleep.
  if (options_.exitWhenPageLeaves) watcher = std::jthread([this] { watchForLeavingPages(); });
  const bool served = http_->listen_after_bind();
  closing_ = true;
  shutdownHook();
  // A failed listen is an error only when bind never succeeded.
  if (!served && port_ == 0) return fail("error: the server was not bound");
  return {};
}

void Server::watchForLeavingPages() {
  while (!closing_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto left = hub_.lastPageLeft();
    // The grace is measured from the moment the last page left, and a page reconnecting clears
    // that moment.
    if (left && EventHub::Clock::now() - *left >= options_.pageGrace) {
      spdlog::info("no page has been connected for a while: quitting");
      close();
    }
  }
}

void Server::requestClose() {
  if (closing_) return;
  // QuitApp returning true keeps the window open, for example when the before-close hook declines.
  const bool keepOpen = app_ && app::QuitApp(*app_);
  if (!keepOpen) close();
}

void Server::close() {
  // exchange makes only the first caller continue, whether it comes from the watcher, requestClose
  // or the page.
  if (closing_.exchange(true)) return;  // the first caller does the work
  // Before the server stops: it waits for every request, and the hook releases the waiting ones.
  shutdownHook();
  stopServing();
}

void Server::shutdownHook() {
  // call_once lets both close and run invoke the hook without running it twice.
  std::call_once(shutdownOnce_, [this] {
    if (!app_) return;
    app_->Shutdown();
    app::endCloseGating(*app_);
  });
}

void Server::stopServing() {
  // Streams and waiting dialogs are released before stop, because stop waits for every request in
  // progress, and those requests wait on the hub and the shell.
  hub_.close();
  shell_.close();
  http_->stop();
}

}  // namespace kelmiro::shell
