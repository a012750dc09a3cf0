#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillmere {

// One entry of the command palette: a plain value, made only while the
// palette's list is built (CommandPalette::commands).
struct PaletteCommand {
  static constexpr const char* kActions = "Actions";
  static constexpr const char* kSearch = "Search";

  std::string id;      // unique within one list; also the row's identity
  std::string title;   // what the row shows, and all that typing matches
  std::string symbol;  // the symbol drawn before the title
  std::string group = kActions;
  // A key hint drawn as a key cap; the palette binds none of these keys.
  std::optional<std::string> shortcut;
  // What choosing the command does; it does not look at the title.
  std::function<void()> run;
};

}  // namespace quillmere
