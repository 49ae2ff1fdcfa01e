/*
 * Carries out the host services for app code by means of the page. Each dialog gets an id, a
 * pending slot and a sticky "shell:dialog" event, and the calling thread then blocks until answer
 * fills the slot or close releases it. setMenu stores the menu model and sends it as a sticky
 * event, and runMenuItem later looks items up in that stored copy and runs their action. Full
 * screen, print and plain events are one-shot hub emits. quit goes through the window's close
 * request.
 */
#include "shell/page_shell.h"

#include <spdlog/spdlog.h>

namespace kelmiro::shell {
namespace {

// The item of that id in a menu model, searched through the submenus.
const nlohmann::json* findMenuItem(const nlohmann::json& items, const std::string& id) {
  // Malformed parts are skipped rather than rejected. The search is depth-first, returns the first
  // match in pre-order, and points into the caller's JSON, so the pointer is usable only while
  // that JSON is unchanged.
  if (!items.is_array()) return nullptr;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const auto itemId = item.find("id");
    if (itemId != item.end() && itemId->is_string() && *itemId == id) return &item;
    const auto sub = item.find("items");
    if (sub != item.end()) {
      if (const auto* found = findMenuItem(*sub, id)) return found;
    }
  }
  return nullptr;
}

}  // namespace

PageShell::PageShell(EventHub& hub, std::function<void()> requestClose)
    : hub_(hub), requestClose_(std::move(requestClose)) {}

Result<std::string> PageShell::ask(nlohmann::json request) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    // With no page to answer, a dialog is cancelled at once instead of waiting for ever.
    if (closed_ || hub_.pageCount() == 0) return std::string();
    // The ids run "d1", "d2" and so on, and the counter is never reset, so an id is not reused
    // within one shell.
    id = "d" + std::to_string(nextDialog_++);
    // The slot exists before the event goes out, so an answer that arrives immediately still finds
    // it.
    pending_[id] = std::nullopt;
  }
  request["id"] = id;
  // Sticky, so a page that connects or reloads while the dialog waits still receives it. The hub
  // has its own mutex, so this call is made outside mutex_.
  hub_.emitSticky("dialog:" + id, "shell:dialog", request);

  std::unique_lock lock(mutex_);
  // There is no timeout: only an answer or close ends the wait. operator[] finds the existing
  // slot, because only the thread that created it erases it.
  answered_.wait(lock, [&] { return closed_ || pending_[id].has_value(); });
  // Being released by close gives an empty answer.
  std::string answer = pending_[id].value_or(std::string());
  pending_.erase(id);
  lock.unlock();
  // The sticky copy is dropped after mutex_ is released, and then only later pages are spared it.
  hub_.dropSticky("dialog:" + id);
  return answer;
}

Result<std::string> PageShell::messageBox(const app::MessageBoxRequest& request) {
  return ask({{"kind", "messageBox"},
              {"type", request.kind},
              {"title", request.title},
              {"message", request.message},
              {"buttons", request.buttons},
              {"defaultButton", request.defaultButton},
              {"cancelButton", request.cancelButton}});
}

Result<std::string> PageShell::fileDialog(const char* kind, const app::FileDialogRequest& request) {
  return ask({{"kind", kind},
              {"title", request.title},
              {"defaultFolder", request.defaultFolder},
              {"defaultName", request.defaultName},
              {"filters", request.filters},
              {"canCreateFolders", request.canCreateFolders}});
}

Result<std::string> PageShell::openFileDialog(const app::FileDialogRequest& request) {
  return fileDialog("openFile", request);
}

Result<std::string> PageShell::openDirDialog(const app::FileDialogRequest& request) {
  return fileDialog("openDir", request);
}

Result<std::string> PageShell::saveFileDialog(const app::FileDialogRequest& request) {
  return fileDialog("saveFile", request);
}

void PageShell::emitEvent(const std::string& name, const nlohmann::json& data) {
  hub_.emit(name, data);
}

// The model is stored before it is sent, so a click on a freshly sent item finds it. The sticky
// key "menu" replaces the previous model for later pages.
void PageShell::setMenu(const nlohmann::json& menu) {
  {
    std::lock_guard lock(mutex_);
    menu_ = menu;
  }
  hub_.emitSticky("menu", "shell:menu", menu);
}

void PageShell::setFullScreen(bool on) {
  hub_.emit("shell:fullscreen", {{"on", on}});
}

void PageShell::print() {
  hub_.emit("shell:print", nullptr);
}

void PageShell::quit() {
  requestClose_();
}

bool PageShell::answer(const std::string& id, std::string answer) {
  std::lock_guard lock(mutex_);
  auto found = pending_.find(id);
  // An unknown id and a second answer to the same dialog are both refused, so only the first
  // answer counts.
  if (found == pending_.end() || found->second) return false;
  found->second = std::move(answer);
  answered_.notify_all();
  return true;
}

bool PageShell::runMenuItem(const std::string& id) {
  nlohmann::json action;
  {
    std::lock_guard lock(mutex_);
    // The expected shape is {"menus": [items]}, where each item may have "id", "action" and nested
    // "items".
    const auto menus = menu_.is_object() ? menu_.find("menus") : menu_.end();
    if (menus == menu_.end()) return false;
    const nlohmann::json* item = findMenuItem(*menus, id);
    if (!item) return false;
    const auto found = item->find("action");
    // A copy of the action is taken so that it runs after mutex_ is released: quit calls
    // requestClose, and emitEvent calls into the hub.
    if (found != item->end()) action = *found;
  }
  // For example, {"kind": "event", "name": "x"} emits "x" with null data. An unknown or missing
  // kind only logs a warning, yet the call still reports true because the item exists.
  const std::string kind = action.is_object() ? action.value("kind", "") : "";
  if (kind == "event") {
    emitEvent(action.value("name", ""), action.value("data", nlohmann::json()));
  } else if (kind == "quit") {
    quit();
  } else if (kind == "fullScreen" || kind == "unFullScreen") {
    setFullScreen(kind == "fullScreen");
  } else {
    spdlog::warn("menu item {} has no known action", id);
  }
  return true;
}

void PageShell::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  answered_.notify_all();
}

}  // namespace kelmiro::shell
