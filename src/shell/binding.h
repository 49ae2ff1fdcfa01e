#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "util/json_number.h"
#include "util/result.h"
#include "util/text_format.h"

namespace kelmiro::shell {

// A bound operation as the page calls it: a JSON array of arguments in, a JSON value or an
// error out. A number that its parameter cannot hold exactly (a fraction for an integer, a value
// out of the type's range) is refused before the call; other argument type errors surface as
// nlohmann::json exceptions, which the dispatcher turns into rejected calls.
using Operation = std::function<Result<nlohmann::json>(app::App&, const nlohmann::json& args)>;

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V>
struct IsStringMap<std::map<std::string, V>> : std::true_type {};

// Refuses a number that T would not hold exactly, in T itself or in the items of a list or map;
// records (settings, marks) check their own numbers when they are read. `name` says where the
// value is, for the error: "argument 3", "argument 1 item 0".
template <class T>
Status checkArgument(const nlohmann::json& value, const std::string& name) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    if (!util::holdsExactly<T>(value)) {
      return std::unexpected(util::notExactly<T>(name, value));
    }
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) return {};  // the conversion reports the wrong type
    for (size_t i = 0; i < value.size(); ++i) {
      auto checked =
          checkArgument<typename T::value_type>(value[i], name + " item " + std::to_string(i));
      if (!checked) return checked;
    }
  } else if constexpr (IsStringMap<T>::value) {
    if (!value.is_object()) return {};
    for (const auto& [key, item] : value.items()) {
      auto checked = checkArgument<typename T::mapped_type>(item, name + " key " + key);
      if (!checked) return checked;
    }
  }
  return {};
}

template <class... Args, size_t... I>
Status checkArguments([[maybe_unused]] const nlohmann::json& args, std::index_sequence<I...>) {
  Status checked;
  // Stops at the first refusal.
  (void)((checked =
              checkArgument<std::decay_t<Args>>(args.at(I), "argument " + std::to_string(I + 1))) &&
         ...);
  return checked;
}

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
    if (auto checked = detail::checkArguments<Args...>(args, std::index_sequence_for<Args...>{});
        !checked) {
      return std::unexpected(checked.error());
    }
    return detail::invoke(fn, app, args, std::index_sequence_for<Args...>{});
  };
}

// Every bound operation, by the name the page calls it with.
const std::map<std::string, Operation>& operationTable();

}  // namespace kelmiro::shell
