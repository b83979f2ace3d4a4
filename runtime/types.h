#pragma once
// Plain data shared by the engine and the native runtime. No toolkit types appear here.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runtime/channel.h"

namespace corvel {

using WindowId = uint32_t;
using WebviewId = uint32_t;

enum class Theme { Light, Dark };

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};
struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};
struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};
struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

// A size or position given either in logical or in physical pixels.
struct Size {
  enum class Unit { Logical, Physical } unit = Unit::Logical;
  double width = 0;
  double height = 0;
  LogicalSize to_logical(double scale) const {
    return unit == Unit::Logical ? LogicalSize{width, height} : LogicalSize{width / scale, height / scale};
  }
  bool operator==(const Size&) const = default;
};
struct Position {
  enum class Unit { Logical, Physical } unit = Unit::Logical;
  double x = 0;
  double y = 0;
  LogicalPosition to_logical(double scale) const {
    return unit == Unit::Logical ? LogicalPosition{x, y} : LogicalPosition{x / scale, y / scale};
  }
  bool operator==(const Position&) const = default;
};

// A length given either in logical or in physical pixels.
struct PixelUnit {
  enum class Unit { Logical, Physical } unit = Unit::Logical;
  double value = 0;
  double to_logical(double scale) const { return unit == Unit::Logical ? value : value / scale; }
  bool operator==(const PixelUnit&) const = default;
};

struct Rect {
  Position position;
  Size size;
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// RGBA pixels, rows top to bottom. Either borrows constant data (the compiled-in icon) or owns
// its bytes; copies share them.
class Image {
 public:
  Image() = default;
  Image(std::span<const uint8_t> borrowed, uint32_t width, uint32_t height)
      : rgba_(borrowed), width_(width), height_(height) {}
  Image(std::vector<uint8_t> owned, uint32_t width, uint32_t height)
      : owned_(std::make_shared<const std::vector<uint8_t>>(std::move(owned))),
        rgba_(*owned_),
        width_(width),
        height_(height) {}
  std::span<const uint8_t> rgba() const { return rgba_; }
  uint32_t width() const { return width_; }
  // A copy that owns its bytes, also when this one borrows them.
  Image to_owned() const { return Image(std::vector<uint8_t>(rgba_.begin(), rgba_.end()), width_, height_); }
  uint32_t height() const { return height_; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> owned_;
  std::span<const uint8_t> rgba_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

// Bytes of RGBA pixels a width x height image needs, for sizes GDK can make (each side at most
// what an int-sized row of 4-byte pixels allows); none for larger sizes.
inline std::optional<uint64_t> rgba_byte_count(uint32_t width, uint32_t height) {
  constexpr uint32_t kMaxSide = INT32_MAX / 4;
  if (width > kMaxSide || height > kMaxSide) return std::nullopt;
  return uint64_t{width} * height * 4;
}

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
};

// ---- events -------------------------------------------------------------------------------

struct DragDropEvent {
  enum class Kind { Enter, Over, Drop, Leave } kind = Kind::Enter;
  std::vector<std::string> paths;  // Enter and Drop only
  double x = 0, y = 0;             // physical, relative to the webview
};

// Sending true keeps the window open.
using CloseReply = Reply<bool>;

namespace window_event {
struct Resized { PhysicalSize size; };
struct Moved { PhysicalPosition position; };
struct CloseRequested { CloseReply reply; };
struct Destroyed {};
struct Focused { bool focused; };
struct ScaleFactorChanged { double scale_factor; PhysicalSize new_inner_size; };
struct DragDrop { DragDropEvent event; };
struct ThemeChanged { Theme theme; };
}  // namespace window_event

using WindowEvent = std::variant<window_event::Resized, window_event::Moved, window_event::CloseRequested,
                                 window_event::Destroyed, window_event::Focused,
                                 window_event::ScaleFactorChanged, window_event::DragDrop,
                                 window_event::ThemeChanged>;

struct WebviewEvent {
  DragDropEvent drag_drop;
};

enum class ExitRequestedEventAction { Prevent };
using ExitReply = Reply<ExitRequestedEventAction>;

// A message of the engine carried through the loop (a menu activation, by item id).
struct EventLoopMessage {
  std::string menu_item_id;
};

namespace runtime_event {
struct Exit {};
struct ExitRequested { std::optional<int> code; ExitReply reply; };
struct WindowEvent { std::string label; corvel::WindowEvent event; };
struct WebviewEvent { std::string label; corvel::WebviewEvent event; };
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct UserEvent { EventLoopMessage message; };
}  // namespace runtime_event

using RuntimeRunEvent = std::variant<runtime_event::Exit, runtime_event::ExitRequested, runtime_event::WindowEvent,
                                     runtime_event::WebviewEvent, runtime_event::Ready, runtime_event::Resumed,
                                     runtime_event::MainEventsCleared, runtime_event::UserEvent>;

using RunCallback = std::function<void(RuntimeRunEvent)>;
using WindowEventListener = std::function<void(const WindowEvent&)>;
using WebviewEventListener = std::function<void(const WebviewEvent&)>;

}  // namespace corvel
