#pragma once
// The shape of a file kind as one table: the compiler checks files against it, with a diagnostic
// at the place of each fault, and writes the JSON Schema editors use from the same table.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/context/diagnostic.h"
#include "tools/context/json_document.h"

namespace corvel::context {

struct Shape;
using ShapeRef = std::shared_ptr<const Shape>;

struct Field {
  std::string key;
  ShapeRef shape;
  bool required = false;
};

// A further check of a value that has the right JSON type: the problem in words, or nothing.
using ValueCheck = std::function<std::optional<std::string>(const nlohmann::json&)>;

struct Shape {
  enum class Kind {
    Any,
    Boolean,
    Number,
    String,
    Array,
    Object,  // fixed keys
    Map,     // any keys, one value shape
    OneOf,   // the first alternative whose JSON type fits
    Window,  // the window options record, read by the engine's own reader
  };
  Kind kind = Kind::Any;
  std::string description;
  std::vector<std::string> names;       // String: the accepted values, when limited
  std::vector<std::string> name_notes;  // String: a description per accepted value, when given
  ShapeRef item;                        // Array items, Map values
  std::vector<Field> fields;            // Object
  std::vector<ShapeRef> alternatives;   // OneOf
  ValueCheck check;
  std::string noun = "value";  // String: what an accepted value is, in diagnostics
  std::string pattern;  // String: a regular expression the schema states (the check enforces it)
};

// Builders for the tables.
ShapeRef any(std::string description = {});
ShapeRef boolean(std::string description = {});
ShapeRef number(std::string description = {});
ShapeRef text(std::string description = {}, ValueCheck check = {}, std::string pattern = {});
ShapeRef names(std::vector<std::string> accepted, std::string description = {});
ShapeRef array(ShapeRef item, std::string description = {});
ShapeRef object(std::vector<Field> fields, std::string description = {});
ShapeRef map(ShapeRef value, std::string description = {});
ShapeRef one_of(std::vector<ShapeRef> alternatives, std::string description = {});
ShapeRef window_options(std::string description = {});
// A scope value of an access entry: a boolean, number or string, or a list or map of them,
// nested up to four levels (null has no scope form).
ShapeRef scope_value(std::string description = {});

// Checks `node` and everything under it, reporting each fault once. `key` names the node.
void check_shape(const JsonNode& node, const Shape& shape, const std::string& file, const std::string& key,
                 Diagnostics& diagnostics);

// The JSON Schema (draft 7) of a file of this shape.
nlohmann::json schema_of(const Shape& shape, const std::string& title);

// "app.windows" + "[0]", "app" + "windows".
std::string child_key(const std::string& parent, const std::string& key);
std::string item_key(const std::string& parent, size_t index);

}  // namespace corvel::context
