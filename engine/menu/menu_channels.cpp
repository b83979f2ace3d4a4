/*
 * Keeps channels by item id in a mutex-guarded map that copies of the object share; lookups hand
 * out a copy, usable after the lock is released.
 */
#include "engine/menu/menu_channels.h"

namespace corvel {

void MenuChannels::set(const std::string& id, Channel channel) {
  std::lock_guard lock(inner_->mutex);
  inner_->channels.insert_or_assign(id, std::move(channel));
}

void MenuChannels::remove(const std::string& id) {
  std::optional<Channel> removed;  // a channel's last copy signals its end: not under the lock
  std::lock_guard lock(inner_->mutex);
  auto found = inner_->channels.find(id);
  // An unknown id is normal, since each destroyed menu record calls this whether or not it had a
  // channel.
  if (found == inner_->channels.end()) return;
  removed = std::move(found->second);
  inner_->channels.erase(found);
}

std::optional<Channel> MenuChannels::find(const std::string& id) const {
  std::lock_guard lock(inner_->mutex);
  auto found = inner_->channels.find(id);
  if (found == inner_->channels.end()) return std::nullopt;
  return found->second;
}

}  // namespace corvel
