/*
 * Turns JSON values into C++ values, or into a text naming what was found and what was expected.
 * The integer readers check the kind first and the range second, so a wrong kind gives "invalid
 * type" and a number that does not fit gives "invalid value". They build on as_unsigned and
 * read_i64, which settle the library's two storage forms for whole numbers, signed and unsigned.
 * record_fields only splits a record into members; their types are left to the caller.
 */
#include "engine/json/json_read.h"

#include <glib.h>

#include <limits>

namespace corvel::json_read {

std::string printable(const std::string& text) {
  if (g_utf8_validate_len(text.data(), text.size(), nullptr)) return text;
  // glib counts a NUL byte within the length as invalid too, so it is replaced here and cannot cut
  // the C string short.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

std::string quoted(const std::string& text) {
  // The replace handler substitutes U+FFFD for invalid UTF-8, where the default one would throw in
  // the middle of wording an error.
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::string: return "string " + quoted(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string lower(const std::string& text) {
  // g_utf8_strdown needs valid UTF-8. Other text, including any with a NUL byte, has only its
  // ASCII letters lowered and keeps its remaining bytes.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    std::string out = text;
    for (char& c : out) c = g_ascii_tolower(c);
    return out;
  }
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(down);
  g_free(down);
  return out;
}

std::string short_array(size_t length, std::string_view record, size_t fields) {
  return "invalid length " + std::to_string(length) + ", expected struct " + std::string(record) + " with " +
         std::to_string(fields) + " elements";
}

std::string long_array(size_t length) {
  return "invalid length " + std::to_string(length) + ", expected fewer elements in array";
}

Read<std::vector<json>> record_fields(const json& v, std::string_view record,
                                      std::initializer_list<std::string_view> fields) {
  std::vector<json> out;
  if (v.is_array()) {
    if (v.size() < fields.size()) return fail(short_array(v.size(), record, fields.size()));
    if (v.size() > fields.size()) return fail(long_array(v.size()));
    out.assign(v.begin(), v.end());
    return out;
  }
  if (!v.is_object()) return fail(invalid_type(v, "struct " + std::string(record)));
  // The result follows the order of the list, not of the object, so both forms can be indexed by
  // field. A member holding null counts as present.
  for (std::string_view field : fields) {
    auto member = v.find(std::string(field));
    if (member == v.end()) return fail(missing_field(field));
    out.push_back(*member);
  }
  return out;
}

std::optional<uint64_t> as_unsigned(const json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  // A value built from a signed C++ integer is stored as signed even when not negative: 5 from an
  // int passes here, -1 does not.
  if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
  return std::nullopt;
}

std::optional<uint32_t> as_u32(const json& v) {
  auto n = as_unsigned(v);
  if (!n || *n > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

Read<bool> read_bool(const json& v) {
  if (!v.is_boolean()) return fail(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Read<double> read_f64(const json& v) {
  if (!v.is_number()) return fail(invalid_type(v, "a number"));
  return v.get<double>();
}

Read<std::string> read_string(const json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<uint8_t> read_u8(const json& v) {
  // True for signed and unsigned storage alike. 1.0 is floating point and stops here, while 300
  // and -1 go on to fail the range check.
  if (!v.is_number_integer()) return fail(invalid_type(v, "u8"));
  auto n = as_unsigned(v);
  if (!n || *n > 255) return fail(invalid_value(v, "u8"));
  return static_cast<uint8_t>(*n);
}

Read<uint32_t> read_u32(const json& v) {
  if (!v.is_number_integer()) return fail(invalid_type(v, "u32"));
  auto n = as_u32(v);
  if (!n) return fail(invalid_value(v, "u32"));
  return *n;
}

Read<uint64_t> read_u64(const json& v) {
  if (!v.is_number_integer()) return fail(invalid_type(v, "u64"));
  auto n = as_unsigned(v);
  if (!n) return fail(invalid_value(v, "u64"));
  return *n;
}

Read<int64_t> read_i64(const json& v) {
  if (!v.is_number_integer()) return fail(invalid_type(v, "i64"));
  // get converts without a range check, so 9223372036854775808 would come out negative.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return fail(invalid_value(v, "i64"));
  }
  return v.get<int64_t>();
}

Read<int32_t> read_i32(const json& v) {
  if (!v.is_number_integer()) return fail(invalid_type(v, "i32"));
  // Through int64_t both limits compare as signed numbers. The error of read_i64 is dropped so
  // that the text names i32.
  auto n = read_i64(v);
  if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max()) {
    return fail(invalid_value(v, "i32"));
  }
  return static_cast<int32_t>(*n);
}

Read<std::vector<uint8_t>> read_bytes(const json& v) {
  if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
  std::vector<uint8_t> out;
  out.reserve(v.size());
  for (const json& element : v) {
    auto byte = read_u8(element);
    // The first bad element ends the reading; [1, 300] fails with the text for 300 alone.
    if (!byte) return fail(std::move(byte).error());
    out.push_back(*byte);
  }
  return out;
}

Read<json> read_any(const json& v) { return v; }

}  // namespace corvel::json_read
