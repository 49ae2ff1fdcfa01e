#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/result.h"

namespace kelmiro::util {

// Shift JIS here is Windows' code page 932, what mark files and clipboards from Windows hold:
// it keeps '\' and '~' as ASCII and has the NEC and IBM extensions (～, ①).
// Both conversions may be called from any thread.

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);
// The length of the well-formed UTF-8 sequence that starts at byte `at`; 0 when none does.
size_t utf8SequenceAt(std::string_view bytes, size_t at);

// The bytes as text: unchanged when they are valid UTF-8, otherwise decoded from Shift JIS.
// Bytes that are neither fail with an error naming the offset of the first bad byte.
Result<std::string> ConvertShiftJSBytesToUTF8Str(std::string_view bytes);

// UTF-8 text as Shift JIS bytes. A character that Shift JIS cannot hold fails the conversion
// with an error that names it.
Result<std::string> ConvertUTF8StrToShiftJSBytes(std::string_view text);

}  // namespace kelmiro::util
