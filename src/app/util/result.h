#pragma once

#include <expected>
#include <string>
#include <utility>

namespace kelmiro {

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

}  // namespace kelmiro
