// The shell as the page meets it: bound-operation calls, events, menus, dialogs, closing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <new>

#include "support/page_client.h"
#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Exercises the shell's HTTP surface as a page sees it: /call/<op> for bound operations,
// /shell/menu, /shell/answer, /shell/close and /shell/fs, together with the events pushed to
// connected pages. Each test starts its own ServerFixture; a PageClient connects as a page,
// collects events by name with waitFor, and may carry a DialogScript that answers every
// shell:dialog the server sends. A dialog call blocks until a page answers it, answers at once
// when no page is connected, and stays pending across a page reload, which is why one test makes
// the call on another thread. Closing is gated: /shell/close emits quit, and the window closes
// after AllowClose, or on its own about a second later if the page never acknowledges.
TEST(ShellCalls, RejectionsAreLoggedAndUnknownOperationsAre404) {
  ServerFixture server;
  // An unknown operation name is 404 with a text error, not a 400.
  const auto unknown = server.call("NoSuchOperation");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_TRUE(unknown.json["error"].is_string());

  struct Case {
    std::string body;
    std::string error;
  };
  // GetAppInfo takes no arguments: "[1]" counts one, a JSON object counts as zero arguments yet is
  // still refused, and "[" is not JSON at all.
  for (const auto& [body, error] : std::vector<Case>{
           {"[1]", "error: invalid value: arguments 1; expected 0;"},
           {"{\"not\": \"an array\"}", "error: invalid value: arguments 0; expected 0;"},
           {"[", "error: invalid JSON in the arguments of GetAppInfo"},
       }) {
    SCOPED_TRACE(body);
    const auto reply = server.post("/call/GetAppInfo", body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json["error"], error);
    // The log is JSON lines, and level must directly precede msg for this search to match.
    EXPECT_NE(server.logText().find("\"level\":\"ERROR\",\"msg\":\"" + error + "\""),
              std::string::npos);
  }
  // An argument of the wrong type is the page's mistake, not a crash.
  const auto wrongType = server.call("SetDialogVisible", json::array({"yes"}));
  EXPECT_EQ(wrongType.status, 400);
  // The text is nlohmann::json's type_error message, surfaced as a 400 rather than an escaped
  // exception.
  EXPECT_NE(wrongType.json["error"].get<std::string>().find("type must be boolean"),
            std::string::npos);
  // An empty body is a call without arguments.
  EXPECT_EQ(server.post("/call/GetDialogVisible", "").json, false);
}

TEST(ShellCalls, AnEscapedExceptionIsA500WithItsText) {
  // The routes hook adds test-only handlers to the router, here ones that throw.
  ServerFixture server({.routes = [](shell::Router& router) {
    router.get("/test/bad-alloc",
               [](const shell::HttpRequest&, shell::HttpResponse&) { throw std::bad_alloc(); });
    router.post("/test/runtime", [](const shell::HttpRequest&, shell::HttpResponse&) {
      throw std::runtime_error("broken handler");
    });
  }});
  const auto badAlloc = server.get("/test/bad-alloc");
  EXPECT_EQ(badAlloc.status, 500);
  EXPECT_EQ(badAlloc.json["error"], "std::bad_alloc");
  const auto runtime = server.post("/test/runtime", "");
  EXPECT_EQ(runtime.status, 500);
  // The error field carries the exception's what() text.
  EXPECT_EQ(runtime.json["error"], "broken handler");
  // The server goes on serving.
  EXPECT_EQ(server.call("GetDialogVisible").status, 200);
}

