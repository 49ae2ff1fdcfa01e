#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/embedded_page.h"
#include "shell/event_hub.h"
#include "shell/page_shell.h"
#include "shell/router.h"
#include "shell/security.h"
#include "util/result.h"

namespace httplib {
class Server;
}

namespace kelmiro::app {
class App;
}

namespace kelmiro::shell {

struct ServerOptions {
  // The secret every request but the page's own files must carry.
  std::string token;
  // The page's files, served without the token.
  const std::vector<EmbeddedFile>* page = nullptr;
  // End the program when no page has been connected for `pageGrace` after the last one left
  // (a window the user closed); off when the program opened no window.
  bool exitWhenPageLeaves = false;
  std::chrono::milliseconds pageGrace{10000};
  // How long the window's launch code stays valid when never used (issueLaunchCode()).
  std::chrono::milliseconds launchCodeLifetime{60000};
};

// The desktop shell as a loopback HTTP server: the page's files, the bound operations
// (POST /call/<Operation>), the event stream, the dialogs' answers, the folder listing for
// file dialogs, the menu's actions, and the routes of the back end's modules.
// Routes and the application are set before run(); the rest may be called from any thread.
class Server final : public Router {
 public:
  explicit Server(ServerOptions options);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void get(const std::string& pattern, RouteHandler handler) override;
  void post(const std::string& pattern, RouteHandler handler) override;

  EventHub& events() { return hub_; }

  // Binds the application object: its operations (operationTable()) and its data
  // (serveAppRoutes) are served, and its lifecycle hooks run at start-up, on a close request
  // (QuitApp) and at shut-down.
  void serveApp(app::App& app);

  // Binds 127.0.0.1 on `port` (0: any free port) and returns the port.
  Result<int> bind(int port);
  int port() const { return port_; }
  // The path that opens the page in a new window: "/?code=" and a fresh one-time code, which the
  // first request for it exchanges for the token's cookie (LaunchCode). Replaces an earlier code.
  std::string issueLaunchPath();
  // Runs the start-up hook, serves until the window closes, runs the shut-down hook.
  Status run();

  // The window's close request: the before-close hook may hold it back.
  void requestClose();
  // Closes the window now, without asking the before-close hook.
  void close();

 private:
  void registerShellRoutes();
  void route(const std::string& method, const std::string& pattern, RouteHandler handler);
  void watchForLeavingPages();
  // Ends the event streams and the waiting dialogs, then stops serving.
  void stopServing();
  void shutdownHook();

  ServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  EventHub hub_;
  PageShell shell_;
  LaunchCode launchCode_;
  app::App* app_ = nullptr;
  int port_ = 0;
  std::atomic<bool> closing_ = false;
  std::once_flag shutdownOnce_;
};

}  // namespace kelmiro::shell
