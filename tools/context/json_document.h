#pragma once
// JSON read with the place of every key and value, so that diagnostics can point at them. Keys
// are kept in file order and duplicates are reported instead of silently overwritten.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvel::context {

struct Place {
  size_t line = 1;    // 1-based
  size_t column = 1;  // 1-based, in bytes
};

struct JsonNode;

struct JsonMember {
  std::string key;
  Place key_place;
  // Shared so that nodes stay cheap to copy while the tree is built.
  std::shared_ptr<JsonNode> value;
};

struct JsonNode {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  Place place;
  nlohmann::json scalar;  // the value of a null, boolean, number or string
  std::vector<JsonNode> items;
  std::vector<JsonMember> members;

  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  // The member of that key, or null.
  const JsonNode* find(std::string_view key) const;
  const JsonMember* find_member(std::string_view key) const;
  // The plain value, for readers that need no places.
  nlohmann::json to_json() const;
};

struct JsonSyntaxError {
  Place place;
  std::string message;
  std::string key;  // for a duplicate key, the key
};

struct JsonDocument {
  JsonNode root;
  std::vector<JsonSyntaxError> duplicates;  // every repeated key, at its second appearance
};

// Fails with the place and kind of the first syntax error. Nesting deeper than 512 levels is
// refused rather than risking the stack.
std::variant<JsonDocument, JsonSyntaxError> parse_json_document(std::string_view text);

// Names the JSON type of a node as diagnostics write it: "an object", "a string", ...
std::string describe_kind(JsonNode::Kind kind);

}  // namespace corvel::context
