#pragma once

#include <optional>
#include <string>

#include "model/Error.h"

namespace quillmere {

// Why the local model could not answer. Each case has the sentence the user
// sees; two errors are equal when their cases are.
class LocalModelError : public Error {
 public:
  enum class Kind { loadFailed, contextFailed, templateFailed, decodeFailed };

  explicit LocalModelError(Kind kind);
  Kind kind() const { return kind_; }
  std::optional<std::string> localizedDescription() const override { return what(); }

  bool operator==(const LocalModelError& other) const { return kind_ == other.kind_; }

  static std::string description(Kind kind);

 private:
  Kind kind_;
};

}  // namespace quillmere
