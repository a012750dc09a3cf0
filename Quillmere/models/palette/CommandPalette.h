#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "model/Account.h"
#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "models/palette/PaletteCommand.h"
#include "store/FolderRecord.h"
#include "store/FollowUp.h"
#include "text/Calendar.h"

namespace quillmere {

class AppModel;

// What the palette's list is built from: a copy of the application model's
// state taken at one moment, with the clock and calendar of the search
// entry. Its calendar's locale is the user's locale for matching titles.
struct PaletteState {
  std::optional<ThreadSummary> openThread;
  std::vector<FolderRecord> userFolders;
  std::vector<Account> accounts;
  std::optional<std::string> accountFilter;
  bool unreadOnly = false;
  bool isTriaging = false;
  std::set<std::string> pinnedIDs;
  std::vector<FollowUp> followUps;
  Date now;
  Calendar calendar = Calendar::current();

  static PaletteState of(const AppModel& model);
};

// What the palette's commands act on: the application model (none in a
// list built only to be read), and the shell's way to the settings window.
// The commands share it and may run after the palette is gone.
struct PaletteContext {
  QPointer<AppModel> app;
  std::function<void()> openSettings;
};

// The command palette's list: every command the state offers, in a fixed
// order, narrowed by the typed text, with a search entry for any text that
// is not blank. Building changes nothing; only the commands' run actions
// act, on `context`'s model through the command registry. Main thread only.
struct CommandPalette {
  static constexpr const char* kSearchID = "search";

  // The whole list for the state, then filtered by `query` (see filter).
  static std::vector<PaletteCommand> commands(const PaletteState& state, std::string_view query,
                                              const std::shared_ptr<const PaletteContext>& context);

  // The list as the state offers it, before any typed text.
  static std::vector<PaletteCommand> build(const PaletteState& state,
                                           const std::shared_ptr<const PaletteContext>& context);

  // Trims spaces and tabs from both ends of the query; blank leaves the list
  // as it is. Otherwise keeps the commands whose title holds the text in
  // the state's locale, ignoring case, and adds the search entry: first
  // when the text reads as filters, else last.
  static std::vector<PaletteCommand> filter(std::vector<PaletteCommand> commands, const PaletteState& state,
                                            std::string_view query,
                                            const std::shared_ptr<const PaletteContext>& context);

  // filter's steps, for a list kept while the text changes: the titles
  // lower-cased in `locale` once, the positions of those holding `text`
  // (trimmed, not blank), and the search entry for it with its place.
  static std::vector<std::string> foldedTitles(const std::vector<PaletteCommand>& commands,
                                               const std::string& locale);
  static std::vector<size_t> matching(const std::vector<std::string>& foldedTitles, std::string_view text,
                                      const std::string& locale);
  static PaletteCommand searchEntry(const PaletteState& state, const std::string& text,
                                    const std::shared_ptr<const PaletteContext>& context, bool& first);
};

}  // namespace quillmere
