#include "app/close_gating.h"

#include <chrono>

#include <spdlog/spdlog.h>

namespace kelmiro::app {
namespace {

constexpr std::chrono::nanoseconds kAcknowledgeWait{1'000'000'000};

void waitForAcknowledgement(App& app, std::shared_ptr<QuitChannel> channel, std::stop_token stop) {
  const auto acknowledged = channel->take(kAcknowledgeWait, stop);
  if (acknowledged) {
    std::lock_guard lock(app.quitMutex);
    app.quitCh.store(std::make_shared<QuitChannel>());
    app.quitWaiterActive = false;
    return;
  }
  if (stop.stop_requested()) {
    app.quitWaiterActive = false;
    return;
  }
  spdlog::info("forced quit");
  {
    std::lock_guard lock(app.quitMutex);
    app.cannotClose = false;
    app.quitWaiterActive = false;
  }
  if (app.Ctx) app.Ctx->quit();
}

}  // namespace

bool QuitApp(App& app) {
  std::lock_guard lock(app.quitMutex);
  if (!app.cannotClose) return false;
  // A close request while the view is still being asked starts no second waiter: a second one
  // would miss the acknowledgement taken by the first and force the quit while the view asks
  // about unsaved files.
  if (app.quitWaiterActive) return true;
  if (app.Ctx) app.Ctx->emitEvent("quit", nullptr);
  if (app.quitWaiter.joinable()) app.quitWaiter.join();  // it has finished
  app.quitWaiterActive = true;
  app.quitWaiter = std::jthread([&app, channel = app.quitCh.load()](std::stop_token stop) {
    waitForAcknowledgement(app, channel, stop);
  });
  return true;
}

void endCloseGating(App& app) {
  app.quitCh.load()->close();
  app.quitWaiter.request_stop();
}

void ReportQuitEvent(App& app) {
  // Only a waiter takes the acknowledgement. Without one it would wait for ever, or be taken by
  // the next close request's waiter, which would then never force the quit.
  std::lock_guard lock(app.quitMutex);
  if (app.quitWaiterActive) app.quitCh.load()->offer(true);
}

void AllowClose(App& app) {
  app.cannotClose = false;
}

}  // namespace kelmiro::app
