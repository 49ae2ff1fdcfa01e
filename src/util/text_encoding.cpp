#include "util/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expected>

#include "util/text_format.h"

namespace kelmiro::util {
namespace {

using util::formatMessage;

constexpr const char* kShiftJis = "CP932";

// Length of the UTF-8 sequence that starts with `lead`, 0 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One iconv descriptor per thread and direction: a descriptor keeps state between calls and
// must not be shared, and opening one per label would dominate reading a large mark file.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)), openError_(errno) {}
  ~Converter() {
    if (isOpen()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool isOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  int openError() const { return openError_; }

  // The converted bytes, or the offset in `in` where conversion stopped. `expectedSize` is a
  // first guess for the output's size; the output grows when it is too small.
  std::expected<std::string, size_t> convert(std::string_view in, size_t expectedSize) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(expectedSize + 4, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      if (errno != E2BIG) return std::unexpected(in.size() - inLeft);
      const size_t used = static_cast<size_t>(outPtr - out.data());
      out.resize(out.size() * 2);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
    }
    out.resize(static_cast<size_t>(outPtr - out.data()));
    return out;
  }

 private:
  iconv_t cd_;
  int openError_;
};

Status checkOpen(const Converter& converter) {
  if (converter.isOpen()) return {};
  return fail(formatMessage("error: Shift JIS conversion is unavailable: %s",
                            std::strerror(converter.openError())));
}

}  // namespace

size_t utf8SequenceAt(std::string_view bytes, size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const size_t length = sequenceLength(lead);
  if (length == 0 || at + length > bytes.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(bytes[at + k]) & 0xC0) != 0x80) return 0;
  }
  if (length >= 3) {
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return 0;
    }
  }
  return length;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8SequenceAt(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

Result<std::string> ConvertShiftJSBytesToUTF8Str(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  thread_local Converter decoder("UTF-8", kShiftJis);
  if (auto open = checkOpen(decoder); !open) return std::unexpected(open.error());
  // A Shift JIS byte never becomes more than three bytes of UTF-8.
  auto text = decoder.convert(bytes, bytes.size() * 3);
  if (!text)
    return fail(formatMessage("error: invalid Shift JIS bytes at offset %d", text.error()));
  return std::move(*text);
}

Result<std::string> ConvertUTF8StrToShiftJSBytes(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  if (!isValidUtf8(text)) return fail("error: the text is not valid UTF-8");
  thread_local Converter encoder(kShiftJis, "UTF-8");
  if (auto open = checkOpen(encoder); !open) return std::unexpected(open.error());
  // A character never takes more bytes in Shift JIS than in UTF-8.
  auto bytes = encoder.convert(text, text.size());
  if (!bytes) {
    const size_t at = bytes.error();
    const auto character = text.substr(at, sequenceLength(static_cast<unsigned char>(text[at])));
    return fail(formatMessage("error: [%s] cannot be encoded in Shift JIS", character));
  }
  return std::move(*bytes);
}

}  // namespace kelmiro::util
