/*
 * Checks the texts a conversation list shows around its rows: the header count, the split tabs and
 * the empty state. Every expected text comes from a ListPaneState value alone, so no window or
 * mail store is needed. The tests start from a default state and change a few fields, so they also
 * rely on the defaults: inbox, the people split, an empty query, no filters. Strings are compared
 * exactly, including curly quotes and the ellipsis.
 */
#include "models/list/ListPaneTexts.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

ListPaneState inMailbox(Mailbox mailbox, int count = 0) {
  ListPaneState state;
  state.mailbox = mailbox;
  state.mailboxCount = count;
  return state;
}

// The search text and the flag for an empty query are separate fields, so both are set here by
// hand; nothing parses the text.
ListPaneState searching(size_t found, bool complete) {
  ListPaneState state;
  state.searchText = "invoice";
  state.queryIsEmpty = false;
  state.threadCount = found;
  state.isListComplete = complete;
  return state;
}

TEST(ListPaneTexts, HeaderCounts) {
  // The mailbox count is fixed at 7, a number no case lists, so a header that used the wrong count
  // would fail: 12 listed in Archive must read "12 conversations", not 7.
  auto listing = [](Mailbox mailbox, size_t listed, bool complete, bool folder = false) {
    ListPaneState state = inMailbox(mailbox, 7);
    state.threadCount = listed;
    state.isListComplete = complete;
    state.hasFolder = folder;
    return state;
  };
  // An unfinished list of 300 reads "300+ found" in a search but gives no count at all in Archive.
  // Zero also depends on the place: a search says "No matches", the inbox "All caught up", while
  // Drafts, Waiting and Trash say nothing.
  struct Case {
    ListPaneState state;
    std::string expected;
  } cases[] = {
      {searching(300, false), "300+ found"},
      {searching(1, true), "1 found"},
      {searching(0, true), "No matches"},
      {inMailbox(Mailbox::drafts, 1), "1 draft"},
      {inMailbox(Mailbox::drafts, 2), "2 drafts"},
      {inMailbox(Mailbox::drafts, 0), ""},
      {inMailbox(Mailbox::waiting, 0), ""},
      {inMailbox(Mailbox::waiting, 2), "2 to follow up"},
      {inMailbox(Mailbox::inbox, 0), "All caught up"},
      {inMailbox(Mailbox::inbox, 3), "3 unread"},
      {listing(Mailbox::archive, 1, true), "1 conversation"},
      {listing(Mailbox::archive, 12, true), "12 conversations"},
      {listing(Mailbox::archive, 300, false), ""},
      {listing(Mailbox::trash, 0, true), ""},
      // A folder shown from the inbox counts its conversations, not the unread.
      {listing(Mailbox::inbox, 4, true, true), "4 conversations"},
  };
  for (const auto& c : cases) EXPECT_EQ(headerCounts(c.state), c.expected) << c.expected;
}

TEST(ListPaneTexts, SplitTabsShowInTheInboxWithoutAQuery) {
  ListPaneState state;
  // Updates has no entry in the map, which must count as 0 and leave the number out of its spoken
  // text. All stays at 0 although People has 3, so it is not a sum of the others.
  state.counts.inboxUnreadByCategory = {{MailCategory::people, 3}};
  state.split = InboxSplit::updates;
  state.hasFolder = true;  // plays no part
  EXPECT_TRUE(showsSplitTabs(state));
  auto tabs = splitTabs(state);
  // An assertion rather than an expectation, because the lines below index the vector and would
  // run past its end if tabs were lacking.
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], (SplitTab{InboxSplit::people, "People", 3, false, "People, 3 unread"}));
  EXPECT_EQ(tabs[1], (SplitTab{InboxSplit::updates, "Updates", 0, true, "Updates"}));
  EXPECT_EQ(tabs[2], (SplitTab{InboxSplit::all, "All", 0, false, "All"}));

  // Only the query changes from the state that showed the tabs, so it alone must hide them. The
  // Archive state has no query, so there the mailbox alone does.
  state.queryIsEmpty = false;
  EXPECT_FALSE(showsSplitTabs(state));
  EXPECT_FALSE(showsSplitTabs(inMailbox(Mailbox::archive)));
}

