#pragma once

#include <expected>
#include <string>
#include <utility>

namespace kelmiro::util {

// A failure as a value: the text is what the view sees as the rejected call's value.
struct Error {
  std::string text;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error{std::move(text)});
}

}  // namespace kelmiro::util

// The failure vocabulary is every module's: usable without the util:: prefix.
namespace kelmiro {
using util::Error;
using util::fail;
using util::Result;
using util::Status;
}  // namespace kelmiro
