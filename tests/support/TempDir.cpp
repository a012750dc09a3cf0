/*
 * Creates and removes temporary folders, and swaps the process's home variables for one such
 * folder. ScopedHome changes the environment of the whole process, so nested objects must end in
 * reverse order.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <stdexcept>

namespace quillmere::testing {
namespace {
const char* kVariables[4] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
}

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so `pattern` then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedHome::ScopedHome() {
  for (int i = 0; i < 4; ++i) {
    if (const char* value = getenv(kVariables[i])) {
      // Tells a variable that was set but empty from one that was unset; each is restored as it
      // was.
      had_[i] = true;
      saved_[i] = value;
    }
  }
  setenv("HOME", dir_.path().c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

ScopedHome::~ScopedHome() {
  for (int i = 0; i < 4; ++i) {
    if (had_[i]) {
      setenv(kVariables[i], saved_[i].c_str(), 1);
    } else {
      unsetenv(kVariables[i]);
    }
  }
}

}  // namespace quillmere::testing
