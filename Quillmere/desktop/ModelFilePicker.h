#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// Asks the user for model files to import: the desktop's file chooser in the
// application, a stand-in in tests. Main thread only.
class ModelFilePicker {
 public:
  // The chosen files, or absent when the user cancelled.
  using Done = std::function<void(std::optional<std::vector<std::filesystem::path>> files)>;

  virtual ~ModelFilePicker() = default;
  // Shows the chooser for several files ending in ".gguf" with the message,
  // and calls done on the main thread once the user has answered.
  virtual void chooseModelFiles(const std::string& message, Done done) = 0;
};

}  // namespace quillmere
