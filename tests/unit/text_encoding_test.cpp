/*
 * Tests the conversions between Shift JIS (code page 932) bytes and UTF-8 text, and the UTF-8
 * validator. Each conversion returns a result holding either the converted string or an error, and
 * the tests compare the error's text exactly. Decoding first keeps input that is already valid
 * UTF-8 and reads anything else as code page 932. The last test round-trips text on four threads
 * at once.
 */
#include "util/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kelmiro::util {
namespace {

TEST(ShiftJisDecoding, KeepsUtf8AndDecodesWindowsShiftJis) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"A\\~", "A\\~"},
      {"\xE3\x81\x82\xE3\x81\x84", "あい"},  // UTF-8 is taken as it is
      {"\x82\xA0\x82\xA2", "あい"},
      {"\x95\x5C", "表"},        // a second byte that is '\' in ASCII
      {"\xB1", "ｱ"},             // half-width katakana
      {"\x82\xA0\\~", "あ\\~"},  // code page 932 keeps '\' and '~' as ASCII
      {"\x81\x60\x87\x40", "～①"},
  };
  for (const auto& c : cases) {
    auto text = ConvertShiftJSBytesToUTF8Str(c.bytes);
    // The message after << is built only when the assertion fails, so error() is read only on an
    // error result.
    ASSERT_TRUE(text.has_value()) << c.text << ": " << text.error().text;
    EXPECT_EQ(*text, c.text);
  }
}

// The offset is where the bytes that cannot be decoded begin: in "ab\x80" the two ASCII bytes pass
// and offset 2 is the bad byte, and in the third case the first two bytes form a valid pair, so
// decoding fails at offset 2.
TEST(ShiftJisDecoding, BytesThatAreNeitherFailWithTheOffset) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"\x82", "error: invalid Shift JIS bytes at offset 0"},  // lead byte cut off
      {"ab\x80", "error: invalid Shift JIS bytes at offset 2"},
      {"\x82\xA0\xFD", "error: invalid Shift JIS bytes at offset 2"},
  };
  for (const auto& c : cases) {
    auto text = ConvertShiftJSBytesToUTF8Str(c.bytes);
    ASSERT_FALSE(text.has_value()) << c.error;
    EXPECT_EQ(text.error().text, c.error);
  }
}

// Encoding mirrors the decode cases: ASCII, including '\' and '~', passes byte for byte, a
// character outside code page 932 fails with that character quoted in brackets, and text that is
// not valid UTF-8 fails before any encoding.
TEST(ShiftJisEncoding, EncodesWhatCodePage932HoldsAndNamesWhatItDoesNot) {
  EXPECT_EQ(ConvertUTF8StrToShiftJSBytes("").value(), "");
  EXPECT_EQ(ConvertUTF8StrToShiftJSBytes("Color1\\~").value(), "Color1\\~");
  EXPECT_EQ(ConvertUTF8StrToShiftJSBytes("あ表ｱ～①").value(),
            "\x82\xA0\x95\x5C\xB1\x81\x60\x87\x40");

  auto emoji = ConvertUTF8StrToShiftJSBytes("a😀b");
  ASSERT_FALSE(emoji.has_value());
  EXPECT_EQ(emoji.error().text, "error: [😀] cannot be encoded in Shift JIS");

  auto broken = ConvertUTF8StrToShiftJSBytes("\xE3\x81");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().text, "error: the text is not valid UTF-8");
}

TEST(Utf8Validation, RefusesMalformedSequences) {
  // The valid string holds sequences of one, two, three and four bytes, and the last is the
  // highest four-byte sequence accepted.
  EXPECT_TRUE(isValidUtf8("a\xC2\xA5\xE3\x81\x82\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"));
  for (const std::string bad : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                "\xE3\x81", "\x81", "\xE3\x41\x82", "\xF8\x88\x80\x80\x80"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << testing::PrintToString(bad);
  }
}

// Each thread converts with descriptors of its own; run under ThreadSanitizer too.
TEST(ShiftJisEncoding, ConcurrentConversionsDoNotInterfere) {
  std::vector<std::thread> threads;
  // Each thread writes only its own counter, so no lock is needed and a race detector has nothing
  // to report.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 2000; ++i) {
        // The offsets t * 10000 keep every thread's texts distinct.
        const std::string text = "ラベル" + std::to_string(t * 10000 + i);
        auto bytes = ConvertUTF8StrToShiftJSBytes(text);
        // If encoding fails, back is that same error, so the case counts as a failure without
        // decoding.
        auto back = bytes ? ConvertShiftJSBytesToUTF8Str(*bytes) : bytes;
        if (!back || *back != text) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kelmiro::util
