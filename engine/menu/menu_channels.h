#pragma once
// Managed state of the menu command set: the script channel each item's activations go to.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/ipc/channel.h"

namespace corvel {

class MenuChannels {
 public:
  // Replaces an earlier channel for the id.
  void set(const std::string& id, Channel channel);
  void remove(const std::string& id);
  std::optional<Channel> find(const std::string& id) const;

 private:
  struct Inner {
    mutable std::mutex mutex;
    std::map<std::string, Channel> channels;
  };
  // Managed state is moved into place; the lock stays where it was made.
  std::shared_ptr<Inner> inner_ = std::make_shared<Inner>();
};

}  // namespace corvel
