#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/util/result.h"
#include "app/util/text_format.h"

namespace kelmiro::shell {

// A bound operation as the page calls it: a JSON array of arguments in, a JSON value or an
// error out. Argument type errors surface as nlohmann::json exceptions, which the dispatcher
// turns into rejected calls.
using Operation = std::function<Result<nlohmann::json>(app::App&, const nlohmann::json& args)>;

namespace detail {

template <class T>
struct IsExpected : std::false_type {};
template <class T>
struct IsExpected<std::expected<T, Error>> : std::true_type {};

template <class R>
Result<nlohmann::json> toJsonResult(R&& result) {
  using Plain = std::decay_t<R>;
  if constexpr (IsExpected<Plain>::value) {
    if (!result) return std::unexpected(result.error());
    if constexpr (std::is_void_v<typename Plain::value_type>) {
      return nlohmann::json();
    } else {
      return nlohmann::json(std::move(*result));
    }
  } else {
    return nlohmann::json(std::forward<R>(result));
  }
}

template <class R, class... Args, size_t... I>
Result<nlohmann::json> invoke(R (*fn)(app::App&, Args...), app::App& app,
                              const nlohmann::json& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(app, args.at(I).template get<std::decay_t<Args>>()...);
    return nlohmann::json();
  } else {
    return toJsonResult(fn(app, args.at(I).template get<std::decay_t<Args>>()...));
  }
}

}  // namespace detail

template <class R, class... Args>
Operation bindOperation(R (*fn)(app::App&, Args...)) {
  return [fn](app::App& app, const nlohmann::json& args) -> Result<nlohmann::json> {
    const size_t given = args.is_array() ? args.size() : 0;
    if (!args.is_array() || given != sizeof...(Args)) {
      return fail(util::formatMessage("error: invalid value: arguments %d; expected %d;", given,
                                      sizeof...(Args)));
    }
    return detail::invoke(fn, app, args, std::index_sequence_for<Args...>{});
  };
}

// Every bound operation, by the name the page calls it with.
const std::map<std::string, Operation>& operationTable();

}  // namespace kelmiro::shell
