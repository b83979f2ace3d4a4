#pragma once
// Typed singletons shared by plugins and command handlers: at most one value per type, kept
// for the life of the application.
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace corvel {

std::string demangled_type_name(const std::type_info& type);

class StateManager {
 public:
  // Stores the value unless one of its type is already managed; answers whether it was stored.
  template <class T>
  bool set(T value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::move(value));
    return inserted;
  }

  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // Absence is a broken invariant of the application: fatal.
  template <class T>
  std::shared_ptr<T> get() const {
    auto value = try_get<T>();
    if (!value) die_not_managed(demangled_type_name(typeid(T)));
    return value;
  }

 private:
  [[noreturn]] static void die_not_managed(const std::string& type_name);

  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace corvel
