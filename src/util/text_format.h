#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelmiro::util {

// Shortest text that reads back as exactly the same double; exponent form below 1e-4 and
// from 1e6 (1e-05, 1.5e+06), as the messages and files of the system print "%v" and "%g".
std::string formatShortest(double value);

// One argument of a message template.
class FormatArg {
 public:
  enum class Kind { Integer, Real, Text };
  template <class T>
  requires(std::is_integral_v<T>) FormatArg(T v)
      : kind_(Kind::Integer), integer_(static_cast<int64_t>(v)) {}
  FormatArg(double v) : kind_(Kind::Real), real_(v) {}
  FormatArg(float v) : kind_(Kind::Real), real_(v) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), text_(v) {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  int64_t integer_ = 0;
  double real_ = 0;
  std::string_view text_;
};

// Fills a message template: %d an integer (a double is truncated), %s or %w a text,
// %v and %g a double in its shortest form, %f a double with six decimals, %% a percent sign.
std::string formatMessageArgs(std::string_view templ, std::initializer_list<FormatArg> args);

template <class... Args>
std::string formatMessage(std::string_view templ, const Args&... args) {
  return formatMessageArgs(templ, {FormatArg(args)...});
}

}  // namespace kelmiro::util
