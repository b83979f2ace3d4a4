// The path commands' texts: `join`, `normalize`, `resolve` (against a current directory),
// `dirname`, `extname`, `basename`, `is_absolute`, and the base directory of `resolve_directory`.
// The input holds two paths split at the first NUL; neither is ever opened.
#include <string>
#include <vector>

#include "engine/path/base_directory.h"
#include "engine/path/lexical_path.h"
#include "fuzz/fuzz_json.h"
#include "fuzz/fuzz_split.h"

namespace path = corvel::lexical_path;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [first_text, second_text] = corvel_fuzz::split_at_nul(data, size);
  const std::string first(first_text), second(second_text);
  (void)path::components(first);
  (void)path::normalize(first);
  (void)path::normalize_lexically(first);
  (void)path::join({first, second});
  (void)path::append(first, second);
  // Resolved against an absolute directory, a path is absolute.
  if (!path::is_absolute(path::resolve("/work", {first, second}))) __builtin_trap();
  (void)path::dirname(first);
  (void)path::file_name(first);
  (void)path::extname(first);
  (void)path::basename(first, second.empty() ? std::nullopt : std::optional<std::string>(second));
  (void)corvel::base_directory_from_variable(first);
  if (auto value = corvel_fuzz::page_json(data, first_text.size())) (void)corvel::read_base_directory(*value);
  return 0;
}
