#pragma once
// What the context compiler tells the developer: where (file, line, column), which key, and what
// was expected. Written in the "file:line:column: error: ..." form editors and build logs link.
#include <string>
#include <string_view>
#include <vector>

#include "tools/context/json_document.h"

namespace corvel::context {

struct Diagnostic {
  enum class Severity { Error, Warning };
  Severity severity = Severity::Error;
  std::string file;
  Place place;
  std::string key;  // path of the key, e.g. "app.windows[0].width"; empty for the whole file
  std::string message;

  std::string to_string() const;
};

class Diagnostics {
 public:
  void error(const std::string& file, Place place, std::string key, std::string message);
  void warning(const std::string& file, Place place, std::string key, std::string message);

  bool has_errors() const;
  // Whether an error came after the first `count` diagnostics.
  bool has_errors_since(size_t count) const;
  const std::vector<Diagnostic>& all() const { return all_; }

 private:
  std::vector<Diagnostic> all_;
};

// Up to `count` candidates nearest to `text` by edit distance, nearest first; ties keep the
// candidates' order.
std::vector<std::string> closest(std::string_view text, const std::vector<std::string>& candidates, size_t count = 3);

// "`a`, `b` or `c`".
std::string one_of(const std::vector<std::string>& names);

}  // namespace corvel::context