TEST(ShellEvents, EventsReachEveryPageAndTheMenuIsReplayedToNewPages) {
  ServerFixture server;
  PageClient first(server.port(), server.token());
  // emitEvent goes straight through the app context, with no HTTP call, and the data reaches the
  // page unchanged.
  server.app().Ctx->emitEvent("playOrStopAudio", {{"x", 1}});
  const auto event = first.waitFor("playOrStopAudio", 5s);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->data, json({{"x", 1}}));

  // A menu with one item of each kind, an event action with data, a separator and a nested submenu
  // holding a fullScreen action.
  const json menu = {{"menus",
                      {{{"label", "ファイル"},
                        {"items",
                         {{{"id", "open"},
                           {"label", "開く"},
                           {"accelerator", "CmdOrCtrl+O"},
                           {"action", {{"kind", "event"}, {"name", "openAudioFile"}, {"data", 7}}}},
                          {{"separator", true}},
                          {{"label", "表示"},
                           {"items",
                            {{{"id", "full"},
                              {"label", "全画面"},
                              {"accelerator", ""},
                              {"action", {{"kind", "fullScreen"}}}}}}}}}}}}};
  server.app().Ctx->setMenu(menu);
  ASSERT_TRUE(first.waitFor("shell:menu", 5s));
  PageClient second(server.port(), server.token());
  // The second page connects after setMenu, so it receives the stored menu on connecting and not
  // from a fresh emit.
  const auto replayed = second.waitFor("shell:menu", 5s);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->data, menu);

  EXPECT_EQ(server.post("/shell/menu/open", "").status, 200);
  const auto opened = second.waitFor("openAudioFile", 5s);
  ASSERT_TRUE(opened);
  // The event action emits its name with its data; the second page receives it, so events go to
  // every connected page.
  EXPECT_EQ(opened->data, 7);
  EXPECT_EQ(server.post("/shell/menu/full", "").status, 200);
  // A fullScreen item carries no data of its own; it raises shell:fullscreen with on set to true,
  // received here by the first page.
  const auto full = first.waitFor("shell:fullscreen", 5s);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->data, json({{"on", true}}));
  // Ids not in the current menu are 404.
  EXPECT_EQ(server.post("/shell/menu/nothing", "").status, 404);

  EXPECT_EQ(server.call("Printout").status, 200);
  EXPECT_TRUE(first.waitFor("shell:print", 5s));
}

// A page that answers every dialog from a table: kind/title → answer.
PageClient::DialogScript answering(std::string answer, std::vector<json>* seen = nullptr) {
  // make_shared keeps one mutex shared by every copy of the returned closure, so appends to seen
  // happen under the same lock.
  auto lock = std::make_shared<std::mutex>();
  // Every dialog gets the same answer, whatever its kind or title.
  return [answer, seen, lock](const json& dialog) -> std::optional<std::string> {
    if (seen) {
      std::lock_guard guard(*lock);
      seen->push_back(dialog);
    }
    return answer;
  };
}

TEST(ShellDialogs, FileDialogsReturnThePagesAnswer) {
  ServerFixture server;
  std::vector<json> seen;
  PageClient page(server.port(), server.token(), answering("/home/u/a.wav", &seen));

  const auto opened = server.call(
      "ShowOpenFileDialog",
      json::array({"音源ファイルを開く",
                   json::array({{{"DisplayName", "Wave (*.wav)"}, {"Pattern", "*.wav"}}})}));
  // The page's answer is returned as the call's result unchanged.
  EXPECT_EQ(opened.json, "/home/u/a.wav");
  EXPECT_EQ(server.call("ShowOpenDirDialog", json::array({"保存先フォルダを選択する"})).json,
            "/home/u/a.wav");
  // Exactly one dialog per call reached the page.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["kind"], "openFile");
  EXPECT_EQ(seen[0]["title"], "音源ファイルを開く");
  EXPECT_EQ(seen[0]["filters"][0]["Pattern"], "*.wav");
  EXPECT_EQ(seen[1]["kind"], "openDir");
  EXPECT_TRUE(seen[1]["filters"].empty());
  // Once both dialogs are answered, none is reported as visible.
  EXPECT_FALSE(server.call("GetDialogVisible").json.get<bool>());
}

