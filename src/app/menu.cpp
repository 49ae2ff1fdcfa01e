/*
 * Builds the application menus as JSON and hands them to the window context. Small builders (item,
 * emits, submenu, separator) make the nodes that each menu function combines. buildMenu picks
 * which menus appear for a MenuState. The three public ChangeTo functions go through changeMenu,
 * which records the state and recent paths in App under menuMutex and calls setMenu only when
 * either has changed. Items built by emits send an event to the view; the quit and window items
 * carry other action kinds.
 */
#include "app/menu.h"

#include <mutex>
#include <utility>

#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using nlohmann::json;

// Used as the first menu's title and inside its about and quit labels.
constexpr const char* kProductName = "Norvane Kelmiro 9";

json separator() {
  return {{"separator", true}};
}

json submenu(std::string label, json items) {
  return {{"label", std::move(label)}, {"items", std::move(items)}};
}

// Every item has these four keys. The accelerator is "" when the item has no shortcut.
json item(std::string id, std::string label, std::string accelerator, json action) {
  return {{"id", std::move(id)},
          {"label", std::move(label)},
          {"accelerator", std::move(accelerator)},
          {"action", std::move(action)}};
}

// An item that sends `event` to the view. Items that share an event carry their argument in the
// id ("showDSPDialog.sin").
json emits(std::string label, std::string accelerator, std::string event, json data = nullptr) {
  // With data "sin" and event "showDSPDialog" the id becomes "showDSPDialog.sin". A null or
  // non-string argument leaves the id as the bare event name.
  std::string id = data.is_string() ? event + "." + data.get<std::string>() : event;
  // Data stays null when no argument is given, so every event action carries all three keys.
  json action = {{"kind", "event"}, {"name", std::move(event)}, {"data", std::move(data)}};
  return item(std::move(id), std::move(label), std::move(accelerator), std::move(action));
}

// The quit item uses item() with its own action kind instead of emits, so it sends no event to the
// view.
json infoMenu() {
  return submenu(
      kProductName,
      {
          emits(std::string(kProductName) + " について", "", "showAboutDialog"),
          separator(),
          emits("設定...", "", "showOptionDialog"),
          separator(),
          item("quit", std::string(kProductName) + " を終了", "CmdOrCtrl+Q", {{"kind", "quit"}}),
      });
}

// Both items carry their own action kinds rather than events.
json windowMenu() {
  return submenu("ウィンドウ",
                 {
                     item("unFullScreen", "元のサイズに戻す", "", {{"kind", "unFullScreen"}}),
                     item("fullScreen", "最大化", "", {{"kind", "fullScreen"}}),
                 });
}

// Shared by the reduced file menu of kAudioReadMenu and the head of fileMenu, so new and open
// appear first in both.
json openItems() {
  return {
      emits("音源ファイルを新規作成...", "CmdOrCtrl+N", "showNewAudioFileDialog"),
      emits("音源ファイルを開く...", "CmdOrCtrl+O", "openAudioFile"),
  };
}

json fileMenu(const std::vector<std::string>& recentPaths) {
  json recent = json::array();
  // Entries are numbered from 1: path "/a.wav" at index 0 gets the label "1 /a.wav".
  for (size_t i = 0; i < recentPaths.size(); ++i) {
    json entry = emits(util::formatMessage("%d %s", i + 1, recentPaths[i]), "",
                       "openRecentAudioFile", recentPaths[i]);
    // The id emits built would contain the path itself. It is replaced by the position, e.g.
    // "openRecentAudioFile.1", while the path stays in the action's data.
    entry["id"] = util::formatMessage("openRecentAudioFile.%d", i + 1);
    recent.push_back(std::move(entry));
  }
  // The rest of the file menu is appended after the open items, in the order listed.
  json items = openItems();
  for (json& next : json::array({
           emits("音源ファイルを並べて開く...", "CmdOrCtrl+Shift+O", "openAudioFileBlow"),
           emits("音源ファイルを閉じる", "CmdOrCtrl+W", "closeTab"),
           submenu("音源ファイルを保存",
                   {
                       emits("音源ファイルをそのまま保存", "CmdOrCtrl+S", "saveAudioFile"),
                       emits("音源ファイルを別名で保存...", "CmdOrCtrl+Shift+S",
                             "saveAudioFileAsOtherFile"),
                       emits("選択範囲を保存", "", "saveRangeAudioFile"),
                   }),
           separator(),
           submenu("最近使った音源ファイルを開く", std::move(recent)),
           separator(),
           emits("マークファイルを新規作成", "Alt+N", "newMarkFile"),
           emits("マークファイルを開く...", "Alt+O", "openMarkFile"),
           emits("マークファイルを閉じる", "", "closeMarkFile"),
           submenu("マークファイルを保存",
                   {
                       emits("マークファイルをそのまま保存", "Alt+S", "saveMarkFile"),
                       emits("マークファイルを別名で保存...", "", "saveMarkFileAs"),
                   }),
           separator(),
           emits("印刷", "CmdOrCtrl+P", "printMode"),
       })) {
    items.push_back(std::move(next));
  }
  return submenu("ファイル", std::move(items));
}

