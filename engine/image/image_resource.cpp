#include "engine/image/image_resource.h"

namespace corvel {

namespace {
using nlohmann::json;
using json_read::Read;

constexpr const char* kNoVariant = "data did not match any variant of untagged enum JsImage";

std::optional<std::vector<uint8_t>> byte_array(const json& value) {
  auto bytes = json_read::read_bytes(value);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

std::optional<JsImage::Rgba> rgba_form(const json& value) {
  if (!value.is_object()) return std::nullopt;
  auto rgba = value.find("rgba");
  auto width = value.find("width");
  auto height = value.find("height");
  // All three keys must be present; other keys in the object are ignored.
  if (rgba == value.end() || width == value.end() || height == value.end()) return std::nullopt;
  auto bytes = byte_array(*rgba);
  auto w = json_read::read_u32(*width);
  auto h = json_read::read_u32(*height);
  if (!bytes || !w || !h) return std::nullopt;
  return JsImage::Rgba{std::move(*bytes), *w, *h};
}

Error refusal(const char* found) { return Error::io(std::string("expected RGBA image data, found ") + found); }
}  // namespace

Read<JsImage> JsImage::read(const json& value) {
  if (value.is_string()) return JsImage(Path{value.get<std::string>()});
  if (auto bytes = byte_array(value)) return JsImage(Bytes{std::move(*bytes)});
  // A number stored as floating point, such as 7.0, fails is_number_integer and is not taken as an
  // id.
  if (auto rid = json_read::as_u32(value); rid && value.is_number_integer()) return JsImage(Rid{*rid});
  if (auto rgba = rgba_form(value)) return JsImage(std::move(*rgba));
  return fail(std::string(kNoVariant));
}

EngineResult<Image> JsImage::into_img(const ResourceTable& table) const {
  if (std::holds_alternative<Path>(form_)) return fail(refusal("a file path"));
  if (std::holds_alternative<Bytes>(form_)) return fail(refusal("raw bytes"));
  if (const auto* rid = std::get_if<Rid>(&form_)) {
    auto image = table.get_as<ImageResource>(rid->rid);
    if (!image) return fail(std::move(image).error());
    return (*image)->image();
  }
  const auto& rgba = std::get<Rgba>(form_);
  return Image(rgba.rgba, rgba.width, rgba.height);
}

EngineResult<void> check_icon_size(const Image& image) {
  std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height());
  auto needed = rgba_byte_count(image.width(), image.height());
  if (!needed) return fail(Error(Error::Kind::InvalidIcon, {"a " + size + " image is larger than GDK can make"}));
  // GDK makes no image without pixels.
  if (*needed == 0) return fail(Error(Error::Kind::InvalidIcon, {"a " + size + " image has no pixels"}));
  if (image.rgba().size() == *needed) return {};
  return fail(Error(Error::Kind::InvalidIcon, {"RGBA buffer has " + std::to_string(image.rgba().size()) +
                                               " bytes but a " + size + " image needs " + std::to_string(*needed)}));
}

}  // namespace corvel