TEST(ShellDialogs, SavePathGetsItsExtensionAndAsksBeforeOverwriting) {
  ServerFixture server;
  const std::string existing = server.dir().file("taken.wav");
  writeFileBytes(existing, "x");
  // Counts only the dialogs that are not saveFile, that is, the overwrite question.
  std::atomic<int> questions = 0;
  std::string chosen;
  std::string overwrite;
  PageClient page(server.port(), server.token(),
                  [&](const json& dialog) -> std::optional<std::string> {
                    if (dialog["kind"] == "saveFile") {
                      // The first two arguments of ShowSavePathDialog arrive as the dialog's
                      // default folder and default name.
                      EXPECT_EQ(dialog["defaultFolder"], "/music");
                      EXPECT_EQ(dialog["defaultName"], "a.wav");
                      EXPECT_EQ(dialog["canCreateFolders"], true);
                      return chosen;
                    }
                    ++questions;
                    EXPECT_EQ(dialog["type"], "question");
                    EXPECT_EQ(dialog["title"], "確認");
                    EXPECT_EQ(dialog["message"],
                              existing + " はすでに存在しています。\n上書きして保存しますか？");
                    EXPECT_EQ(dialog["buttons"], json::array({"はい", "いいえ"}));
                    return overwrite;
                  });
  // The arguments are default folder, default name, a title, and the extension to enforce.
  const auto save = [&](std::string answer) {
    chosen = std::move(answer);
    return server.call("ShowSavePathDialog", json::array({"/music", "a.wav", "保存", ".wav"}));
  };

  // "new" gets ".wav" appended; "new.wav" already ends with it and is left as it is; an empty
  // answer cancels. None of these paths exist, so no question is asked.
  EXPECT_EQ(save(server.dir().file("new")).json, server.dir().file("new.wav"));
  EXPECT_EQ(save(server.dir().file("new.wav")).json, server.dir().file("new.wav"));
  EXPECT_EQ(save("").json["error"], "error: save canceled");
  EXPECT_EQ(questions, 0);

  overwrite = "いいえ";
  // "taken" becomes the existing taken.wav, so the overwrite question is asked, and "いいえ" refuses
  // with an error naming the file.
  EXPECT_EQ(save(server.dir().file("taken")).json["error"],
            "error: file already exists: " + existing);
  overwrite = "はい";
  EXPECT_EQ(save(existing).json, existing);
  EXPECT_EQ(questions, 2);
  // A folder of that name is not a file to overwrite.
  std::filesystem::create_directory(server.dir().file("folder.wav"));
  // A folder by that name triggers no question, and its path is returned as chosen.
  EXPECT_EQ(save(server.dir().file("folder.wav")).json, server.dir().file("folder.wav"));
  EXPECT_EQ(questions, 2);
}

TEST(ShellDialogs, QuestionAndMessageBoxes) {
  ServerFixture server;
  std::vector<json> seen;
  std::string answer;
  PageClient page(server.port(), server.token(),
                  [&](const json& dialog) -> std::optional<std::string> {
                    seen.push_back(dialog);
                    return answer;
                  });
  // Only the listed refusals and an empty answer read as false; any other text, lower-case "no"
  // included, reads as yes.
  for (const auto& [given, yes] : std::vector<std::pair<std::string, bool>>{{"いいえ", false},
                                                                            {"No", false},
                                                                            {"Cancel", false},
                                                                            {"Abort", false},
                                                                            {"はい", true},
                                                                            {"Ok", true},
                                                                            {"no", true},
                                                                            {"", false}}) {
    answer = given;
    EXPECT_EQ(server.call("ShowQuestionFileDialog", json::array({"よろしいですか？"})).json, yes)
        << given;
  }
  // The question box defaults to Ok and has no cancel button.
  EXPECT_EQ(seen.back()["defaultButton"], "Ok");
  EXPECT_EQ(seen.back()["cancelButton"], "");

  answer = "OK";
  // A message box returns the page's answer text; its type and title are set by which call made
  // it.
  EXPECT_EQ(server.call("ShowWarningMessageDialog", json::array({"注意して"})).json, "OK");
  EXPECT_EQ(seen.back()["type"], "warning");
  EXPECT_EQ(seen.back()["title"], "注意");
  EXPECT_EQ(server.call("ShowErrorMessageDialog", json::array({"失敗"})).json, "OK");
  EXPECT_EQ(seen.back()["type"], "error");
  EXPECT_EQ(seen.back()["title"], "エラー");
  EXPECT_EQ(seen.back()["message"], "失敗");
}

