#pragma once
// Strict readers of JSON values sent by pages and configuration. Each answers its value or a
// plain text saying what was found and what was expected; callers wrap the text in their error.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/error.h"

namespace corvel::json_read {

using nlohmann::json;

template <class T>
using Read = Result<T, std::string>;

template <class R>
struct ValueOf;
template <class T>
struct ValueOf<Read<T>> {
  using type = T;
};

// ---- texts -----------------------------------------------------------------------------------

// Error texts end up in JSON answers, whose writer refuses invalid UTF-8.
std::string printable(const std::string& text);
std::string quoted(const std::string& text);
// How a value of the wrong kind is named: "string \"a\"", "integer `3`", "sequence", "map"...
std::string describe(const json& value);
std::string invalid_type(const json& value, std::string_view expected);
std::string invalid_value(const json& value, std::string_view expected);
std::string missing_field(std::string_view key);

template <class Names>
std::string name_list(const Names& names) {
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += ", ";
    out += "`" + std::string(name) + "`";
  }
  return out;
}

template <class Names>
std::string unknown_field(const std::string& key, const Names& forms) {
  return "unknown field `" + printable(key) + "`, expected one of " + name_list(forms);
}

template <class Names>
std::string unknown_variant(const std::string& text, const Names& names) {
  return "unknown variant `" + printable(text) + "`, expected one of " + name_list(names);
}

// Case-insensitive reads compare the lower-cased text.
std::string lower(const std::string& text);

// A record given as an array with too few or too many elements.
std::string short_array(size_t length, std::string_view record, size_t fields);
std::string long_array(size_t length);

// ---- scalars ---------------------------------------------------------------------------------

std::optional<uint64_t> as_unsigned(const json& v);
std::optional<uint32_t> as_u32(const json& v);

Read<bool> read_bool(const json& v);
Read<double> read_f64(const json& v);
Read<std::string> read_string(const json& v);
Read<uint8_t> read_u8(const json& v);
Read<uint32_t> read_u32(const json& v);
Read<int32_t> read_i32(const json& v);
Read<int64_t> read_i64(const json& v);
Read<uint64_t> read_u64(const json& v);
// An array of integers 0-255.
Read<std::vector<uint8_t>> read_bytes(const json& v);
// Any value, as sent.
Read<json> read_any(const json& v);

// ---- records and names -----------------------------------------------------------------------

// The members of a record, in field order, from its object form (every field required, other keys
// ignored) or its array form (exactly one element per field).
Read<std::vector<json>> record_fields(const json& v, std::string_view record,
                                      std::initializer_list<std::string_view> fields);

// A string naming one value of a table, compared exactly.
template <class E>
struct Named {
  std::string_view name;
  E value;
};

template <class E, size_t N>
Read<E> read_named(const json& v, const std::array<Named<E>, N>& table) {
  if (!v.is_string()) return fail(invalid_type(v, "a string"));
  const auto& text = v.get_ref<const std::string&>();
  for (const auto& entry : table) {
    if (entry.name == text) return entry.value;
  }
  std::array<std::string_view, N> names;
  for (size_t i = 0; i < N; ++i) names[i] = table[i].name;
  return fail(unknown_variant(text, names));
}

// Null is absent; anything else goes to the member's own reader.
template <auto Reader>
auto read_optional(const json& v) -> Read<std::optional<typename ValueOf<decltype(Reader(v))>::type>> {
  using T = typename ValueOf<decltype(Reader(v))>::type;
  if (v.is_null()) return std::optional<T>();
  auto read = Reader(v);
  if (!read) return fail(std::move(read).error());
  return std::optional<T>(std::move(read).value());
}

// The reader for a plain type, so that arguments of these types need no reader named.
template <class T>
struct Reader;
template <> struct Reader<bool> { static Read<bool> read(const json& v) { return read_bool(v); } };
template <> struct Reader<double> { static Read<double> read(const json& v) { return read_f64(v); } };
template <> struct Reader<std::string> { static Read<std::string> read(const json& v) { return read_string(v); } };
template <> struct Reader<uint8_t> { static Read<uint8_t> read(const json& v) { return read_u8(v); } };
template <> struct Reader<uint32_t> { static Read<uint32_t> read(const json& v) { return read_u32(v); } };
template <> struct Reader<int32_t> { static Read<int32_t> read(const json& v) { return read_i32(v); } };
template <> struct Reader<int64_t> { static Read<int64_t> read(const json& v) { return read_i64(v); } };
template <> struct Reader<uint64_t> { static Read<uint64_t> read(const json& v) { return read_u64(v); } };
template <> struct Reader<std::vector<uint8_t>> {
  static Read<std::vector<uint8_t>> read(const json& v) { return read_bytes(v); }
};
template <> struct Reader<json> { static Read<json> read(const json& v) { return read_any(v); } };

}  // namespace corvel::json_read
