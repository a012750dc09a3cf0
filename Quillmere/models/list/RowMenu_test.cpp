/*
 * Checks the entries, order, wording and commands of a row's context menu and swipes. The menu is
 * flattened to one line by `describe`, so a single comparison covers order, separators and
 * nesting; `find` then picks out entries whose command or symbol matters. `tableWith` stands in
 * for a real table by answering the same for every conversation.
 */
#include "models/list/RowMenu.h"

#include <gtest/gtest.h>

#include "models/testing/ThreadTableTesting.h"

namespace quillmere {
namespace {

using Texts = std::vector<std::string>;

// The path doubles as the expected title, as displayPath() leaves these one-level names unchanged.
FolderRecord folder(std::int64_t id, const std::string& path) {
  FolderRecord record;
  record.id = id;
  record.accountID = "acct";
  record.path = path;
  return record;
}

// "Title" per action, "-" per separator, "Title[...]" per submenu.
std::string describe(const std::vector<MenuEntry>& entries) {
  // Recurses into submenus, so a folder list reads "Move To[Clients, Projects]" and an empty
  // submenu would show as "Title[]".
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) text += ", ";
    switch (entry.kind) {
      case MenuEntry::Kind::action: text += entry.title; break;
      case MenuEntry::Kind::separator: text += "-"; break;
      case MenuEntry::Kind::submenu: text += entry.title + "[" + describe(entry.entries) + "]"; break;
    }
  }
  return text;
}

// Searches depth first and returns the first match. A folder title such as "Clients" occurs under
// both "Add Label" and "Move To", so the tests look up the submenu and then index its entries. The
// pointer leads into the given vector, which must stay alive while it is used.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const std::string& title) {
  for (const auto& entry : entries) {
    if (entry.title == title) return &entry;
    if (auto* inner = find(entry.entries, title)) return inner;
  }
  return nullptr;
}

// The lambdas capture copies, so the table stays valid after the arguments are gone.
ThreadTable tableWith(std::vector<FolderRecord> folders, bool labels, bool inboxAction = false) {
  ThreadTable table;
  table.showsInboxAction = inboxAction;
  table.moveTargets = [folders](const ThreadSummary&) { return folders; };
  table.usesLabels = [labels](const ThreadSummary&) { return labels; };
  return table;
}