TEST(ShellDialogs, WithoutAPageDialogsAnswerAtOnceAsCancelled) {
  ServerFixture server;
  EXPECT_EQ(server.call("ShowErrorMessageDialog", json::array({"x"})).json, "");
  EXPECT_EQ(server.call("ShowOpenDirDialog", json::array({"x"})).json, "");
  // No page can answer, so every dialog call returns at once with an empty or cancelled result.
  EXPECT_EQ(server.call("ShowSavePathDialog", json::array({"", "", "", ".wav"})).json["error"],
            "error: save canceled");
  // A question nobody could see is no consent.
  EXPECT_EQ(server.call("ShowQuestionFileDialog", json::array({"上書きしますか？"})).json, false);
}

TEST(ShellDialogs, APendingDialogIsVisibleAndReplayedToAPageThatConnects) {
  ServerFixture server;
  // Held in a unique_ptr so this page can leave partway through the test.
  auto silent = std::make_unique<PageClient>(server.port(), server.token());
  // Run on another thread because the call blocks until some page answers the dialog.
  auto pending = std::async(std::launch::async, [&] {
    return server.call("ShowOpenDirDialog", json::array({"フォルダ"}));
  });
  // This page has no script, so the dialog stays pending.
  const auto shown = silent->waitFor("shell:dialog", 5s);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(server.call("GetDialogVisible").json.get<bool>());

  // The first page goes away (a reload); the next one gets the same dialog and answers it.
  silent->leave();
  PageClient reloaded(server.port(), server.token());
  const auto replayed = reloaded.waitFor("shell:dialog", 5s);
  ASSERT_TRUE(replayed);
  // The reconnecting page is sent the same pending dialog, with the same id.
  EXPECT_EQ(replayed->data["id"], shown->data["id"]);
  EXPECT_EQ(
      server.post("/shell/answer", json({{"id", replayed->data["id"]}, {"answer", "/data"}}).dump())
          .status,
      200);
  // The pending call resolves with the answer posted for its id.
  EXPECT_EQ(pending.get().json, "/data");
  EXPECT_FALSE(server.call("GetDialogVisible").json.get<bool>());
  // An answer to no dialog, or one that is not text, is refused.
  EXPECT_EQ(
      server.post("/shell/answer", json({{"id", replayed->data["id"]}, {"answer", "/x"}}).dump())
          .status,
      404);
  // A non-text answer is a 400, told apart from the 404 for an unknown id.
  EXPECT_EQ(server.post("/shell/answer", json({{"id", "d1"}, {"answer", 3}}).dump()).status, 400);
}

TEST(ShellClose, WithoutAcknowledgementTheWindowClosesAfterAboutOneSecond) {
  ServerFixture server;
  PageClient page(server.port(), server.token());
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(server.post("/shell/close", "").status, 200);
  EXPECT_TRUE(page.waitFor("quit", 5s));
  ASSERT_TRUE(server.waitUntilClosed(10s));
  const auto waited = std::chrono::steady_clock::now() - asked;
  // The forced close waits about a second; 900ms leaves slack for timing.
  EXPECT_GE(waited, 900ms);
  const std::string log = server.logText();
  // The forced path logs "forced quit" and then the shutdown message.
  EXPECT_NE(log.find("\"level\":\"INFO\",\"msg\":\"forced quit\""), std::string::npos);
  EXPECT_NE(log.find("\"msg\":\"shutdown ...\""), std::string::npos);
}

