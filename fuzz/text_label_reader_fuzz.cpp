// The text label reader on arbitrary bytes, with the view's seven default groups.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/mark/lbl.h"
#include "util/file.h"

using namespace kelmiro;
using namespace kelmiro::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<mark::MarkGroup> groups = [] {
    std::vector<mark::MarkGroup> list;
    for (int i = 0; i < 7; ++i) list.push_back({true, "Color" + std::to_string(i + 1), i});
    return list;
  }();
  const util::MemorySource file(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)mark::ReadMarkFileForText(file, groups);
  return 0;
}
