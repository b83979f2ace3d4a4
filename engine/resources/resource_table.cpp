/*
 * Maps random ids to shared resources under one mutex. Closing first takes entries out of the map,
 * then calls their close hook with the lock released.
 */
#include "engine/resources/resource_table.h"

#include "engine/random.h"

namespace corvel {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  ResourceId rid;
  // Redraws on a collision, so a live resource is never replaced.
  do {
    rid = random::u32_or_die("failed to get random bytes");
  } while (resources_.count(rid));
  resources_.emplace(rid, std::move(resource));
  return rid;
}

EngineResult<std::shared_ptr<Resource>> ResourceTable::get(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  if (it == resources_.end()) return fail(Error::bad_resource_id(rid));
  return it->second;
}

EngineResult<void> ResourceTable::close(ResourceId rid) {
  std::shared_ptr<Resource> taken;
  {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    if (it == resources_.end()) return fail(Error::bad_resource_id(rid));
    taken = std::move(it->second);
    resources_.erase(it);
  }
  // The mutex is not recursive; a close hook that uses this table would deadlock if it were still
  // held.
  taken->close();
  return {};
}

void ResourceTable::clear() {
  std::map<ResourceId, std::shared_ptr<Resource>> taken;
  {
    std::lock_guard lock(mutex_);
    // Resources added while the old ones are closing land in the emptied map and stay.
    taken.swap(resources_);
  }
  for (auto& [rid, resource] : taken) resource->close();
}

size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return resources_.size();
}

}  // namespace corvel
