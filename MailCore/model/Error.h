#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace quillmere {

// The base of every failure the mail core throws. what() is the default
// textual description; errors whose text reaches the user also give a
// localized description.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual std::optional<std::string> localizedDescription() const { return std::nullopt; }
};

}  // namespace quillmere
