#pragma once
// Reading a value of any C++ type from JSON, with failures in the readers' own words ("invalid
// type: string \"a\", expected u32"), never the JSON library's exception texts: a command's
// arguments of plain types, containers of them, and an application's own types that have an
// nlohmann `from_json`.
#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/json/json_read.h"

namespace corvel::json_read {

template <class T>
Read<T> read_as(const json& v);

namespace read_as_detail {

template <class T, class = void>
struct HasReader : std::false_type {};
template <class T>
struct HasReader<T, std::void_t<decltype(Reader<T>::read(std::declval<const json&>()))>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T, class H, class E, class A>
struct IsStringMap<std::unordered_map<std::string, T, H, E, A>> : std::true_type {};

// "u16", "i8", ...: the integer types the readers name.
template <class T>
std::string integer_name() {
  return (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
}

template <class T>
Read<T> read_integer(const json& v) {
  const std::string name = integer_name<T>();
  if (!v.is_number_integer()) return fail(invalid_type(v, name));
  if constexpr (std::is_signed_v<T>) {
    auto n = read_i64(v);
    if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max()) {
      return fail(invalid_value(v, name));
    }
    return static_cast<T>(*n);
  } else {
    auto n = as_unsigned(v);
    if (!n || *n > std::numeric_limits<T>::max()) return fail(invalid_value(v, name));
    return static_cast<T>(*n);
  }
}

// The unqualified name of an application's type, as its errors say it ("Person").
std::string type_name(const std::type_info& type);
// Why an application's own `from_json` refused `v`, without the library's text.
std::string foreign_failure(const json& v, const std::string& type, const std::exception& error);

}  // namespace read_as_detail

template <class T>
Read<T> read_as(const json& v) {
  using namespace read_as_detail;
  if constexpr (HasReader<T>::value) {
    return Reader<T>::read(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(v);
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer<T>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    const char* name = sizeof(T) == 4 ? "f32" : "f64";
    if (!v.is_number()) return fail(invalid_type(v, name));
    // Out of the type's range the conversion is undefined: such a number is refused.
    const double n = v.get<double>();
    if (n > std::numeric_limits<T>::max() || n < std::numeric_limits<T>::lowest()) return fail(invalid_value(v, name));
    return static_cast<T>(n);
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) return T();
    auto inner = read_as<typename T::value_type>(v);
    if (!inner) return fail(std::move(inner).error());
    return T(std::move(inner).value());
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
    T out;
    out.reserve(v.size());
    for (const json& element : v) {
      auto read = read_as<typename T::value_type>(element);
      if (!read) return fail(std::move(read).error());
      out.push_back(std::move(read).value());
    }
    return out;
  } else if constexpr (IsStringMap<T>::value) {
    if (!v.is_object()) return fail(invalid_type(v, "a map"));
    T out;
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto read = read_as<typename T::mapped_type>(it.value());
      if (!read) return fail(std::move(read).error());
      out.emplace(it.key(), std::move(read).value());
    }
    return out;
  } else {
    try {
      return v.get<T>();
    } catch (const std::exception& error) {
      return fail(foreign_failure(v, type_name(typeid(T)), error));
    }
  }
}

}  // namespace corvel::json_read
