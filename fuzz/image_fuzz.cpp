// Image arguments (`JsImage`: a path, encoded bytes, a resource id or RGBA pixels with their size)
// and the size checks every consumer makes before GDK sees the pixels: a size whose byte count
// overflows must be refused, and an accepted one must match its bytes exactly.
#include "engine/image/image_resource.h"
#include "fuzz/fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  auto image = corvel::JsImage::read(*value);
  if (!image) return 0;
  corvel::ResourceTable table;
  auto pixels = image->into_img(table);
  if (!pixels) return 0;
  auto needed = corvel::rgba_byte_count(pixels->width(), pixels->height());
  bool fits = corvel::check_icon_size(*pixels).ok();
  if (fits && (!needed || *needed != pixels->rgba().size())) __builtin_trap();
  if (needed && *needed / 4 != uint64_t{pixels->width()} * pixels->height()) __builtin_trap();
  return 0;
}
