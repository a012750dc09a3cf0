// The palette's list built from model states: which rows each state offers
// and in what order, the titles that follow the state, the follow-up and
// account conditions; the typed filter under the user's locale and the place
// of the search entry; and awkward queries.
#include "models/palette/CommandPalette.h"

#include <gtest/gtest.h>

#include <algorithm>


namespace quillmere {
namespace {

// Reduces a list to its ids, so one comparison checks presence and order together.
std::vector<std::string> ids(const std::vector<PaletteCommand>& commands) {
  std::vector<std::string> out;
  for (const auto& command : commands) out.push_back(command.id);
  return out;
}

// Works on a state filled by hand, without an application model. The tests change its fields and
// then ask for the list, which is built anew at each call.
class CommandPaletteTest : public ::testing::Test {
 protected:
  CommandPaletteTest() {
    // A fixed clock and calendar keep queries with dates from depending on the day or the machine.
    state.now = Date::fromUnix(1'780'000'000);
    state.calendar = Calendar("Europe/London", Calendar::kMonday, "en_GB");
    Account work;
    work.id = "work";
    work.name = "Work";
    state.accounts = {work};
    FolderRecord clients;
    clients.id = 42;
    clients.accountID = "work";
    clients.path = "Clients/Northwind";
    state.userFolders = {clients};
  }
  // Its id is "work|t1", which the pin test relies on; the follow-up test relies on the account
  // and the key.
  static ThreadSummary conversation(bool starred, bool unread) {
    ThreadSummary thread;
    thread.accountID = "work";
    thread.threadKey = "t1";
    thread.subject = "Quarterly numbers";
    thread.isStarred = starred;
    thread.isUnread = unread;
    return thread;
  }
  std::vector<PaletteCommand> commands(std::string_view query = "") {
    return CommandPalette::commands(state, query, context);
  }
  // The result points into the given list, so pass a named list that outlives it, not a temporary.
  // Null when no command has the id.
  const PaletteCommand* find(const std::vector<PaletteCommand>& list, const std::string& id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const PaletteCommand& c) { return c.id == id; });
    return it == list.end() ? nullptr : &*it;
  }
  // A missing row gives a marker text, so its absence can be compared like a title. The list stays
  // in a local while the pointer into it is read.
  std::string titleOf(const std::string& id, std::string_view query = "") {
    const auto list = commands(query);
    const auto* command = find(list, id);
    return command ? command->title : "<absent>";
  }
  PaletteState state;
  // No model: these tests read the list; what the rows run is tested over a model.
  std::shared_ptr<const PaletteContext> context = std::make_shared<const PaletteContext>();
};

const std::vector<std::string> kMailboxRows = {"go.inbox", "go.starred", "go.snoozed", "go.waiting", "go.drafts",
                                               "go.sent",  "go.archive", "go.junk",    "go.trash"};
// The rows from markAllRead on, for one account, no account filter and no open conversation. Under
// a filter account.all would stand before unreadOnly.
const std::vector<std::string> kLastRows = {"markAllRead", "account.work", "unreadOnly", "sync",   "addAccount",
                                            "settings",    "assistant",    "triage",     "dark"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(CommandPaletteTest, WithNothingOpenTheListHasNoConversationRows) {
  const auto list = commands();
  EXPECT_EQ(ids(list), concat({{"compose"}, kMailboxRows, {"folder.42"}, kLastRows}));
  EXPECT_EQ(list[0].title, "New message");
  EXPECT_EQ(list[1].title, "Go to Inbox");
  EXPECT_EQ(list[1].symbol, "tray");
  // Compose is at 0 and the mailboxes start at 1, so 8 is the junk row.
  EXPECT_EQ(list[8].symbol, "xmark.bin");
  EXPECT_EQ(find(list, "folder.42")->title, "Go to Clients/Northwind");
  EXPECT_EQ(find(list, "account.work")->title, "Show only Work");
  for (const auto& command : list) {
    EXPECT_EQ(command.group, "Actions") << command.id;
    EXPECT_FALSE(command.symbol.empty()) << command.id;
  }
  // Key caps as the menus bind them; none on the rest.
  EXPECT_EQ(list[0].shortcut, "C");
  EXPECT_EQ(find(list, "settings")->shortcut, "Ctrl+,");
  EXPECT_EQ(find(list, "assistant")->shortcut, "Ctrl+J");
  EXPECT_EQ(find(list, "triage")->shortcut, "Ctrl+Shift+T");
  EXPECT_FALSE(find(list, "sync")->shortcut);
}

// Eleven rows come before the mailboxes, where a list with nothing open has one, and three more
// follow the last rows.
TEST_F(CommandPaletteTest, AnOpenConversationAddsItsRowsAroundTheRest) {
  state.openThread = conversation(false, false);
  const auto list = commands();
  EXPECT_EQ(ids(list), concat({{"compose", "reply", "replyAll", "forward", "archive", "trash", "star", "unread",
                                "snooze.laterToday", "snooze.tomorrow", "snooze.nextWeek"},
                               kMailboxRows,
                               {"folder.42"},
                               kLastRows,
                               {"pin", "reminders", "followup"}}));
  std::vector<std::string> shortcuts;
  // The dash makes a missing shortcut show up as a difference.
  for (size_t i = 0; i < 8; ++i) shortcuts.push_back(list[i].shortcut.value_or("-"));
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"C", "R", "A", "F", "E", "#", "S", "U"}));
  EXPECT_EQ(list[8].title, "Snooze until later today");
  EXPECT_EQ(list[9].title, "Snooze until tomorrow morning");
  EXPECT_EQ(list[10].title, "Snooze until next week");
}

