// Image arguments in their four forms, the icon size check and the bundle-type marker.
#include <gtest/gtest.h>

#include "engine/bundle_type.h"
#include "engine/image/image_resource.h"

namespace corvel {
namespace {

using nlohmann::json;

// read() only decides which of the four forms a value has; into_img() then turns it into an image
// or an error. A path, raw bytes and an id that is not in the table therefore all read well and
// fail in the second step.
TEST(JsImage, FormsAreTriedInOrderAndOnlyPixelsAndIdsBecomeImages) {
  ResourceTable table;
  ResourceId stored = table.add(std::make_shared<ImageResource>(Image(std::vector<uint8_t>{9, 9, 9, 9}, 1, 1)));
  struct Case {
    json value;
    std::string outcome;  // "WxH:bytes" or the error text
  };
  // The id one above the stored one was never handed out by this table. The last case gets through
  // with 3 bytes for a 1x1 image: the byte count is not checked here but in check_icon_size().
  const std::vector<Case> cases = {
      {"/etc/passwd", "expected RGBA image data, found a file path"},
      {json::array({137, 80, 78, 71}), "expected RGBA image data, found raw bytes"},
      // An empty array is a byte list too.
      {json::array(), "expected RGBA image data, found raw bytes"},
      {stored, "1x1:4"},
      {static_cast<uint32_t>(stored + 1), "The resource id " + std::to_string(stored + 1) + " is invalid."},
      {json{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}, "1x1:3"},
  };
  for (const auto& c : cases) {
    auto read = JsImage::read(c.value);
    ASSERT_TRUE(read) << c.value;
    auto image = read->into_img(table);
    std::string outcome = image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) + ":" +
                                      std::to_string(image->rgba().size())
                                : image.error().to_string();
    EXPECT_EQ(outcome, c.outcome) << c.value;
  }
  // None of these fits a form: 4294967296 is one more than a 32-bit id can hold, 256 is not a
  // byte, one object lacks its height and another has a negative width. They share one message, so
  // the text does not tell which form came closest.
  for (const json& bad : {json(nullptr), json(true), json(-1), json(1.5), json(4294967296ULL), json::array({256}),
                          json{{"rgba", {1}}, {"width", 1}}, json{{"rgba", {1}}, {"width", -1}, {"height", 1}}}) {
    auto read = JsImage::read(bad);
    ASSERT_FALSE(read) << bad;
    EXPECT_EQ(read.error(), "data did not match any variant of untagged enum JsImage");
  }
}

// The id exists but holds another type of resource. The error is the same as for an id that does
// not exist, so callers cannot tell the two apart.
TEST(JsImage, AnIdOfAnotherKindIsABadId) {
  struct Other final : Resource {
    std::string_view name() const override { return "other"; }
  };
  ResourceTable table;
  ResourceId rid = table.add(std::make_shared<Other>());
  auto image = JsImage::read(rid)->into_img(table);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().to_string(), "The resource id " + std::to_string(rid) + " is invalid.");
}

// A 2x1 image needs 2 * 1 * 4 = 8 bytes and has them; a 1x1 image with 3 bytes is one short.
TEST(Image, AnIconNeedsExactlyFourBytesPerPixel) {
  EXPECT_TRUE(check_icon_size(Image(std::vector<uint8_t>(8), 2, 1)));
  auto short_icon = check_icon_size(Image(std::vector<uint8_t>{1, 2, 3}, 1, 1));
  ASSERT_FALSE(short_icon);
  EXPECT_EQ(short_icon.error().to_string(), "invalid icon: RGBA buffer has 3 bytes but a 1x1 image needs 4");
}

// 2^31 x 2^31 x 4 is 2^64: a 64-bit product wraps to 0 and "needs 0 bytes" would pass.
TEST(Image, SizesWhoseByteCountOverflowsAreRefused) {
  struct Case {
    uint32_t width, height;
    const char* error;
  };
  // The first three have a side above 536870911 and are refused before any byte count is compared.
  // 65536x65536 stays below that limit, so it reaches the ordinary comparison, and its 17179869184
  // bytes have to be worked out in 64 bits.
  const Case cases[] = {
      {2147483648u, 2147483648u, "invalid icon: a 2147483648x2147483648 image is larger than GDK can make"},
      {4294967295u, 1, "invalid icon: a 4294967295x1 image is larger than GDK can make"},
      {1, 536870912u, "invalid icon: a 1x536870912 image is larger than GDK can make"},
      {65536, 65536, "invalid icon: RGBA buffer has 0 bytes but a 65536x65536 image needs 17179869184"},
  };
  for (const Case& c : cases) {
    auto checked = check_icon_size(Image(std::vector<uint8_t>(), c.width, c.height));
    ASSERT_FALSE(checked) << c.width << "x" << c.height;
    EXPECT_EQ(checked.error().to_string(), c.error);
  }
  // The limit from both sides: 536870911 * 4 = 2147483644 still fits a signed 32-bit int, and one
  // pixel more gives 2147483648, which does not.
  EXPECT_EQ(rgba_byte_count(536870911u, 1), 2147483644u);
  EXPECT_FALSE(rgba_byte_count(536870912u, 1));
  // With a width of 0 the product is 0 and would agree with the empty buffer. The height alone has
  // to cause the refusal.
  EXPECT_FALSE(check_icon_size(Image(std::vector<uint8_t>(), 0, 4294967295u)));
}

// The first image only points at the static array. to_owned() has to copy the pixels into storage
// of its own, so the addresses differ while the bytes are equal.
TEST(Image, OwnedCopiesOfBorrowedPixelsOutliveNothing) {
  static const uint8_t pixels[] = {1, 2, 3, 4};
  Image borrowed(std::span<const uint8_t>(pixels), 1, 1);
  Image owned = borrowed.to_owned();
  EXPECT_NE(owned.rgba().data(), borrowed.rgba().data());
  EXPECT_TRUE(std::equal(owned.rgba().begin(), owned.rgba().end(), pixels));
}

// A marker counts only when it matches in full and in the same case. One letter missing (DE), one
// too many (DEBX), lower case and the empty string give no type, and neither does UNK. The first
// check expects this test program itself to carry the AppImage marker.
TEST(BundleType, TheMarkerIsComparedWhole) {
  EXPECT_EQ(bundle_type(), BundleType::AppImage);
  const std::pair<const char*, std::optional<BundleType>> cases[] = {
      {"__CORVEL_BUNDLE_TYPE_VAR_DEB", BundleType::Deb},  {"__CORVEL_BUNDLE_TYPE_VAR_RPM", BundleType::Rpm},
      {"__CORVEL_BUNDLE_TYPE_VAR_APP", BundleType::AppImage}, {"__CORVEL_BUNDLE_TYPE_VAR_MSI", BundleType::Msi},
      {"__CORVEL_BUNDLE_TYPE_VAR_NSS", BundleType::Nsis}, {"__CORVEL_BUNDLE_TYPE_VAR_UNK", std::nullopt},
      {"__CORVEL_BUNDLE_TYPE_VAR_DE", std::nullopt},      {"__CORVEL_BUNDLE_TYPE_VAR_DEBX", std::nullopt},
      {"__corvel_bundle_type_var_deb", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& [marker, type] : cases) EXPECT_EQ(bundle_type_from_marker(marker), type) << marker;
  EXPECT_EQ(bundle_type_name(BundleType::AppImage), "appimage");
  EXPECT_EQ(bundle_type_name(BundleType::Nsis), "nsis");
}

}  // namespace
}  // namespace corvel