json editMenu() {
  return submenu(" 編集 ",
                 {
                     emits("元に戻す", "CmdOrCtrl+Z", "undo"),
                     emits("切り取り", "CmdOrCtrl+X", "cutSamples"),
                     emits("コピー", "CmdOrCtrl+C", "copySamples"),
                     emits("貼り付け", "CmdOrCtrl+V", "pasteSamples"),
                     emits("削除", "Delete", "deleteSamples"),
                     separator(),
                     emits("すべて選択", "CmdOrCtrl+A", "selectAllSamples"),
                     emits("表示範囲を選択", "CmdOrCtrl+Shift+A", "selectViewRegion"),
                     emits("指定範囲を選択...", "CmdOrCtrl+Shift+D", "showSelectedRegionDialog"),
                 });
}

json viewMenu() {
  return submenu(" 表示 ", {
                               emits("拡大", "Alt+Z", "zoomin"),
                               emits("縮小", "Shift+Alt+Z", "zoomout"),
                               separator(),
                               emits("全体表示", "CmdOrCtrl+L", "zoomOutToFit"),
                               emits("指定範囲を表示...", "CmdOrCtrl+D", "showRegionDialog"),
                               separator(),
                               emits("左チャンネル", "CmdOrCtrl+1", "panningLeft"),
                               emits("右チャンネル", "CmdOrCtrl+2", "panningRight"),
                               emits("両チャンネル", "CmdOrCtrl+3", "panningCenter"),
                               separator(),
                               emits("分析パネルを表示/非表示", "", "toggleAnalysisVisibility"),
                           });
}

// Items that open one dialog for several operations pass the operation as data, giving ids such as
// "showPassFilterDialog.lpf" and "showOperationDialog.div".
json dspMenu() {
  return submenu(
      "信号処理",
      {
          submenu("信号生成",
                  {
                      emits("ポーズ...", "", "showDSPDialog", "pose"),
                      separator(),
                      emits("サイン波...", "", "showDSPDialog", "sin"),
                      emits("パルス...", "", "showDSPDialog", "pulse"),
                      emits("ノイズ...", "", "showDSPDialog", "noise"),
                      emits("方形波...", "", "showDSPDialog", "rect"),
                      emits("三角波...", "", "showDSPDialog", "tri"),
                      emits("ノコギリ波...", "", "showDSPDialog", "saw"),
                  }),
          submenu("時間窓関数",
                  {
                      emits("フェードイン", "", "fadein"),
                      emits("フェードアウト", "", "fadeout"),
                      emits("テーパー...", "", "showTaperDialog"),
                  }),
          submenu("フィルタ",
                  {
                      emits("半波整流", "", "rectify"),
                      emits("移動平均...", "", "showMoveingAverageDialog"),
                      emits("ローパス...", "", "showPassFilterDialog", "lpf"),
                      emits("ハイパス...", "", "showPassFilterDialog", "hpf"),
                      emits("プリエンファシス...", "", "showEmphasisDialog", "pre-emphasis"),
                      emits("ディエンファシス...", "", "showEmphasisDialog", "de-emphasis"),
                  }),
          submenu("四則演算",
                  {
                      emits("加算...", "", "showOperationDialog", "add"),
                      emits("減算...", "", "showOperationDialog", "sub"),
                      emits("乗算...", "", "showOperationDialog", "mult"),
                      emits("除算...", "", "showOperationDialog", "div"),
                  }),
          emits("リバース", "", "reverse"),
          emits("無音化", "", "silence"),
          emits("ノーマライズ...", "", "showAmpNormalizeDialog"),
          separator(),
          emits("サンプリングレートの変更...", "", "showSampleRateDialog"),
      });
}

