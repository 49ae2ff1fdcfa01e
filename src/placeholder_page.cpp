// Stands in for the page's build (target kelmiro_page, made from frontend/dist) until that is
// wired into the build: one page that says so.
#include "shell/embedded_page.h"

namespace kelmiro::shell {

const std::vector<EmbeddedFile>& embeddedPage() {
  static const std::vector<EmbeddedFile> files = {
      {"/index.html", "text/html; charset=utf-8",
       "<!doctype html><meta charset=utf-8><title>Norvane Kelmiro 9</title>"
       "<p>The page is not built into this program.</p>"},
  };
  return files;
}

}  // namespace kelmiro::shell
