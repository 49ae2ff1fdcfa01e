# Turns every file of the built page into a byte array and writes the lookup table behind
# kelmiro::shell::embeddedPage() (src/shell/embedded_page.h).
#
#   cmake -DDIST_DIR=<built page folder> -DOUTPUT=<generated .cpp> -P embed_page.cmake
#
# The output is rewritten only when its text changes, so an unchanged page compiles nothing.

if(NOT DIST_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "embed_page.cmake needs -DDIST_DIR=... and -DOUTPUT=...")
endif()
if(NOT EXISTS "${DIST_DIR}/index.html")
  message(FATAL_ERROR "embed_page.cmake: ${DIST_DIR} holds no index.html; did the page build fail?")
endif()

function(mime_type_of path result)
  get_filename_component(ext "${path}" LAST_EXT)
  string(TOLOWER "${ext}" ext)
  set(types
      ".html=text/html\; charset=utf-8" ".js=text/javascript\; charset=utf-8"
      ".mjs=text/javascript\; charset=utf-8" ".css=text/css\; charset=utf-8"
      ".json=application/json" ".map=application/json" ".svg=image/svg+xml" ".png=image/png"
      ".jpg=image/jpeg" ".ico=image/x-icon" ".webp=image/webp" ".woff2=font/woff2"
      ".woff=font/woff" ".ttf=font/ttf" ".wasm=application/wasm"
      ".txt=text/plain\; charset=utf-8")
  set(type "application/octet-stream")
  foreach(entry IN LISTS types)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} key)
    if(key STREQUAL ext)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${entry}" ${at} -1 type)
      break()
    endif()
  endforeach()
  set(${result} "${type}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIST_DIR}" "${DIST_DIR}/*")
list(SORT files)

string(REPEAT "[0-9a-f][0-9a-f]" 24 line_pattern)
set(arrays "")
set(entries "")
set(index 0)
foreach(relative IN LISTS files)
  file(READ "${DIST_DIR}/${relative}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  mime_type_of("${relative}" mime)
  # URL paths and MIME types are plain ASCII here; escape what a C++ string literal needs.
  string(REPLACE "\\" "\\\\" url "/${relative}")
  string(REPLACE "\"" "\\\"" url "${url}")
  if(hex_length EQUAL 0)
    string(APPEND entries "      {\"${url}\", \"${mime}\", std::string_view()},\n")
  else()
    # 24 bytes to a line keeps the generated file readable.
    string(REGEX REPLACE "(${line_pattern})" "\\1\n" lines "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${lines}")
    string(APPEND arrays "// ${url}\nconst unsigned char kFile${index}[] = {\n${bytes}};\n\n")
    string(APPEND entries
           "      {\"${url}\", \"${mime}\", {reinterpret_cast<const char*>(kFile${index}), sizeof kFile${index}}},\n")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from the built page by cmake/embed_page.cmake. Do not edit.
#include \"shell/embedded_page.h\"

namespace kelmiro::shell {
namespace {

${arrays}}  // namespace

const std::vector<EmbeddedFile>& embeddedPage() {
  static const std::vector<EmbeddedFile> files = {
${entries}  };
  return files;
}

}  // namespace kelmiro::shell
")

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
