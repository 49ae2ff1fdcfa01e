/*
 * Checks the JSON menu model that buildMenu makes for each menu state, and the ChangeTo…Menu calls
 * that pass it to the shell. In the model, "menus" holds the top-level menus; an entry with
 * "items" is a submenu and one with "id" is a clickable item carrying "accelerator" and "action".
 * A RecordingShell set as app.Ctx keeps the last menu it was given and a count of how many were
 * set.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include <set>

#include "support/recording_shell.h"

namespace kelmiro::app {
namespace {

using nlohmann::json;

std::vector<std::string> topLevelLabels(const json& model) {
  std::vector<std::string> labels;
  for (const auto& menu : model["menus"]) labels.push_back(menu["label"]);
  return labels;
}

// Every clickable item of a model, submenus included, in order.
void collectItems(const json& items, std::vector<json>& out) {
  // Submenus are walked depth first in place, and entries with neither key are skipped.
  for (const auto& entry : items) {
    if (entry.contains("items")) {
      collectItems(entry["items"], out);
    } else if (entry.contains("id")) {
      out.push_back(entry);
    }
  }
}
std::vector<json> clickableItems(const json& model) {
  std::vector<json> out;
  for (const auto& menu : model["menus"]) collectItems(menu["items"], out);
  return out;
}

// Searches one level only; the returned reference points into items, so the model must outlive it,
// and a missing submenu throws to fail the test.
const json& submenuOf(const json& items, const std::string& label) {
  for (const auto& entry : items) {
    if (entry.value("label", "") == label && entry.contains("items")) return entry;
  }
  throw std::runtime_error("no submenu " + label);
}

TEST(Menu, EachStateHasItsTopLevelMenus) {
  EXPECT_EQ(topLevelLabels(buildMenu(kAudioReadMenu)),
            (std::vector<std::string>{"Norvane Kelmiro 9", "ファイル", "ウィンドウ"}));
  EXPECT_EQ(topLevelLabels(buildMenu(kAnalyzeMenu)),
            (std::vector<std::string>{"Norvane Kelmiro 9", "ファイル", " 編集 ", " 表示 ",
                                      "信号処理", "分析", "マーク", "ツール", "ウィンドウ"}));
  EXPECT_EQ(topLevelLabels(buildMenu(kPrintoutMenu)),
            (std::vector<std::string>{"Norvane Kelmiro 9", "ウィンドウ"}));

  // The file-open menu offers only creating, opening, quitting and the window: no editing,
  // analysis or playback key does anything before a file is open.
  std::set<std::string> fileOpenIds;
  for (const auto& item : clickableItems(buildMenu(kAudioReadMenu))) fileOpenIds.insert(item["id"]);
  EXPECT_EQ(fileOpenIds, (std::set<std::string>{"showAboutDialog", "showOptionDialog", "quit",
                                                "showNewAudioFileDialog", "openAudioFile",
                                                "unFullScreen", "fullScreen"}));
}

TEST(Menu, IdsAndAcceleratorsAreUniqueAndEveryItemHasAnAction) {
  for (auto state : {kAudioReadMenu, kAnalyzeMenu, kPrintoutMenu}) {
    std::set<std::string> ids;
    std::set<std::string> accelerators;
    // Two recent paths are passed so the recent-file items take part in the uniqueness checks; an
    // empty accelerator means none and is exempt.
    for (const auto& item : clickableItems(buildMenu(state, {"/a.wav", "/b.wav"}))) {
      EXPECT_TRUE(ids.insert(item["id"]).second) << item;
      const std::string accelerator = item["accelerator"];
      if (!accelerator.empty()) {
        EXPECT_TRUE(accelerators.insert(accelerator).second) << item;
      }
      const std::string kind = item["action"]["kind"];
      EXPECT_TRUE(kind == "event" || kind == "quit" || kind == "fullScreen" ||
                  kind == "unFullScreen")
          << item;
    }
  }
}

TEST(Menu, TheRecentFilesSubmenuListsThePathsNewestFirst) {
  const auto model = buildMenu(kAnalyzeMenu, {"C:\\a.wav", "D:\\b.wav"});
  // menus[1] is the file menu in this state; entries are numbered from 1 before the path, and the
  // path itself is the event's data.
  const auto& recent = submenuOf(model["menus"][1]["items"], "最近使った音源ファイルを開く");
  ASSERT_EQ(recent["items"].size(), 2u);
  EXPECT_EQ(recent["items"][0]["label"], "1 C:\\a.wav");
  EXPECT_EQ(recent["items"][1]["label"], "2 D:\\b.wav");
  EXPECT_EQ(recent["items"][1]["action"],
            (json{{"kind", "event"}, {"name", "openRecentAudioFile"}, {"data", "D:\\b.wav"}}));

  // With no recent paths the submenu is still built, only empty.
  const auto empty = buildMenu(kAnalyzeMenu, {});
  EXPECT_TRUE(
      submenuOf(empty["menus"][1]["items"], "最近使った音源ファイルを開く")["items"].empty());
}

TEST(Menu, AChangeBuildsTheMenuOnlyWhenItDiffersFromTheShownOne) {
  testing::RecordingShell shell;
  App app("{}", {});
  ChangeToAudioReadMenu(app);  // no shell yet: nothing shown, nothing recorded
  // Without a shell, currentMenu is not updated either, so the first change with a shell is not
  // skipped as a repeat.
  EXPECT_EQ(app.currentMenu, kNoMenu);

  app.Ctx = &shell;
  ChangeToPrintoutMenu(app);
  // A repeat of the shown state sets nothing.
  ChangeToPrintoutMenu(app);
  EXPECT_EQ(shell.menuSets(), 1);
  EXPECT_EQ(shell.menu(), buildMenu(kPrintoutMenu));

  ChangeToAnalyzeMenu(app, {"/a.wav"});
  ChangeToAnalyzeMenu(app, {"/a.wav"});
  EXPECT_EQ(shell.menuSets(), 2);
  // A new recent list reaches a menu that is already shown.
  ChangeToAnalyzeMenu(app, {"/b.wav", "/a.wav"});
  // The comparison covers the recent list, not only the state.
  EXPECT_EQ(shell.menuSets(), 3);
  EXPECT_EQ(shell.menu(), buildMenu(kAnalyzeMenu, {"/b.wav", "/a.wav"}));

  ChangeToAudioReadMenu(app);
  ChangeToAudioReadMenu(app);
  EXPECT_EQ(shell.menuSets(), 4);
  EXPECT_EQ(app.currentMenu, kAudioReadMenu);
}

}  // namespace
}  // namespace kelmiro::app