// The two cases set every flag the opposite way, so each title is checked in both forms.
TEST_F(CommandPaletteTest, TitlesFollowTheConversationAndTheModel) {
  struct Case {
    bool starred, unread, pinned, unreadOnly, triaging;
    const char* star;
    const char* read;
    const char* pin;
    const char* filter;
    const char* triage;
  };
  const Case cases[] = {
      {true, true, true, true, true, "Remove star", "Mark as read", "Unpin conversation", "Show all mail",
       "Leave triage"},
      {false, false, false, false, false, "Star conversation", "Mark as unread", "Pin conversation to top",
       "Show unread only", "Triage this list, one at a time"},
  };
  for (const auto& c : cases) {
    state.openThread = conversation(c.starred, c.unread);
    // The unpinned case pins another conversation of the same account, so the title has to come
    // from a lookup of this id and not from whether anything is pinned.
    state.pinnedIDs = c.pinned ? std::set<std::string>{"work|t1"} : std::set<std::string>{"work|other"};
    state.unreadOnly = c.unreadOnly;
    state.isTriaging = c.triaging;
    EXPECT_EQ(titleOf("star"), c.star);
    EXPECT_EQ(titleOf("unread"), c.read);
    EXPECT_EQ(titleOf("pin"), c.pin);
    EXPECT_EQ(titleOf("unreadOnly"), c.filter);
    EXPECT_EQ(titleOf("triage"), c.triage);
  }
}

TEST_F(CommandPaletteTest, TheFollowUpRowGoesOnlyWhenThisConversationHasOne) {
  state.openThread = conversation(false, false);
  struct Case {
    const char* name;
    std::vector<FollowUp> followUps;
    bool offered;
  };
  // Two cases each break one half of the match: same account with another key, and same key with
  // another account. The row must stay in both.
  const Case cases[] = {
      {"none", {}, true},
      {"this conversation", {{"work", "<m1@x>", Date(), false, std::string("t1")}}, false},
      {"another of the account", {{"work", "<m2@x>", Date(), false, std::string("t2")}}, true},
      {"same key, other account", {{"home", "<m3@x>", Date(), false, std::string("t1")}}, true},
      {"no key", {{"work", "<m4@x>", Date(), false, std::nullopt}}, true},
  };
  for (const auto& c : cases) {
    state.followUps = c.followUps;
    EXPECT_EQ(titleOf("followup") != "<absent>", c.offered) << c.name;
  }
}

TEST_F(CommandPaletteTest, AccountRowsAndShowAllFollowTheFilter) {
  // One account still gets its own row; "Show all" only under a filter.
  EXPECT_EQ(titleOf("account.work"), "Show only Work");
  EXPECT_EQ(titleOf("account.all"), "<absent>");
  Account home;
  home.id = "home";
  home.name = "Home";
  state.accounts.push_back(home);
  // Filtering by one account leaves the rows of both in place and adds account.all after them.
  state.accountFilter = "home";
  const auto list = ids(commands());
  auto at = std::find(list.begin(), list.end(), "account.work");
  ASSERT_NE(at, list.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 4),
            (std::vector<std::string>{"account.work", "account.home", "account.all", "unreadOnly"}));
  EXPECT_EQ(titleOf("account.all"), "Show all accounts");
}

