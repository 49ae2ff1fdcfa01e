/*
 * Reads the platform clipboard's bytes and returns them passed through the Shift JIS to UTF-8
 * conversion, or the read error.
 */
#include "app/system_clipboard.h"

#include "platform/clipboard.h"
#include "util/text_encoding.h"

namespace kelmiro::app {

Result<std::string> GetClipboardWithoutAuth(App&) {
  const auto bytes = platform::readClipboard();
  if (!bytes) return bytes;
  return util::ConvertShiftJSBytesToUTF8Str(*bytes);
}

}  // namespace kelmiro::app
