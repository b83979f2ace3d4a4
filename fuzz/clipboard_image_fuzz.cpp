// Images a page puts on the clipboard: any image argument the clipboard accepts fits its size
// exactly and stays within 16384 pixels per side.
#include "engine/image/image_resource.h"
#include "engine/plugins/clipboard/clipboard_image.h"
#include "fuzz/fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  auto argument = corvel::JsImage::read(*value);
  if (!argument) return 0;
  corvel::ResourceTable table;
  auto image = argument->into_img(table);
  if (!image || !corvel::check_clipboard_image(*image)) return 0;
  if (image->width() == 0 || image->width() > corvel::kMaxClipboardImageSide) __builtin_trap();
  if (image->height() == 0 || image->height() > corvel::kMaxClipboardImageSide) __builtin_trap();
  if (uint64_t{image->width()} * image->height() * 4 != image->rgba().size()) __builtin_trap();
  return 0;
}
