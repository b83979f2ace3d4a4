#pragma once
// What a pure function of a text gave for the last few texts given to it, on this thread. An
// invoke brings the same page address, origin and command address as the call before it; a
// repeat then costs a comparison instead of a parse. Long texts are not kept, so a page sending
// large addresses costs no more memory than it did.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvel {

template <class T, size_t Slots = 8>
class RecentTexts {
 public:
  static constexpr size_t kLongestKept = 2048;

  // The value `compute(text)` gives, remembered or computed now. The reference holds until the
  // next call on this object.
  template <class F>
  const T& get(std::string_view text, F&& compute) {
    for (const Slot& slot : slots_) {
      if (slot.used && slot.text == text) return slot.value;
    }
    if (text.size() > kLongestKept) return unkept_ = compute(text);
    Slot& slot = slots_[next_];
    next_ = (next_ + 1) % Slots;
    slot.value = compute(text);
    slot.text.assign(text);
    slot.used = true;
    return slot.value;
  }

 private:
  struct Slot {
    std::string text;
    T value{};
    bool used = false;
  };
  std::array<Slot, Slots> slots_;
  size_t next_ = 0;
  T unkept_{};
};

}  // namespace corvel
