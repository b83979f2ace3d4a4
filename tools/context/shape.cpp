/*
 * Shapes are immutable trees assembled by the builder functions and then walked for two purposes.
 * check_shape descends a parsed JSON file alongside a shape, extending a dotted key path as it
 * goes and reporting faults into the caller's Diagnostics instead of stopping at the first.
 * schema_of walks the same tree without a file and emits a JSON Schema. Window options are the
 * exception to the table: their keys, values and schema come from the engine's window config
 * functions. A rule added to one walk needs its counterpart in the other, or editors and the
 * checker will disagree.
 */
#include "tools/context/shape.h"

#include <algorithm>
#include <set>

#include "engine/config/window_config.h"

namespace corvel::context {
namespace {

using nlohmann::json;

// The result is shared and const, so one shape can sit in several tables, or twice in one, without
// copying.
ShapeRef make(Shape shape) { return std::make_shared<const Shape>(std::move(shape)); }

// Compares the outermost JSON type only; contents are left to check_shape. OneOf answers false
// because its alternatives are tried beforehand, so a OneOf that gets this far has matched none of
// them.
bool fits(const JsonNode& node, Shape::Kind kind) {
  switch (kind) {
    case Shape::Kind::Any: return true;
    case Shape::Kind::Boolean: return node.kind == JsonNode::Kind::Boolean;
    case Shape::Kind::Number: return node.kind == JsonNode::Kind::Number;
    case Shape::Kind::String: return node.kind == JsonNode::Kind::String;
    case Shape::Kind::Array: return node.kind == JsonNode::Kind::Array;
    case Shape::Kind::Object:
    case Shape::Kind::Map:
    case Shape::Kind::Window: return node.kind == JsonNode::Kind::Object;
    case Shape::Kind::OneOf: return false;
  }
  return false;
}

// Worded to follow "expected " in a message. Above 12 accepted names the list is replaced by the
// noun; check_shape uses the same limit, so change both together.
std::string expected(const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::Any: return "any value";
    case Shape::Kind::Boolean: return "a boolean";
    case Shape::Kind::Number: return "a number";
    case Shape::Kind::String:
      if (shape.names.size() > 12) return "a known " + shape.noun;
      return shape.names.empty() ? "a string" : "one of " + one_of(shape.names);
    case Shape::Kind::Array: return "an array";
    case Shape::Kind::Object:
    case Shape::Kind::Map: return "an object";
    case Shape::Kind::Window: return "an object of window options";
    case Shape::Kind::OneOf: {
      std::string out;
      for (size_t i = 0; i < shape.alternatives.size(); ++i) {
        // Three alternatives read "a boolean, a number or a string": a comma before the second, "
        // or " before the last.
        if (i > 0) out += i + 1 == shape.alternatives.size() ? " or " : ", ";
        out += expected(*shape.alternatives[i]);
      }
      return out;
    }
  }
  return "a value";
}

// `key` is the full path including the unknown member, while the place is that of the key itself,
// not its value.
void unknown_key(const JsonMember& member, const std::vector<std::string>& known, const std::string& file,
                 const std::string& key, Diagnostics& diagnostics) {
  std::string message = "unknown key `" + member.key + "`";
  if (known.empty()) {
    message += "; this object takes no keys";
  } else {
    message += "; expected one of " + one_of(known) + " (closest: " + one_of(closest(member.key, known)) + ")";
  }
  diagnostics.error(file, member.key_place, key, message);
}

// Two passes: the first goes over the members present and catches unknown keys and bad values, the
// second goes over the fields and catches absent ones. A misspelt required key therefore yields
// two errors, one for the unknown spelling and one for the missing key.
void check_object(const JsonNode& node, const Shape& shape, const std::string& file, const std::string& key,
                  Diagnostics& diagnostics) {
  std::vector<std::string> known;
  for (const Field& field : shape.fields) known.push_back(field.key);
  for (const JsonMember& member : node.members) {
    const Field* field = nullptr;
    for (const Field& candidate : shape.fields) {
      if (candidate.key == member.key) field = &candidate;
    }
    const std::string member_key = child_key(key, member.key);
    if (!field) {
      unknown_key(member, known, file, member_key, diagnostics);
      continue;
    }
    check_shape(*member.value, *field->shape, file, member_key, diagnostics);
  }
  for (const Field& field : shape.fields) {
    if (field.required && !node.find(field.key)) {
      // An absent key has no place of its own, so the error points at the enclosing object while
      // the path names the missing child.
      diagnostics.error(file, node.place, child_key(key, field.key),
                        "missing key `" + field.key + "`; expected " + expected(*field.shape));
    }
  }
}

// The engine reads window options; its reader's texts name what was wrong with a value.
void check_window(const JsonNode& node, const std::string& file, const std::string& key, Diagnostics& diagnostics) {
  // Holds canonical names, not the spellings in the file, so two different forms of one option
  // collide here.
  std::set<std::string_view> seen;
  std::vector<std::string> forms;
  for (std::string_view form : window_config_key_forms()) forms.emplace_back(form);
  for (const JsonMember& member : node.members) {
    const std::string member_key = child_key(key, member.key);
    const auto canonical = window_config_canonical_key(member.key);
    if (!canonical) {
      diagnostics.error(file, member.key_place, member_key,
                        "unknown window option `" + member.key + "`; closest known: " +
                            one_of(closest(member.key, forms)));
      continue;
    }
    if (!seen.insert(*canonical).second) {
      diagnostics.error(file, member.key_place, member_key,
                        "duplicate key: `" + std::string(*canonical) + "` is already given in another form");
      continue;
    }
    // Each option is read alone in a one-member object, so a failure can be pinned to that value
    // and does not hide faults in later options. The reader consequently sees no combinations of
    // options here.
    auto read = window_config_from_json(json::object({{member.key, member.value->to_json()}}));
    if (!read) {
      diagnostics.error(file, member.value->place, member_key, read.error().payload().at(0));
    } else if (*canonical == "url" && read->url.kind == WebviewUrl::Kind::AppPath &&
               read->url.value.find("://") != std::string::npos) {
      // The reader takes any text that is not an absolute URL as a page of the embedded assets;
      // in a configuration file such a text is a mistyped address.
      diagnostics.error(file, member.value->place, member_key,
                        "\"" + read->url.value +
                            "\" is not an absolute URL, so it would be loaded as an embedded asset path");
    }
  }
}

// Accepted names take precedence: a pattern is written only when there are none. When name_notes
// is filled it is indexed in step with names, so it must have an entry for each name.
json string_schema(const Shape& shape) {
  if (shape.names.empty()) {
    json out = {{"type", "string"}};
    if (!shape.pattern.empty()) out["pattern"] = shape.pattern;
    return out;
  }
  if (shape.name_notes.empty()) return {{"type", "string"}, {"enum", shape.names}};
  json choices = json::array();
  for (size_t i = 0; i < shape.names.size(); ++i) {
    choices.push_back({{"const", shape.names[i]}, {"description", shape.name_notes[i]}});
  }
  return {{"type", "string"}, {"anyOf", choices}};
}

// Shared sub-shapes are written out in full at each use, with no references between them. A
// shape's `check` has no counterpart in the output; for strings, `pattern` is the part of such a
// rule that can be stated.
json schema_json(const Shape& shape) {
  json out;
  switch (shape.kind) {
    // An empty schema object accepts anything. A default-constructed json would be written as
    // null, which is not a schema.
    case Shape::Kind::Any: out = json::object(); break;
    case Shape::Kind::Boolean: out = {{"type", "boolean"}}; break;
    case Shape::Kind::Number: out = {{"type", "number"}}; break;
    case Shape::Kind::String: out = string_schema(shape); break;
    case Shape::Kind::Array: out = {{"type", "array"}, {"items", schema_json(*shape.item)}}; break;
    case Shape::Kind::Map: out = {{"type", "object"}, {"additionalProperties", schema_json(*shape.item)}}; break;
    case Shape::Kind::Window: out = window_config_schema(); break;
    case Shape::Kind::Object: {
      json properties = json::object();
      json required = json::array();
      for (const Field& field : shape.fields) {
        properties[field.key] = schema_json(*field.shape);
        if (field.required) required.push_back(field.key);
      }
      // Closing the object to other keys matches the unknown-key error of check_object.
      out = {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
      if (!required.empty()) out["required"] = required;
      break;
    }
    case Shape::Kind::OneOf: {
      json choices = json::array();
      for (const ShapeRef& alternative : shape.alternatives) choices.push_back(schema_json(*alternative));
      out = {{"anyOf", choices}};
      break;
    }
  }
  // Runs after the switch so it applies to every kind; on a window shape it replaces a top-level
  // description from the engine's schema.
  if (!shape.description.empty()) out["description"] = shape.description;
  return out;
}

}  // namespace

ShapeRef any(std::string description) { return make({.kind = Shape::Kind::Any, .description = std::move(description)}); }
ShapeRef boolean(std::string description) {
  return make({.kind = Shape::Kind::Boolean, .description = std::move(description)});
}
ShapeRef number(std::string description) {
  return make({.kind = Shape::Kind::Number, .description = std::move(description)});
}
// Designated initializers must follow the order of the members in Shape, here and in the other
// builders; reordering the struct breaks them.
ShapeRef text(std::string description, ValueCheck check, std::string pattern) {
  return make({.kind = Shape::Kind::String,
               .description = std::move(description),
               .check = std::move(check),
               .pattern = std::move(pattern)});
}
// An empty `accepted` places no limit: the check and the schema then both treat the shape as a
// plain string.
ShapeRef names(std::vector<std::string> accepted, std::string description) {
  return make({.kind = Shape::Kind::String, .description = std::move(description), .names = std::move(accepted)});
}
ShapeRef array(ShapeRef item, std::string description) {
  return make({.kind = Shape::Kind::Array, .description = std::move(description), .item = std::move(item)});
}
// With no fields, the shape accepts just the empty object.
ShapeRef object(std::vector<Field> fields, std::string description) {
  return make({.kind = Shape::Kind::Object, .description = std::move(description), .fields = std::move(fields)});
}
ShapeRef map(ShapeRef value, std::string description) {
  return make({.kind = Shape::Kind::Map, .description = std::move(description), .item = std::move(value)});
}
ShapeRef one_of(std::vector<ShapeRef> alternatives, std::string description) {
  return make({.kind = Shape::Kind::OneOf,
               .description = std::move(description),
               .alternatives = std::move(alternatives)});
}
// Built from the inside out: the core takes scalars only, and each of the four passes adds one
// layer of list or map. [[[[1]]]] passes, while a fifth bracket reaches the core and is reported.
// Only the outermost layer carries the description. Each layer uses the previous one twice, so the
// schema holds 16 copies of the core, and every further level doubles that.
ShapeRef scope_value(std::string description) {
  ShapeRef value = one_of({boolean(), number(), text()});
  for (int level = 0; level < 4; ++level) {
    value = one_of({boolean(), number(), text(), array(value), map(value)}, level == 3 ? description : "");
  }
  return value;
}
ShapeRef window_options(std::string description) {
  return make({.kind = Shape::Kind::Window, .description = std::move(description)});
}

// An empty parent is the root of the file, so "windows" there stays "windows" with no leading dot.
std::string child_key(const std::string& parent, const std::string& key) {
  return parent.empty() ? key : parent + "." + key;
}

std::string item_key(const std::string& parent, size_t index) { return parent + "[" + std::to_string(index) + "]"; }

void check_shape(const JsonNode& node, const Shape& shape, const std::string& file, const std::string& key,
                 Diagnostics& diagnostics) {
  // The choice rests on JSON type alone and is final: faults inside the chosen alternative do not
  // lead to trying the next. Alternatives should therefore differ in JSON type (Object, Map and
  // Window all count as objects), and a nested OneOf, entered without a test, belongs last.
  if (shape.kind == Shape::Kind::OneOf) {
    for (const ShapeRef& alternative : shape.alternatives) {
      if (alternative->kind == Shape::Kind::OneOf || fits(node, alternative->kind)) {
        return check_shape(node, *alternative, file, key, diagnostics);
      }
    }
  }
  // Also reached by a OneOf with no fitting alternative; a null scope value gives "expected a
  // boolean, a number, a string, an array or an object". Returning here matters, since the code
  // below reads the node as the type the shape promises.
  if (!fits(node, shape.kind)) {
    diagnostics.error(file, node.place, key, "expected " + expected(shape) + ", found " + describe_kind(node.kind));
    return;
  }
  // Remembers how many diagnostics existed before this node, so that faults from elsewhere in the
  // file do not suppress its check.
  const size_t before = diagnostics.all().size();
  switch (shape.kind) {
    case Shape::Kind::String: {
      const std::string& value = node.scalar.get_ref<const std::string&>();
      if (!shape.names.empty() && std::find(shape.names.begin(), shape.names.end(), value) == shape.names.end()) {
        // Long lists (permission identifiers) are left to the closest matches.
        std::string message = "unknown " + shape.noun + " \"" + value + "\"";
        // With 12 names or fewer the message lists them all and adds the closest; with 13 it gives
        // the closest alone.
        if (shape.names.size() <= 12) message += "; expected " + expected(shape);
        diagnostics.error(file, node.place, key, message + "; closest known: " + one_of(closest(value, shape.names)));
      }
      break;
    }
    case Shape::Kind::Array:
      for (size_t i = 0; i < node.items.size(); ++i) {
        check_shape(node.items[i], *shape.item, file, item_key(key, i), diagnostics);
      }
      break;
    case Shape::Kind::Map:
      for (const JsonMember& member : node.members) {
        check_shape(*member.value, *shape.item, file, child_key(key, member.key), diagnostics);
      }
      break;
    case Shape::Kind::Object: check_object(node, shape, file, key, diagnostics); break;
    case Shape::Kind::Window: check_window(node, file, key, diagnostics); break;
    default: break;
  }
  // A check may rely on what the shape guarantees, so it runs only on a node without faults.
  if (shape.check && !diagnostics.has_errors_since(before)) {
    // The children have already run their own checks, so this one sees a whole subtree that
    // passed. Its problem is reported at this node, even if the cause lies deeper.
    if (auto problem = shape.check(node.to_json())) diagnostics.error(file, node.place, key, *problem);
  }
}

// The dialect and title belong to the root alone, which is why they are added here and not in the
// recursive schema_json.
json schema_of(const Shape& shape, const std::string& title) {
  json out = schema_json(shape);
  out["$schema"] = "http://json-schema.org/draft-07/schema#";
  out["title"] = title;
  return out;
}

}  // namespace corvel::context