TEST(ShellClose, AnAcknowledgedCloseWaitsForThePage) {
  ServerFixture server;
  PageClient page(server.port(), server.token());
  EXPECT_EQ(server.post("/shell/close", "").status, 200);
  ASSERT_TRUE(page.waitFor("quit", 5s));
  // A second close request before the acknowledgement starts no second countdown, which would
  // miss the acknowledgement and force the quit while the page asks about unsaved files.
  EXPECT_EQ(server.post("/shell/close", "").status, 200);
  // ReportQuitEvent acknowledges the quit, which stops the forced close.
  EXPECT_EQ(server.call("ReportQuitEvent").status, 200);
  // The page takes its time asking about unsaved files: no forced quit meanwhile.
  EXPECT_FALSE(server.waitUntilClosed(2500ms));
  // The second close request emitted no second quit event.
  EXPECT_EQ(page.events().size(), 1u);
  EXPECT_EQ(server.call("AllowClose").status, 200);
  // After AllowClose, a close request closes at once, without the forced path.
  EXPECT_EQ(server.post("/shell/close", "").status, 200);
  EXPECT_TRUE(server.waitUntilClosed(5s));
  EXPECT_EQ(server.logText().find("forced quit"), std::string::npos);
}

TEST(ShellClose, AMenuQuitGoesThroughTheCloseGating) {
  ServerFixture server;
  PageClient page(server.port(), server.token());
  server.app().Ctx->setMenu({{"menus",
                              {{{"label", "ファイル"},
                                {"items",
                                 {{{"id", "quit"},
                                   {"label", "終了"},
                                   {"accelerator", "CmdOrCtrl+Q"},
                                   {"action", {{"kind", "quit"}}}}}}}}}});
  // A quit action behaves like /shell/close, emitting quit to the page; with no acknowledgement
  // the window still closes, as in the unacknowledged close above.
  EXPECT_EQ(server.post("/shell/menu/quit", "").status, 200);
  EXPECT_TRUE(page.waitFor("quit", 5s));
  EXPECT_TRUE(server.waitUntilClosed(10s));
}

TEST(ShellFolders, ListsFoldersFirstThenByNameAndRefusesUnreadableOnes) {
  ServerFixture server;
  const auto root = server.dir().path() / "listing";
  std::filesystem::create_directories(root / "b-dir");
  std::filesystem::create_directories(root / "a-dir");
  writeFileBytes((root / "c.wav").string(), "12345");
  writeFileBytes((root / "A.txt").string(), "");

  // The trailing slash is dropped in the path the listing reports.
  const auto listing = server.get("/shell/fs?path=" + root.string() + "/");
  ASSERT_EQ(listing.status, 200);
  EXPECT_EQ(listing.json["path"], root.string());
  EXPECT_EQ(listing.json["parent"], server.dir().path().string());
  // Folders come first, then files, each group sorted by name; folders report size 0.
  EXPECT_EQ(listing.json["entries"], json::parse(R"([{"kind":"dir","name":"a-dir","size":0},
                            {"kind":"dir","name":"b-dir","size":0},
                            {"kind":"file","name":"A.txt","size":0},
                            {"kind":"file","name":"c.wav","size":5}])"));
  // The root folder has an empty parent.
  EXPECT_EQ(server.get("/shell/fs?path=/").json["parent"], "");
  const auto missing = server.get("/shell/fs?path=" + root.string() + "/none");
  EXPECT_EQ(missing.status, 400);
  EXPECT_NE(missing.json["error"].get<std::string>().find("cannot read folder"), std::string::npos);
  // Without a path, the listing shows the HOME folder.
  EXPECT_EQ(server.get("/shell/fs").json["path"], std::getenv("HOME"));
}

}  // namespace
}  // namespace kelmiro::testing
