#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillmere {

// Launching at login through the desktop session's autostart folder: the
// entry "org.quillmere.Quillmere.desktop" in $XDG_CONFIG_HOME/autostart (the
// freedesktop Desktop Application Autostart convention). Its presence is the
// state; nothing else is stored. Any thread.
namespace Autostart {

inline constexpr const char* kEntryName = "org.quillmere.Quillmere.desktop";

// Why an entry could not be written or removed; what() says it in words for
// a person, lower case ("no permission to change the autostart folder").
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entry's file under the current XDG config home.
std::filesystem::path entryFile();

// Whether the entry exists.
bool isEnabled();

// Writes the entry starting `executable` (an absolute path), or removes it.
// Turning off an absent entry succeeds. Throws Failure.
void setEnabled(bool enabled, const std::filesystem::path& executable);

// The entry's text for the executable: a desktop entry whose Exec line
// quotes the path as desktop entry files require.
std::string entryText(const std::filesystem::path& executable);

}  // namespace Autostart
}  // namespace quillmere
