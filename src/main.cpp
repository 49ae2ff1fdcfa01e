// The program: save directory, log file and logger, the loopback shell with the application
// object, and the page's window.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "app/app.h"
#include "app/log.h"
#include "app/repo/save_dir.h"
#include "app_config.h"
#include "platform/browser.h"
#include "platform/instance_lock.h"
#include "shell/embedded_page.h"
#include "shell/security.h"
#include "shell/server.h"
#include "util/path_text.h"
#include "util/rotating_file_sink.h"

namespace {

using namespace kelmiro;

struct CommandLine {
  int port = 0;
  bool openWindow = true;
  std::vector<std::string> startupWavs;
};

// Every argument (the program's own path included) longer than two bytes whose last three
// bytes are "wav" is a file to open; the view refuses those that do not end in ".wav". Each is
// made absolute against the working folder, which the view's paths never refer to, and put in
// the text form the view's paths take.
std::vector<std::string> startupWavs(int argc, char** argv) {
  std::vector<std::string> wavs;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.size() <= 2 || !argument.ends_with("wav")) continue;
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(argument, ignored);
    wavs.push_back(util::pathText(absolute.empty() ? argument : absolute.string()));
  }
  return wavs;
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--no-browser") {
      line.openWindow = false;
    } else if (argument == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return std::nullopt;
      line.port = static_cast<int>(port);
    } else if (argument.starts_with("--")) {
      return std::nullopt;
    }
  }
  line.startupWavs = startupWavs(argc, argv);
  return line;
}

int run(const CommandLine& line) {
  const std::string logPath = app::LogFilePath();
  // One instance per user: a second launch leaves the running one alone and opens nothing.
  platform::InstanceLock instance(app::repo::GetSaveDir() + "/norvane.kelmiro-9.lock");
  if (!instance.acquired()) {
    std::cerr << "kelmiro: Norvane Kelmiro 9 is already running\n";
    return 0;
  }

  auto logFile = std::make_shared<util::RotatingFileSink>(logPath);
  app::setLogger("info", logFile);

  const char* fixedToken = std::getenv("KELMIRO_TOKEN");
  const std::string token = fixedToken && *fixedToken ? fixedToken : shell::newToken();

  shell::Server server(
      {.token = token, .page = &shell::embeddedPage(), .exitWhenPageLeaves = line.openWindow});
  app::App application(kAppConfigJson, line.startupWavs);
  application.logFilePath = logPath;
  server.serveApp(application);

  const auto port = server.bind(line.port);
  if (!port) {
    std::cerr << "Error: " << port.error().text << '\n';
    return 1;
  }
  const std::string address = "http://127.0.0.1:" + std::to_string(*port);
  std::cout << "listening on " << address << std::endl;
  // The window's URL is on the browser's command line, which every local user can read: it
  // carries a one-time code, never the token, and the token never reaches the log file.
  const std::string pageUrl = address + server.issueLaunchPath();
  if (!line.openWindow || !platform::openPageWindow(pageUrl, app::repo::GetSaveDir({"browser"}))) {
    std::cout << "open " << pageUrl << std::endl;
  }

  const auto served = server.run();
  spdlog::default_logger()->flush();
  if (!served) {
    std::cerr << "Error: " << served.error().text << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A page that leaves mid-answer must not end the program.
  signal(SIGPIPE, SIG_IGN);
  const auto line = parseCommandLine(argc, argv);
  if (!line) {
    std::cerr << "usage: kelmiro [--port N] [--no-browser] [file.wav ...]\n";
    return 2;
  }
  return run(*line);
}
