#include "app/markfile.h"

#include <mutex>

#include "app/mark/lbl.h"
#include "app/mark/xk.h"
#include "app/mark/xk3.h"
#include "app/registry.h"
#include "util/file.h"
#include "util/file_io.h"
#include "util/path_text.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// The text from the last dot after the last slash or backslash, with the dot; "" for none.
std::string markFileExtension(const std::string& path) {
  const auto stop = path.find_last_of("./\\");
  if (stop == std::string::npos || path[stop] != '.') return "";
  return path.substr(stop);
}

}  // namespace

Result<mark::MarkFileData> ReadMarkFile(App& app, const std::string& key,
                                        const std::string& markFilePath,
                                        const std::vector<mark::MarkGroup>& groups) {
  auto format = formatOf(app, key);
  if (!format) return std::unexpected(format.error());
  const auto filePath = util::systemPath(markFilePath);
  if (!filePath) return std::unexpected(filePath.error());
  // Opened before the extension is looked at: a missing file reports itself first.
  auto file = util::openTextForReading(*filePath);
  if (!file) return std::unexpected(file.error());

  const auto extension = markFileExtension(markFilePath);
  // ".lbl" is what the view's dialogs and drops offer for text labels besides ".xlbl".
  if (extension.empty() || extension == ".txt" || extension == ".mrk" || extension == ".xlbl" ||
      extension == ".lbl") {
    auto marks = mark::ReadMarkFileForText(*file, groups);
    if (!marks) return std::unexpected(marks.error());
    return mark::MarkFileData{groups, std::move(*marks)};
  }
  if (extension == ".xk3") {
    return mark::ReadMarkFileForXK3(*file, format->NumChannels, format->SampleRate,
                                    format->BitsPerSample);
  }
  if (extension == ".xk2" || extension == ".xmk") {
    return mark::ReadMarkFileForXK2AndXMK(*file, format->NumChannels, format->SampleRate,
                                          format->BitsPerSample, extension == ".xk2");
  }
  return fail(
      util::formatMessage("error: invalid value: unsupported mark file extension [%s]", extension));
}

Result<std::string> WriteMarkFile(App& app, const std::vector<mark::Mark>& marks,
                                  const std::vector<mark::MarkGroup>& groups,
                                  const std::string& key, const std::string& markFilePath) {
  auto format = formatOf(app, key);
  if (!format) return std::unexpected(format.error());
  const auto filePath = util::systemPath(markFilePath);
  if (!filePath) return std::unexpected(filePath.error());
  // Every field and label is converted before the file is truncated, so a label that Shift JIS
  // cannot hold does not cost the user the marks saved there before.
  auto bytes = mark::WriteMarkFileForXK3(groups, marks, *format);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = util::writeWholeFile(*filePath, *bytes); !written) {
    return std::unexpected(written.error());
  }
  return markFilePath;
}

}  // namespace kelmiro::app
