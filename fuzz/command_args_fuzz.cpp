// The readers of command arguments: image arguments, window values, menu payloads, base
// directories, the path commands' text operations (which never touch the file system), and the
// readers of an application's own arguments of plain and container types.
#include <map>
#include <optional>
#include <vector>

#include "engine/image/image_resource.h"
#include "engine/json/json_read_as.h"
#include "engine/menu/menu_payload.h"
#include "engine/path/base_directory.h"
#include "engine/path/lexical_path.h"
#include "engine/window/window_values.h"
#include "fuzz/fuzz_json.h"

namespace {
void path_operations(const std::string& text) {
  namespace lp = corvel::lexical_path;
  (void)lp::normalize(text);
  (void)lp::join({text, text});
  (void)lp::resolve("/cwd", {text});
  (void)lp::dirname(text);
  (void)lp::extname(text);
  (void)lp::basename(text, text.substr(0, text.size() / 2));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  corvel::ResourceTable table;
  if (auto image = corvel::JsImage::read(*value)) (void)image->into_img(table);
  namespace wv = corvel::window_values;
  namespace jr = corvel::json_read;
  (void)jr::read_as<uint16_t>(*value);
  (void)jr::read_as<int8_t>(*value);
  (void)jr::read_as<float>(*value);
  (void)jr::read_as<std::optional<long long>>(*value);
  (void)jr::read_as<std::vector<std::string>>(*value);
  (void)jr::read_as<std::map<std::string, std::vector<uint32_t>>>(*value);
  (void)wv::read_position(*value);
  (void)wv::read_size(*value);
  (void)wv::read_pixel_unit(*value);
  (void)wv::read_size_constraints(*value);
  (void)wv::read_progress_bar_state(*value);
  (void)wv::read_resize_direction(*value);
  (void)wv::read_user_attention_type(*value);
  (void)wv::read_cursor_icon(*value);
  (void)corvel::menu_payload::read_item_payloads(*value);
  (void)corvel::menu_payload::read_new_options(*value);
  (void)corvel::read_base_directory(*value);
  if (value->is_string()) path_operations(value->get<std::string>());
  return 0;
}
