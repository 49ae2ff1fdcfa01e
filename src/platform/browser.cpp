/*
 * Opens the page in a window by trying a fixed list of browsers found on the search path, each in
 * app mode with its own profile folder. If none of them starts, it falls back to the desktop's
 * default opener.
 */
#include "platform/browser.h"

#include <unistd.h>

#include <vector>

#include "platform/process.h"

namespace kelmiro::platform {

bool openPageWindow(const std::string& url, const std::string& profileDir) {
  for (const char* chromium : {"chromium", "chromium-browser", "google-chrome"}) {
    if (!onPath(chromium)) continue;
    std::vector<std::string> argv = {chromium,
                                     "--app=" + url,
                                     "--user-data-dir=" + profileDir,
                                     "--start-maximized",
                                     "--no-first-run",
                                     "--no-default-browser-check"};
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0) argv.emplace_back("--no-sandbox");
    // If a browser fails to start, the loop moves on to the next one in the list.
    if (startDetached(argv)) return true;
  }
  return startDetached({"xdg-open", url});
}

}  // namespace kelmiro::platform
