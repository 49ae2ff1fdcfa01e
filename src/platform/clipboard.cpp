/*
 * Returns what the first clipboard tool found on PATH prints: wl-paste, tried only when
 * WAYLAND_DISPLAY is set, then xclip, then xsel.
 */
#include "platform/clipboard.h"

#include <cstdlib>
#include <vector>

#include "platform/process.h"

namespace kelmiro::platform {

Result<std::string> readClipboard() {
  std::vector<std::vector<std::string>> commands;
  if (std::getenv("WAYLAND_DISPLAY")) commands.push_back({"wl-paste", "--no-newline"});
  commands.push_back({"xclip", "-selection", "clipboard", "-o"});
  commands.push_back({"xsel", "--clipboard", "--output"});
  for (const auto& command : commands) {
    // A tool that is found but fails is an error; later tools are not tried.
    if (onPath(command[0])) return runForOutput(command);
  }
  return fail("error: no clipboard command found (wl-paste, xclip or xsel)");
}

}  // namespace kelmiro::platform
