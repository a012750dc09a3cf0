#pragma once

#include <filesystem>
#include <string>

namespace quillmere::agent {

// One read of an agent's settings file, telling a missing file from one
// that exists but cannot be read (a folder at its path, no permission).
struct FileBytes {
  enum class Outcome { read, missing, failed };
  Outcome outcome = Outcome::missing;
  std::string bytes;
  int error = 0;  // errno when failed

  // The system's description of a failed read, naming the file.
  [[noreturn]] void raise(const std::filesystem::path& file) const;
};

// Follows symbolic links. Any thread.
FileBytes readFileBytes(const std::filesystem::path& file);

}  // namespace quillmere::agent