TEST_F(CommandPaletteTest, TypingKeepsMatchingTitlesAndAddsTheSearchEntry) {
  state.openThread = conversation(false, false);
  // The path is stored encoded while the title shows it decoded, so the match has to work on the
  // displayed name.
  FolderRecord german;
  german.id = 7;
  german.path = FolderRecord::encodeModifiedUTF7("\xC3\x9Cnterlagen");
  state.userFolders.push_back(german);
  struct Case {
    const char* query;
    const char* locale;
    std::vector<std::string> kept;  // before the search entry
  };
  // None of these texts reads as filters, so the search entry is expected last each time. The
  // query that starts with a line break keeps it after trimming and so matches nothing, though
  // "Mark all as read" holds the rest of it.
  const Case cases[] = {
      {"ARCH", "en_GB", {"archive", "go.archive"}},
      {" \t arch\t ", "en_GB", {"archive", "go.archive"}},
      {"zzzq", "en_GB", {}},
      {"\nmark", "en_GB", {}},  // line breaks are no blanks
      {"\xC3\x9CNTER", "de_DE", {"folder.7"}},
      {"P\xC4\xB0N", "tr_TR", {"pin"}},  // capital dotted I lowers to i
      {"PIN", "tr_TR", {}},              // capital I lowers to dotless i
      {"PIN", "en_GB", {"pin"}},
  };
  for (const auto& c : cases) {
    // filter takes the locale from the state's calendar, so each case needs a calendar of its own.
    state.calendar = Calendar("Europe/London", Calendar::kMonday, c.locale);
    auto list = commands(c.query);
    ASSERT_FALSE(list.empty()) << c.query;
    // Copied before pop_back destroys the original.
    const PaletteCommand entry = list.back();
    list.pop_back();
    EXPECT_EQ(ids(list), c.kept) << c.query << " " << c.locale;
    EXPECT_EQ(entry.id, "search") << c.query;
    EXPECT_EQ(entry.group, "Search");
    EXPECT_EQ(entry.symbol, "magnifyingglass");
    EXPECT_FALSE(entry.shortcut);
  }
  // The title quotes the trimmed text in its typed case; lower-casing serves the matching alone.
  EXPECT_EQ(commands("ARCH").back().title, "Search mail for \u201CARCH\u201D");
  EXPECT_EQ(commands(" \t arch\t ").back().title, "Search mail for \u201C" "arch\u201D");
}

TEST_F(CommandPaletteTest, BlankQueriesKeepTheWholeListWithoutSearch) {
  const auto whole = ids(commands());
  // The no-break space is trimmed as well, so it counts as blank here.
  for (const char* query : {"", " ", "\t \t", "\u00A0"}) EXPECT_EQ(ids(commands(query)), whole) << query;
}

TEST_F(CommandPaletteTest, AQueryOfFiltersPutsItsSearchEntryFirst) {
  struct Case {
    const char* query;
    const char* title;
    bool first;
  };
  const Case cases[] = {
      {"from:anna", "Search: from anna", true},
      {"unread", "Search: unread", true},  // also matches two rows, which follow it
      {"from:anna budget", "Search: from anna \u00B7 \u201C" "budget\u201D", true},
      {"budget", "Search mail for \u201C" "budget\u201D", false},
      {"budget report", "Search mail for \u201C" "budget report\u201D", false},
  };
  for (const auto& c : cases) {
    const auto list = commands(c.query);
    // Picking the entry from the expected end makes the id check below a check of its place too.
    const PaletteCommand& entry = c.first ? list.front() : list.back();
    EXPECT_EQ(entry.id, "search") << c.query;
    EXPECT_EQ(entry.title, c.title) << c.query;
  }
  // With no conversation open, "Show unread only" is the one title that holds the text, so a
  // single row follows the entry.
  EXPECT_EQ(ids(commands("unread")), (std::vector<std::string>{"search", "unreadOnly"}));
}

TEST_F(CommandPaletteTest, AwkwardQueriesGiveOneExactSearchEntry) {
  // Ids run from 100 to 1099: an odd i gives a Latin path, an even i a Hebrew one, 500 of each.
  for (int i = 0; i < 1000; ++i) {
    FolderRecord folder;
    folder.id = 100 + i;
    folder.path = FolderRecord::encodeModifiedUTF7(i % 2 ? "Projects/" + std::to_string(i)
                                                         : "\xD7\xA7\xD7\x91\xD7\x9C\xD7\x95\xD7\xAA/" + std::to_string(i));
    state.userFolders.push_back(folder);
  }
  // The last text is given with its length, so it keeps its zero byte, where a plain C string
  // would end. In the second one the literal is split, as the hex escape would otherwise take in
  // the b.
  const std::vector<std::string> queries = {
      std::string(10000, 'x'), "a\x01\x02\x7F" "b", "\"quoted", "\"\"", "from:", "NEAR(", "((a", "a))",
      "\xD7\xA7\xD7\x91\xD7\x9C", "Projects/9", "is:", "before:not-a-date", std::string("a\0b", 3)};
  for (const auto& query : queries) {
    const auto list = commands(query);
    const auto count = std::count_if(list.begin(), list.end(), [](const PaletteCommand& c) { return c.id == "search"; });
    ASSERT_EQ(count, 1) << query.substr(0, 40);
    // Whether an odd text reads as filters is left to the grammar, so the entry may stand at
    // either end.
    const PaletteCommand& entry = list.front().id == "search" ? list.front() : list.back();
    // The free-text title must hold the query whole; this works because none of the queries has
    // blanks to trim at its ends.
    EXPECT_TRUE(entry.title.rfind("Search: ", 0) == 0 || entry.title == "Search mail for \u201C" + query + "\u201D")
        << query.substr(0, 40);
  }
  // A right-to-left folder name matches by its own letters.
  const auto list = commands("\xD7\xA7\xD7\x91\xD7\x9C");
  // The 500 Hebrew folders and the search entry.
  EXPECT_EQ(list.size(), 501u);
  // The first match is i = 9, with id 100 + 9; the text is no filter, so the search entry comes
  // last and not in front of it.
  EXPECT_EQ(commands("Projects/9").front().id, "folder.109");
}

}  // namespace
}  // namespace quillmere
