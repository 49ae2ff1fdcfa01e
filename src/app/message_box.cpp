#include "app/message_box.h"

namespace kelmiro::app {
namespace {

Result<std::string> show(App& app, const char* kind, const char* title,
                         const std::string& message) {
  if (!app.Ctx) return std::string();
  return app.Ctx->messageBox({.kind = kind, .title = title, .message = message});
}

}  // namespace

Result<std::string> showErrorBox(App& app, const std::string& message) {
  return show(app, "error", "エラー", message);
}

Result<std::string> showWarningBox(App& app, const std::string& message) {
  return show(app, "warning", "注意", message);
}

}  // namespace kelmiro::app
