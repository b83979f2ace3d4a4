#pragma once
#include <memory>

#include "engine/ipc/authority.h"
#include "engine/plugin.h"

// Commands of the "test" plugin, for bridge tests: echo, fail, big, bytes, exit, labels.
std::unique_ptr<corvel::Plugin> test_plugin();
// Admits every command of the test and event plugins for local pages and loopback pages.
corvel::ResolvedTables test_access_tables();
