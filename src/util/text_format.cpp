/*
 * Renders doubles and fills message templates. formatMessageArgs walks the template once, taking
 * one FormatArg per verb in order. argText chooses the rendering from the verb and the argument's
 * kind. formatShortest gives the shortest text of a double that reads back unchanged.
 */
#include "util/text_format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace kelmiro::util {

std::string formatShortest(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const double magnitude = std::fabs(value);
  const auto format = (magnitude < 1e-4 || magnitude >= 1e6) ? std::chars_format::scientific
                                                             : std::chars_format::fixed;
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  std::string text(buffer, end);
  if (format == std::chars_format::scientific) {
    // to_chars writes e+6 / e-5; the system's form has at least two exponent digits.
    const auto e = text.find('e');
    // Counts the digits after the exponent sign and pads a single digit to two, so 1.5e+6 becomes
    // 1.5e+06.
    if (text.size() - (e + 2) < 2)
      text.insert(text.begin() + static_cast<std::ptrdiff_t>(e + 2), '0');
  }
  return text;
}

namespace {

std::string integerText(const FormatArg& arg) {
  switch (arg.kind()) {
    case FormatArg::Kind::Integer:
      return std::to_string(arg.integer());
    case FormatArg::Kind::Real:
      // A double is truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
      return std::to_string(static_cast<int64_t>(arg.real()));
    case FormatArg::Kind::Text:
      return std::string(arg.text());
  }
  return {};
}

double realValue(const FormatArg& arg) {
  return arg.kind() == FormatArg::Kind::Integer ? static_cast<double>(arg.integer()) : arg.real();
}

std::string argText(char verb, const FormatArg& arg) {
  // A text argument prints as it is under any verb, so %d given "x" gives x.
  if (arg.kind() == FormatArg::Kind::Text) return std::string(arg.text());
  switch (verb) {
    case 'd':
      return integerText(arg);
    case 'f': {
      char buffer[512];
      std::snprintf(buffer, sizeof buffer, "%f", realValue(arg));
      return buffer;
    }
    default:
      // Any other verb (%s, %w, %v, %g or an unknown letter) prints an integer in decimal and a
      // double in its shortest form.
      return arg.kind() == FormatArg::Kind::Integer ? std::to_string(arg.integer())
                                                    : formatShortest(arg.real());
  }
}

}  // namespace

std::string formatMessageArgs(std::string_view templ, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    // A '%' at the very end of the template is copied as it is.
    if (c != '%' || i + 1 == templ.size()) {
      out += c;
      continue;
    }
    const char verb = templ[++i];
    if (verb == '%') {
      out += '%';
      continue;
    }
    // Too few arguments leave a marker such as %!d(MISSING); arguments left over are dropped.
    if (next == args.end()) {
      out += "%!";
      out += verb;
      out += "(MISSING)";
      continue;
    }
    out += argText(verb, *next++);
  }
  return out;
}

}  // namespace kelmiro::util
