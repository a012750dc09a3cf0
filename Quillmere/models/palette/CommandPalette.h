#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "models/palette/PaletteCommand.h"
#include "models/palette/PaletteTarget.h"

namespace quillmere {

// The command palette's list: every command the state offers, in a fixed
// order, narrowed by the typed text, with a search entry for any text that
// is not blank. Building changes nothing; only the commands' run actions
// act, on `target`, which they share. Main thread only.
struct CommandPalette {
  static constexpr const char* kSearchID = "search";

  // The whole list for the state, then filtered by `query` (see filter).
  static std::vector<PaletteCommand> commands(const PaletteState& state, std::string_view query,
                                              const std::shared_ptr<PaletteTarget>& target);

  // The list as the state offers it, before any typed text.
  static std::vector<PaletteCommand> build(const PaletteState& state, const std::shared_ptr<PaletteTarget>& target);

  // Trims spaces and tabs from both ends of the query; blank leaves the list
  // as it is. Otherwise keeps the commands whose title holds the text in
  // the state's locale, ignoring case, and adds the search entry: first
  // when the text reads as filters, else last.
  static std::vector<PaletteCommand> filter(std::vector<PaletteCommand> commands, const PaletteState& state,
                                            std::string_view query, const std::shared_ptr<PaletteTarget>& target);

  // filter's steps, for a list kept while the text changes: the titles
  // lower-cased in `locale` once, the positions of those holding `text`
  // (trimmed, not blank), and the search entry for it with its place.
  static std::vector<std::string> foldedTitles(const std::vector<PaletteCommand>& commands,
                                               const std::string& locale);
  static std::vector<size_t> matching(const std::vector<std::string>& foldedTitles, std::string_view text,
                                      const std::string& locale);
  static PaletteCommand searchEntry(const PaletteState& state, const std::string& text,
                                    const std::shared_ptr<PaletteTarget>& target, bool& first);

  // The archive and delete commands of a conversation.
  static void archiveThread(PaletteTarget& target, const ThreadSummary& thread);
  static void trashThread(PaletteTarget& target, const ThreadSummary& thread);
};

}  // namespace quillmere
