#pragma once
#include <memory>

#include "engine/plugin.h"
#include "engine/resources/resource_table.h"

// Says when the table lets go of it, so tests can see resource tables cleared at exit.
class NoisyResource : public corvel::Resource {
 public:
  std::string_view name() const override { return "noisy"; }
  void close() override;
};

// Commands of the "test" plugin, for bridge tests: echo, fail, big, bytes, labels, registered, hold,
// holds, window_menu, open_window; and its scheme "corvel-test".
std::unique_ptr<corvel::Plugin> test_plugin();
