#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/app/Mailbox.h"
#include "store/MailboxCounts.h"

namespace quillmere {

// What the list pane reads of the application model to decide its header,
// split tabs and empty state; the pane fills it afresh on every redraw.
struct ListPaneState {
  Mailbox mailbox = Mailbox::inbox;
  bool hasFolder = false;  // a user folder is shown instead of the mailbox
  InboxSplit split = InboxSplit::people;
  std::string searchText;
  bool queryIsEmpty = true;  // the parsed search text asks for nothing
  size_t threadCount = 0;
  bool isListComplete = true;
  int mailboxCount = 0;  // AppModel::count of the mailbox
  MailboxCounts counts;
  bool hasFilters = false;
  bool unreadOnly = false;
  bool isSyncing = false;  // the status line's busy flag
  std::string userFirstName;
};

// The pane's subtitle: "12 found" / "300+ found" / "No matches" while
// searching, else the mailbox's count ("3 unread", "All caught up", "1
// draft", "2 to follow up", "4 conversations"); empty for none.
std::string headerCounts(const ListPaneState& state);

// One tab of the inbox split.
struct SplitTab {
  InboxSplit split = InboxSplit::people;
  std::string title;  // "People", "Updates", "All"
  int count = 0;      // unread; 0 shows none
  bool isSelected = false;
  std::string accessibleName;  // "People, 3 unread" or the title alone

  bool operator==(const SplitTab&) const = default;
};

// The tabs show in the inbox with an empty query, whatever folder is open.
bool showsSplitTabs(const ListPaneState& state);
// People, Updates, All; only People and Updates carry counts.
std::vector<SplitTab> splitTabs(const ListPaneState& state);

// What replaces the table while the list is empty.
struct ListEmptyState {
  enum class Kind { search, filter, firstSync, updates, caughtUp, people, mailbox };
  enum class Action { none, clearSearch, clearFilters };

  Kind kind = Kind::people;
  std::string illustration;  // "" for none
  std::string symbol;
  std::string title;
  std::string detail;       // "" for none
  std::string actionTitle;  // "" for none
  Action action = Action::none;

  bool operator==(const ListEmptyState&) const = default;
};

// The first matching of: search, filters, a sync running in the inbox
// (the first-sync state), the Updates split, another mailbox (with its
// outline symbol), the All split, People. Only the mailbox and the split
// decide the last five.
ListEmptyState emptyState(const ListPaneState& state);
// The sentence under "Nothing in <mailbox>"; none for the inbox.
std::optional<std::string_view> mailboxExplanation(Mailbox mailbox);

inline constexpr std::string_view kFirstSyncTitle = "Getting your mail\u2026";
inline constexpr std::string_view kFirstSyncDetail = "The first time takes a minute. After that, it's instant.";

}  // namespace quillmere
