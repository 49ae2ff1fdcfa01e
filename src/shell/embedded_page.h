#pragma once

#include <string_view>
#include <vector>

namespace kelmiro::shell {

// One file of the built page, embedded into the binary at build time.
struct EmbeddedFile {
  std::string_view path;  // URL path, beginning with "/"
  std::string_view mimeType;
  std::string_view bytes;
};

// The page's files (generated from frontend/dist by cmake/embed_page.cmake; target kelmiro_page).
const std::vector<EmbeddedFile>& embeddedPage();

}  // namespace kelmiro::shell