json analysisMenu() {
  return submenu("分析", {
                             emits("狭帯域スペクトログラム", "F11", "analyzeNarrowSpectrogram"),
                             emits("広帯域スペクトログラム", "Shift+F11", "analyzeWideSpectrogram"),
                             emits("パワー分析", "F6", "analyzePower"),
                             emits("f0分析", "F12", "analyzeFzero"),
                             emits("フォルマント分析", "F4", "analyzeFormant"),
                             separator(),
                             emits("短時間スペクトルを表示", "F7", "showSTSpectrumDialog"),
                         });
}

json markMenu() {
  return submenu(
      "マーク",
      {
          emits("追加", "F9", "addMark"),
          emits("削除", "F10", "deleteMark"),
          separator(),
          emits("ラベルを検索...", "CmdOrCtrl+F", "showLabeledMarkSearchDialog"),
          separator(),
          emits("カラー別表示設定...", "", "showMarkColorDispDialog"),
          separator(),
          emits("前のマークまで選択して移動", "CmdOrCtrl+,", "extendRegionToPreviousMark"),
          emits("次のマークまで選択して移動", "CmdOrCtrl+.", "extendRegionToNextMark"),
          separator(),
          emits("波形切り出し...", "CmdOrCtrl+K", "showExtractRegionDialog"),
      });
}

json toolMenu() {
  return submenu("ツール",
                 {
                     emits("再生/停止", "F5", "playOrStopAudio"),
                     emits("全体再生", "Shift+F5", "playFullAudio"),
                     emits("表示範囲を再生", "Alt+F5", "playAudioInView"),
                     separator(),
                     emits("録音...", "", "showSettingDialog"),
                     separator(),
                     emits("先頭へジャンプ", "", "jumpToHead"),
                     emits("最後尾へジャンプ", "", "jumpToTail"),
                     separator(),
                     emits("ブロックサーチ前方検索", "F3", "searchBlockForward"),
                     emits("ブロックサーチ後方検索", "F2", "searchBlockBackward"),
                     separator(),
                     emits("次のゼロクロスポイントへ移動", "CmdOrCtrl+R", "goToZeroCross"),
                     emits("前のゼロクロスポイントへ移動", "CmdOrCtrl+E", "backToZeroCross"),
                 });
}

// Records the new state and shows its menu, unless it is shown already.
void changeMenu(App& app, MenuState state, std::vector<std::string> recentPaths = {}) {
  // Without a context there is nothing to show the menu in. The recorded state is also left
  // untouched, so a later call with the same state is not skipped and still shows it.
  if (!app.Ctx) return;
  // Held while the model is handed over, so that two changes cannot show one menu while
  // recording the other.
  std::lock_guard lock(app.menuMutex);
  // Comparing the paths as well means a changed recent list rebuilds the analyze menu even when
  // the state is the same. The other states are always passed an empty list.
  if (app.currentMenu == state && app.menuRecentPaths == recentPaths) return;
  app.currentMenu = state;
  app.menuRecentPaths = std::move(recentPaths);
  // Built from the member, because recentPaths was moved into it on the line before. setMenu also
  // runs while the lock is held.
  app.Ctx->setMenu(buildMenu(state, app.menuRecentPaths));
}

}  // namespace

// kNoMenu yields an empty array. Every state returns an object whose "menus" key holds the array.
json buildMenu(MenuState state, const std::vector<std::string>& recentPaths) {
  json menus = json::array();
  switch (state) {
    case kNoMenu:
      break;
    case kAudioReadMenu:
      // Only the info menu, a file menu holding the new and open items, and the window menu.
      menus = {infoMenu(), submenu("ファイル", openItems()), windowMenu()};
      break;
    case kAnalyzeMenu:
      // The only state that shows the recent paths, so they affect no other menu.
      menus = {infoMenu(),  fileMenu(recentPaths), editMenu(), viewMenu(),
               dspMenu(),   analysisMenu(),        markMenu(), toolMenu(),
               windowMenu()};
      break;
    case kPrintoutMenu:
      // Printing keeps just the info and window menus.
      menus = {infoMenu(), windowMenu()};
      break;
  }
  return {{"menus", std::move(menus)}};
}

// Passes no recent paths, since only the analyze menu lists them.
void ChangeToAudioReadMenu(App& app) {
  changeMenu(app, kAudioReadMenu);
}

// The paths become the recorded list, and changing them alone is enough to rebuild the menu.
void ChangeToAnalyzeMenu(App& app, std::vector<std::string> recentPaths) {
  changeMenu(app, kAnalyzeMenu, std::move(recentPaths));
}

void ChangeToPrintoutMenu(App& app) {
  changeMenu(app, kPrintoutMenu);
}

}  // namespace kelmiro::app
