#pragma once
// The compiled-in description of an application, built once at start-up and moved into the
// application manager.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/config/assets.h"
#include "engine/config/config.h"
#include "engine/config/package_info.h"
#include "engine/ipc/authority.h"
#include "runtime/types.h"

namespace corvel {

using Pattern = PatternKind;

struct Context {
  Config config;
  std::shared_ptr<const Assets> assets;
  std::optional<Image> default_window_icon;
  std::optional<std::vector<uint8_t>> app_icon;
  PackageInfo package_info;
  Pattern pattern;
  RuntimeAuthority runtime_authority{{}, {}};
  std::optional<std::vector<std::string>> global_script_sources;
};

}  // namespace corvel
