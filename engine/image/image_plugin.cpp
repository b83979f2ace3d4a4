/*
 * Keeps images in the calling webview's resource table and lets pages refer to them by resource
 * id. The new command stores pixels and answers with the id; rgba and size take that id and find
 * the image again through image_arg. The commands that would decode an image only return an error.
 */
#include "engine/image/image_plugin.h"

#include "engine/command/command_set.h"
#include "engine/image/image_resource.h"

namespace corvel {

namespace {

// The shared pointer keeps the image alive until the command ends, even if its table entry is
// removed meanwhile.
EngineResult<std::shared_ptr<ImageResource>> image_arg(const CommandCall& call) {
  CORVEL_TRY(ResourceId rid, call.arg<ResourceId>("rid"));
  return call.webview().resources_table().get_as<ImageResource>(rid);
}

// Pixels are stored as given: consumers that need width x height x 4 bytes check it themselves.
CommandResult new_image(const CommandCall& call) {
  CORVEL_TRY(auto rgba, call.arg<std::vector<uint8_t>>("rgba"));
  CORVEL_TRY(uint32_t width, call.arg<uint32_t>("width"));
  CORVEL_TRY(uint32_t height, call.arg<uint32_t>("height"));
  auto image = std::make_shared<ImageResource>(Image(std::move(rgba), width, height));
  return call.webview().resources_table().add(std::move(image));
}

CommandResult rgba(const CommandCall& call) {
  CORVEL_TRY(auto image, image_arg(call));
  auto bytes = image->image().rgba();
  // The reply owns a copy, as the image stays in the table. Its length is that of the stored
  // buffer, not one computed from the size.
  return CommandValue::raw(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

CommandResult size(const CommandCall& call) {
  CORVEL_TRY(auto image, image_arg(call));
  // These are the numbers given at creation: 4 bytes stored as 10 x 10 still report 10 x 10.
  return nlohmann::json{{"width", image->image().width()}, {"height", image->image().height()}};
}

// No image decoders are built in: encoded images are refused before any argument is read.
CommandResult from_bytes(const CommandCall&) {
  return fail(Error::anyhow("creating an image from encoded bytes needs the engine's ICO or PNG image decoders, "
                            "which this build does not enable"));
}

// The path is not looked at, so a missing file gives this same error.
CommandResult from_path(const CommandCall&) {
  return fail(Error::anyhow("creating an image from a file path needs the engine's ICO or PNG image decoders, "
                            "which this build does not enable"));
}

constexpr Command kCommands[] = {
    {"new", Runs::at_once, new_image},
    {"rgba", Runs::at_once, rgba},
    {"size", Runs::at_once, size},
    {"from_bytes", Runs::at_once, from_bytes},
    {"from_path", Runs::at_once, from_path},
};
}  // namespace

std::unique_ptr<Plugin> image_plugin() { return command_set("image", kCommands).build(); }

}  // namespace corvel