TEST(ListPaneTexts, TheEmptyStateRules) {
  using Kind = ListEmptyState::Kind;
  // Takes each change as a generic lambda, so a state is described just by how it differs from the
  // default.
  auto with = [](auto change) {
    ListPaneState state;
    change(state);
    return state;
  };
  // The blanks around the word must not reach the title, which quotes "invoice" alone.
  auto search = with([](ListPaneState& s) {
    s.searchText = "  invoice ";
    s.queryIsEmpty = false;
    s.hasFilters = true;  // the search wins
    s.isSyncing = true;
  });
  // Filters come before syncing. The unread filter changes only the title; kind, button and action
  // are the same as for the star filter.
  auto unreadFilter = with([](ListPaneState& s) {
    s.hasFilters = s.unreadOnly = true;
    s.isSyncing = true;
  });
  auto starFilter = with([](ListPaneState& s) { s.hasFilters = true; });
  // Syncing comes before the split, so this gives the first-sync text and not "No updates right
  // now".
  auto syncing = with([](ListPaneState& s) {
    s.split = InboxSplit::updates;
    s.hasFolder = true;
    s.isSyncing = true;
  });
  // Outside the inbox, syncing does not replace the mailbox's own explanation.
  auto syncingElsewhere = with([](ListPaneState& s) {
    s.mailbox = Mailbox::snoozed;
    s.isSyncing = true;
  });
  auto updates = with([](ListPaneState& s) { s.split = InboxSplit::updates; });
  auto all = with([](ListPaneState& s) {
    s.split = InboxSplit::all;
    s.userFirstName = "Alex";
  });
  // Without a first name the title must also lose the comma before it.
  auto allNameless = with([](ListPaneState& s) { s.split = InboxSplit::all; });
  auto people = with([](ListPaneState& s) { s.hasFolder = true; });
  struct Case {
    ListPaneState state;
    Kind kind;
    std::string illustration, symbol, title, actionTitle;
    // Defaults to none so that rows without a button can end at their empty action title.
    ListEmptyState::Action action = ListEmptyState::Action::none;
  } cases[] = {
      {search, Kind::search, "no-results", "tray", "Nothing matches \u201Cinvoice\u201D", "Clear search",
       ListEmptyState::Action::clearSearch},
      {unreadFilter, Kind::filter, "no-results", "tray", "You've read everything here", "Show all mail",
       ListEmptyState::Action::clearFilters},
      {starFilter, Kind::filter, "no-results", "tray", "Nothing matches this filter", "Show all mail",
       ListEmptyState::Action::clearFilters},
      {syncing, Kind::firstSync, "", "", "Getting your mail\u2026", ""},
      {syncingElsewhere, Kind::mailbox, "", "clock", "Nothing in Snoozed", ""},
      {updates, Kind::updates, "inbox-zero", "tray", "No updates right now", ""},
      {all, Kind::caughtUp, "inbox-zero", "tray", "You're all caught up, Alex", ""},
      {allNameless, Kind::caughtUp, "inbox-zero", "tray", "You're all caught up", ""},
      {people, Kind::people, "inbox-zero", "tray", "No one's waiting on you", ""},
  };
  for (const auto& c : cases) {
    // Names the failing row by its title, since all the expectations share the same lines.
    SCOPED_TRACE(c.title);
    const auto empty = emptyState(c.state);
    EXPECT_EQ(empty.kind, c.kind);
    EXPECT_EQ(empty.illustration, c.illustration);
    EXPECT_EQ(empty.symbol, c.symbol);
    EXPECT_EQ(empty.title, c.title);
    EXPECT_EQ(empty.actionTitle, c.actionTitle);
    EXPECT_EQ(empty.action, c.action);
  }
  EXPECT_EQ(emptyState(syncingElsewhere).detail,
            "Snooze a conversation and it steps out of your inbox, then comes back at the time you pick.");
  EXPECT_EQ(emptyState(syncing).detail, "The first time takes a minute. After that, it's instant.");
}

TEST(ListPaneTexts, EveryOtherMailboxExplainsItself) {
  struct Case {
    Mailbox mailbox;
    std::string symbol, title;
  } cases[] = {
      {Mailbox::starred, "star", "Nothing in Starred"},   {Mailbox::snoozed, "clock", "Nothing in Snoozed"},
      {Mailbox::waiting, "hourglass", "Nothing in Waiting"}, {Mailbox::drafts, "doc", "Nothing in Drafts"},
      {Mailbox::sent, "paperplane", "Nothing in Sent"},    {Mailbox::archive, "archivebox", "Nothing in Archive"},
      {Mailbox::junk, "xmark.bin", "Nothing in Junk"},     {Mailbox::trash, "trash", "Nothing in Trash"},
  };
  for (const auto& c : cases) {
    const auto empty = emptyState(inMailbox(c.mailbox));
    EXPECT_EQ(empty.symbol, c.symbol);
    EXPECT_EQ(empty.title, c.title);
    EXPECT_EQ(empty.illustration, "");
    EXPECT_FALSE(empty.detail.empty()) << c.title;
    // The optional is read without a check, so each mailbox in the table must have an explanation.
    // The inbox has none, which is why it is tested apart below.
    EXPECT_EQ(empty.detail, *mailboxExplanation(c.mailbox));
  }
  EXPECT_FALSE(mailboxExplanation(Mailbox::inbox));
  EXPECT_EQ(emptyState(inMailbox(Mailbox::trash)).detail, "Trash is empty.");
}

}  // namespace
}  // namespace quillmere
