/*
 * Vets an image by its side lengths first and then by its byte count, so the size is computed for
 * dimensions already within bounds.
 */
#include "engine/plugins/clipboard/clipboard_image.h"

#include <string>

namespace corvel {

EngineResult<void> check_clipboard_image(const Image& image) {
  if (image.width() == 0 || image.height() == 0 || image.width() > kMaxClipboardImageSide ||
      image.height() > kMaxClipboardImageSide) {
    return fail(Error::anyhow("the clipboard takes images of 1 to " + std::to_string(kMaxClipboardImageSide) +
                              " pixels per side, not " + std::to_string(image.width()) + " x " +
                              std::to_string(image.height())));
  }
  // At most 16384 * 16384 * 4 = 1073741824 bytes after the check above. A 2 x 3 image needs 24,
  // and a surplus is refused just like a shortage.
  const uint64_t needed = uint64_t{image.width()} * image.height() * 4;
  if (image.rgba().size() == needed) return {};
  return fail(Error::anyhow("the image has " + std::to_string(image.rgba().size()) + " bytes of pixels, but " +
                            std::to_string(image.width()) + " x " + std::to_string(image.height()) +
                            " RGBA pixels need " + std::to_string(needed)));
}

}  // namespace corvel
