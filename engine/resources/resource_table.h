#pragma once
// Native objects that scripts hold by a random 32-bit id, per application, window and webview.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/error.h"

namespace corvel {

using ResourceId = uint32_t;

class Resource {
 public:
  virtual ~Resource() = default;
  // The kind of resource, for diagnostics.
  virtual std::string_view name() const = 0;
  // Called when the table lets go of the resource (close or clear).
  virtual void close() {}
};

class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);
  EngineResult<std::shared_ptr<Resource>> get(ResourceId rid) const;
  template <class T>
  EngineResult<std::shared_ptr<T>> get_as(ResourceId rid) const {
    auto r = get(rid);
    if (!r) return fail(r.error());
    auto typed = std::dynamic_pointer_cast<T>(*r);
    if (!typed) return fail(Error::bad_resource_id(rid));
    return typed;
  }
  EngineResult<void> close(ResourceId rid);
  void clear();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
};

}  // namespace corvel
