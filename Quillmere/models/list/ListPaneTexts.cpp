/*
 * Derives the list pane's texts from a ListPaneState snapshot: the subtitle, the inbox split tabs
 * and what stands in for an empty list. The functions read the snapshot without changing it and
 * keep nothing themselves. Both the subtitle and the empty state are chains of early returns, so
 * the order of their checks is the priority of the cases. A search comes first in both.
 */
#include "models/list/ListPaneTexts.h"

#include "base/Unicode.h"

namespace quillmere {

namespace {

// Adds a plain "s" for any number but 1, so it suits regular nouns only. Callers deal with zero
// first where they want no text.
std::string counted(size_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace

std::string headerCounts(const ListPaneState& state) {
  if (!state.queryIsEmpty) {
    if (state.threadCount == 0) return "No matches";
    // The plus marks a count that may still grow: 300 threads of an unfinished list read "300+
    // found".
    return std::to_string(state.threadCount) + (state.isListComplete ? "" : "+") + " found";
  }
  const int n = state.mailboxCount;
  if (state.mailbox == Mailbox::drafts) return n == 0 ? "" : counted(n, "draft");
  if (state.mailbox == Mailbox::waiting) return n == 0 ? "" : std::to_string(n) + " to follow up";
  // With a folder open the inbox count does not apply, so the state falls through to the
  // conversation total below.
  if (state.mailbox == Mailbox::inbox && !state.hasFolder)
    return n == 0 ? "All caught up" : std::to_string(n) + " unread";
  // The total is known only once the whole list is in.
  if (!state.isListComplete || state.threadCount == 0) return "";
  return counted(state.threadCount, "conversation");
}

bool showsSplitTabs(const ListPaneState& state) { return state.mailbox == Mailbox::inbox && state.queryIsEmpty; }

// Builds the tabs in the order of EnumCases. A count stays 0 when the split has no category or the
// category has no entry in the unread counts.
std::vector<SplitTab> splitTabs(const ListPaneState& state) {
  std::vector<SplitTab> tabs;
  for (InboxSplit split : EnumCases<InboxSplit>::all) {
    SplitTab tab;
    tab.split = split;
    tab.title = std::string(title(split));
    // The qualified name is needed: the variable declared here already hides the function of the
    // same name in its own initializer.
    if (auto category = quillmere::category(split)) {
      auto entry = state.counts.inboxUnreadByCategory.find(*category);
      if (entry != state.counts.inboxUnreadByCategory.end()) tab.count = entry->second;
    }
    tab.isSelected = split == state.split;
    // Uses the title and count, so both must be set before this.
    tab.accessibleName = tab.count >= 1 ? tab.title + ", " + std::to_string(tab.count) + " unread" : tab.title;
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

// The inbox has no sentence because emptyState writes its own texts for it.
std::optional<std::string_view> mailboxExplanation(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::inbox: return std::nullopt;
    case Mailbox::starred: return "Star anything you want to come back to. It'll wait for you here.";
    case Mailbox::snoozed:
      return "Snooze a conversation and it steps out of your inbox, then comes back at the time you pick.";
    case Mailbox::waiting:
      return "Conversations where you wrote last and nobody has answered yet show up here. Add a reminder when you "
             "send, and Quillmere nudges you if no reply comes.";
    case Mailbox::drafts: return "Anything you start writing is saved here, so you can finish it later.";
    case Mailbox::sent: return "Mail you send shows up here.";
    case Mailbox::archive: return "Archiving clears your inbox without deleting anything. Archived mail lives here.";
    case Mailbox::junk: return "No junk. Anything that looks like spam lands here instead of your inbox.";
    case Mailbox::trash: return "Trash is empty.";
  }
  return std::nullopt;
}

// Does not look at threadCount: the caller decides that the list is empty. Each branch fills in
// what differs from the defaults and returns.
ListEmptyState emptyState(const ListPaneState& state) {
  using Kind = ListEmptyState::Kind;
  ListEmptyState empty;
  // The fallback symbol; the first-sync state clears it and the other mailboxes replace it.
  empty.symbol = "tray";
  if (!state.queryIsEmpty) {
    empty.kind = Kind::search;
    empty.illustration = "no-results";
    // Trimmed for display only; whether there is a search at all was decided by queryIsEmpty.
    empty.title = "Nothing matches \u201C" + Unicode::trimmingSpaces(state.searchText) + "\u201D";
    empty.detail = "Try fewer words, a name, or from:someone. Search covers every account and folder.";
    empty.actionTitle = "Clear search";
    empty.action = ListEmptyState::Action::clearSearch;
    return empty;
  }
  if (state.hasFilters) {
    empty.kind = Kind::filter;
    empty.illustration = "no-results";
    // unreadOnly merely picks the title here; without hasFilters it has no effect.
    empty.title = state.unreadOnly ? "You've read everything here" : "Nothing matches this filter";
    empty.actionTitle = "Show all mail";
    empty.action = ListEmptyState::Action::clearFilters;
    return empty;
  }
  const bool inbox = state.mailbox == Mailbox::inbox;
  // Comes before the splits, so an empty Updates tab shows the sync text while mail is still
  // arriving. A sync seen from another mailbox changes nothing.
  if (state.isSyncing && inbox) {
    empty.kind = Kind::firstSync;
    empty.symbol = "";
    empty.title = std::string(kFirstSyncTitle);
    empty.detail = std::string(kFirstSyncDetail);
    return empty;
  }
  if (inbox && state.split == InboxSplit::updates) {
    empty.kind = Kind::updates;
    empty.illustration = "inbox-zero";
    empty.title = "No updates right now";
    empty.detail = "Receipts, notifications and newsletters gather here, out of the way of mail people wrote.";
    return empty;
  }
  // Past this branch the mailbox is the inbox, on a split other than Updates.
  if (!inbox) {
    empty.kind = Kind::mailbox;
    empty.symbol = std::string(outlineSymbol(state.mailbox));
    empty.title = "Nothing in " + std::string(title(state.mailbox));
    empty.detail = std::string(mailboxExplanation(state.mailbox).value_or(""));
    return empty;
  }
  empty.illustration = "inbox-zero";
  if (state.split == InboxSplit::all) {
    empty.kind = Kind::caughtUp;
    // Without a first name the comma goes too.
    empty.title = state.userFirstName.empty() ? "You're all caught up" : "You're all caught up, " + state.userFirstName;
    empty.detail = "Nothing needs you right now. New mail lands here the moment it arrives.";
  } else {
    empty.kind = Kind::people;
    empty.title = "No one's waiting on you";
    empty.detail = "Mail written by real people shows up here first. Everything automated goes to Updates.";
  }
  return empty;
}

}  // namespace quillmere
