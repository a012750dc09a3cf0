#pragma once

#include <optional>
#include <string>

#include "model/Error.h"

namespace quillmere {

// A folder the session went to select is no longer on the server (another
// client renamed or deleted it). Thrown only once the session has listed the
// folders again without it: a change of the folder list, not a failed
// connection, so the pass goes on without the folder.
class FolderGone : public Error {
 public:
  explicit FolderGone(std::string path) : Error("the folder " + path + " is no longer on the server"), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::optional<std::string> localizedDescription() const override {
    return "That folder is no longer on the server.";
  }

 private:
  std::string path_;
};

}  // namespace quillmere
