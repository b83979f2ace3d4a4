/*
 * Holds either a value or an error in a variant whose index, 0 or 1, tells which. fail wraps an
 * error in Unexpected, which converts to a Result with a matching error type, so a function can
 * return either side directly. Check ok() first: reading the side that is not held throws
 * std::bad_variant_access.
 */
#pragma once
// A value or an error: every fallible operation in the engine and the runtime returns one.
#include <type_traits>
#include <utility>
#include <variant>

namespace corvel {

template <class E>
struct Unexpected {
  E error;
};

// Decaying the type makes the wrapper own its error: an lvalue such as sent.error() is copied, a
// temporary is moved.
template <class E>
Unexpected<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  // Choosing the alternative by index keeps this working when T and E are the same type.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  // Any value that converts to T, as `return "text";` for a result holding a JSON-like type.
  template <class U, std::enable_if_t<!std::is_same_v<std::decay_t<U>, T> && std::is_convertible_v<U&&, T>, int> = 0>
  Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  // The wrapped error may be of another type, as long as E can be constructed from it.
  template <class G>
  Result(Unexpected<G> u) : v_(std::in_place_index<1>, E(std::move(u.error))) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  // A temporary result also lands here, so dereferencing it gives a const reference; value() on an
  // rvalue is what allows a move.
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  // The first alternative is the default, so `return {};` means success.
  Result() = default;
  template <class G>
  Result(Unexpected<G> u) : v_(std::in_place_index<1>, E(std::move(u.error))) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<std::monostate, E> v_;
};

}  // namespace corvel