TEST(RowMenu, TheMenuForFolderAndLabelAccounts) {
  const std::vector<FolderRecord> two = {folder(1, "Clients"), folder(2, "Projects")};
  // Read, not starred and not pinned, hence "Mark as Unread", "Star" and "Pin to Top" in every row
  // below.
  const auto read = testing::conversation("a", "x@x.com", 1);
  const std::string snooze = "Snooze[Later today, Tomorrow morning, Next week]";
  // The rows cross two folders or none with labels off or on. This covers each separator and each
  // place where the new-folder item may appear.
  struct Case {
    std::vector<FolderRecord> folders;
    bool labels;
    std::string expected;
  } cases[] = {
      {two, false,
       "Archive, Delete, -, Mark as Unread, Star, Pin to Top, -, " + snooze +
           ", Move To[Clients, Projects, -, New Folder\u2026], -, Mark as Junk"},
      {{}, false, "Archive, Delete, -, Mark as Unread, Star, Pin to Top, -, " + snooze +
                      ", Move To[New Folder\u2026], -, Mark as Junk"},
      {two, true,
       "Archive, Delete, -, Mark as Unread, Star, Pin to Top, -, " + snooze +
           ", Add Label[Clients, Projects, -, New Label\u2026], Move To[Clients, Projects], -, Mark as Junk"},
      // Labels and nothing to offer: no "Move To" at all.
      {{}, true, "Archive, Delete, -, Mark as Unread, Star, Pin to Top, -, " + snooze +
                     ", Add Label[New Label\u2026], -, Mark as Junk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto menu = contextMenu(tableWith(c.folders, c.labels), read);
    EXPECT_EQ(describe(menu), c.expected);
  }
  // What the items report.
  const auto menu = contextMenu(tableWith(two, true), read);
  EXPECT_EQ(find(menu, "Tomorrow morning")->action, CommandCall::snooze(SnoozeOption::tomorrow));
  // Index 1 is the second folder. The same record must give a label command here and a move
  // command under "Move To".
  EXPECT_EQ(find(menu, "Add Label")->entries[1].action, CommandCall::label(two[1]));
  EXPECT_EQ(find(menu, "Move To")->entries[0].action, CommandCall::moveTo(two[0]));
  EXPECT_EQ(find(menu, "New Label\u2026")->action, CommandCall::plain(CommandID::newFolder));
  EXPECT_EQ(find(menu, "Mark as Junk")->action, CommandCall::plain(CommandID::junk));
  EXPECT_EQ(find(menu, "Move To")->symbol, "folder");
  // A folder takes the symbol of the submenu it sits in: a tag for labels, though the same folder
  // is also a move target.
  EXPECT_EQ(find(menu, "Add Label")->entries[0].symbol, "tag");
}

TEST(RowMenu, TheRowsStateNamesTheItems) {
  auto thread = testing::conversation("a", "x@x.com", 1);
  // Flips every state the first test left off, so each of these items must show its opposite
  // wording, while toggles keep the same command.
  thread.isUnread = thread.isStarred = true;
  auto table = tableWith({}, false, true);
  table.pinnedIDs = {thread.id()};
  const auto menu = contextMenu(table, thread);
  // Compares only the first six entries, the ones the row's state can rename. They are added
  // without any condition, so the range always exists.
  EXPECT_EQ(describe({menu.begin(), menu.begin() + 6}), "Move to Inbox, Delete, -, Mark as Read, Remove Star, Unpin");
  EXPECT_EQ(menu[0].action, CommandCall::plain(CommandID::moveToInbox));
  EXPECT_EQ(menu[3].symbol, "envelope.open");
  EXPECT_EQ(menu[4].action, CommandCall::plain(CommandID::toggleStar));
  EXPECT_EQ(menu[5].symbol, "pin.slash");
}

TEST(RowMenu, SwipesPerEdge) {
  const ColorPair accent{QColor(0xFF0000), QColor(0x00FF00)};
  auto thread = testing::conversation("a", "x@x.com", 1);
  // Marks a destructive action with "!" and one that hides the buttons with " hides"; exactly one
  // of the two must appear. `thread` is captured by reference, so later calls see it turn unread.
  auto titles = [&](const ThreadTable& table, SwipeEdge edge) {
    Texts out;
    for (const auto& swipe : swipeActions(table, thread, edge, accent))
      out.push_back(swipe.title + (swipe.isDestructive ? "!" : "") + (swipe.hidesActions() ? " hides" : ""));
    return out;
  };
  const auto plain = tableWith({}, false);
  const auto putBack = tableWith({}, false, true);
  EXPECT_EQ(titles(plain, SwipeEdge::leading), (Texts{"Unread hides"}));
  EXPECT_EQ(titles(plain, SwipeEdge::trailing), (Texts{"Archive!", "Snooze hides"}));
  // The inbox action replaces both trailing buttons, not just "Archive".
  EXPECT_EQ(titles(putBack, SwipeEdge::trailing), (Texts{"Inbox!"}));
  thread.isUnread = true;
  EXPECT_EQ(titles(plain, SwipeEdge::leading), (Texts{"Read hides"}));

  const auto trailing = swipeActions(plain, thread, SwipeEdge::trailing, accent);
  EXPECT_EQ(trailing[0].background.light, accent.light);
  EXPECT_EQ(trailing[0].action, CommandCall::plain(CommandID::archive));
  // The swipe's snooze is always until tomorrow.
  EXPECT_EQ(trailing[1].action, CommandCall::snooze(SnoozeOption::tomorrow));
  // Snooze keeps the platform indigo whatever accent is passed in.
  EXPECT_EQ(trailing[1].background.dark, systemIndigo().dark);
  EXPECT_EQ(swipeActions(putBack, thread, SwipeEdge::trailing, accent)[0].action,
            CommandCall::plain(CommandID::moveToInbox));
}

}  // namespace
}  // namespace quillmere
