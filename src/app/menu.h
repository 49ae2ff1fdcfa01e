#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"

// The application menus: a short one while no file is open, the full one while files are open,
// and one for print mode. Almost every item only sends an event to the view, which acts; quit
// and the two window items act in the shell. The page draws the menu from the model below and
// reports a click or an accelerator key by the item's id; the shell runs that item's action.
namespace kelmiro::app {

// The values of App::currentMenu.
enum MenuState : int64_t {
  kNoMenu = 0,
  kAudioReadMenu = 1,
  kAnalyzeMenu = 2,
  kPrintoutMenu = 3,
};

// The menu model of a state: {"menus": [{"label", "items": [...]}]}, where an item is
// {"separator": true}, a submenu {"label", "items"}, or {"id", "label", "accelerator",
// "action"} with the action {"kind": "event", "name", "data"}, {"kind": "quit"},
// {"kind": "fullScreen"} or {"kind": "unFullScreen"}. Ids are unique within a model and stable
// across builds; the recent files (newest first) are "openRecentAudioFile.1", ".2", ...
nlohmann::json buildMenu(MenuState state, const std::vector<std::string>& recentPaths = {});

// Bound operations. Each does nothing when its menu is already shown, except that the analysis
// menu is rebuilt when the recent paths differ from the ones it shows, so that its recent-files
// submenu is never stale. Without a shell (before Startup) nothing is shown or recorded.
void ChangeToAudioReadMenu(App& app);
void ChangeToAnalyzeMenu(App& app, std::vector<std::string> recentPaths);
void ChangeToPrintoutMenu(App& app);

}  // namespace kelmiro::app
