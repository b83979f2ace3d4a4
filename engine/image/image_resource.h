#pragma once
// An RGBA image that scripts hold by resource id, and the JSON forms an image argument takes.
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "engine/json/json_read.h"
#include "engine/resources/resource_table.h"
#include "runtime/types.h"

namespace corvel {

class ImageResource final : public Resource {
 public:
  explicit ImageResource(Image image) : image_(std::move(image)) {}
  std::string_view name() const override { return "Image"; }
  const Image& image() const { return image_; }

 private:
  Image image_;
};

// An image argument as a script sent it, tried in this order: a file path, encoded bytes, the id
// of an image resource, raw RGBA pixels with their size.
class JsImage {
 public:
  struct Path {
    std::string path;
  };
  struct Bytes {
    std::vector<uint8_t> bytes;
  };
  struct Rid {
    ResourceId rid;
  };
  struct Rgba {
    std::vector<uint8_t> rgba;
    uint32_t width;
    uint32_t height;
  };

  static json_read::Read<JsImage> read(const nlohmann::json& value);

  // The image to use, resolving a resource id in `table`. Paths and encoded bytes are refused
  // without touching the file system.
  EngineResult<Image> into_img(const ResourceTable& table) const;

 private:
  explicit JsImage(std::variant<Path, Bytes, Rid, Rgba> form) : form_(std::move(form)) {}
  std::variant<Path, Bytes, Rid, Rgba> form_;
};

// An image's bytes must fill its size exactly to become a native icon.
EngineResult<void> check_icon_size(const Image& image);

}  // namespace corvel
