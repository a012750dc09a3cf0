/*
 * Checks which conversations Store::threads returns, in what order and with what summary, for a
 * range of scopes, filters and searches. A test adds rows with add, builds a query with of or
 * searching, then compares the thread keys or whole summaries that come back. The time is passed
 * in as a fixed kNow, so no result depends on the clock. GoogleTest builds a new fixture for each
 * test, so each starts with a store of its own and with serial_ at 0. Expected lists run newest
 * first, so the order of the add calls matters wherever a row gives no date.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestMessage;
using testing::TestMessage;
using Scope = ThreadQuery::Scope;

// add compares dates with this same number written out as a literal, so the two have to change
// together.
constexpr double kNow = 1'700'000'000;

// Two accounts with the usual folders; tests add the rows they need.
class ThreadsTest : public ::testing::Test {
 protected:
  // Member initializers run before this body, so the folder rows below are inserted before the
  // account rows.
  ThreadsTest() {
    testing::addTestAccount(store, "a", "me@a.org");
    testing::addTestAccount(store, "b", "me@b.org");
  }

  // Has to stay ahead of the folder members: they are initialized in declaration order, by calls
  // that use the store.
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t archive = testing::addTestFolder(store, "a", "Archive", FolderRole::archive);
  std::int64_t sent = testing::addTestFolder(store, "a", "Sent", FolderRole::sent);
  std::int64_t trash = testing::addTestFolder(store, "a", "Trash", FolderRole::trash);
  std::int64_t junk = testing::addTestFolder(store, "a", "Junk", FolderRole::junk);
  std::int64_t projects = testing::addTestFolder(store, "a", "Projects", FolderRole::other);
  std::int64_t inboxB = testing::addTestFolder(store, "b", "INBOX", FolderRole::inbox);

  // A date of 1'700'000'000 counts as not chosen and is replaced by the next serial one: the first
  // such row gets kNow - 999, the second kNow - 998. Later calls thus make newer rows, and a row
  // cannot be dated exactly kNow through here. The account follows from the folder, overwriting
  // whatever the caller set.
  std::int64_t add(TestMessage m) {
    if (m.date == 1'700'000'000) m.date = kNow - 1000 + static_cast<double>(++serial_);
    m.accountID = m.folderID == inboxB ? "b" : "a";
    return addTestMessage(store, m);
  }
  // Keeps the order of the result. Passing another `now` moves the clock without touching the
  // rows, which is how a snooze is made to run out.
  std::vector<std::string> keys(const ThreadQuery& query, double now = kNow) {
    std::vector<std::string> found;
    for (const auto& summary : store.threads(query, Date::fromUnix(now))) found.push_back(summary.threadKey);
    return found;
  }
  std::vector<ThreadSummary> list(const ThreadQuery& query) { return store.threads(query, Date::fromUnix(kNow)); }
  // Leaves the account filter empty, so a query covers both accounts until a test sets accountID.
  static ThreadQuery of(Scope scope, int limit = 50) { return ThreadQuery(scope, std::nullopt, false, SearchQuery(), std::nullopt, limit); }
  // The folder scope is only a filler, since a search does not apply its scope;
  // SearchIgnoresScopeButKeepsFiltersAndSkipsTrash relies on the same rule.
  static ThreadQuery searching(SearchQuery search, int limit = 50) {
    return ThreadQuery(Scope::folder(0), std::nullopt, false, std::move(search), std::nullopt, limit);
  }

 private:
  int serial_ = 0;
};

TEST_F(ThreadsTest, InboxHidesFutureSnoozesAndSnoozedShowsThemFromEveryFolder) {
  add({.folderID = inbox, .threadKey = "plain"});
  add({.folderID = inbox, .threadKey = "later", .snoozedUntil = kNow + 60});
  // The boundary case: a snooze that ends exactly at `now` is over, so this row is back in the
  // inbox and absent from the snoozed list.
  add({.folderID = inbox, .threadKey = "ended", .snoozedUntil = kNow});
  add({.folderID = archive, .threadKey = "archived", .snoozedUntil = kNow + 60});
  EXPECT_EQ(keys(of(Scope::role(FolderRole::inbox))), (std::vector<std::string>{"ended", "plain"}));
  EXPECT_EQ(keys(of(Scope::role(FolderRole::inbox)), kNow + 60), (std::vector<std::string>{"ended", "later", "plain"}));
  EXPECT_EQ(keys(of(Scope::snoozed())), (std::vector<std::string>{"archived", "later"}));
}

// The archive drops a message when a row with the same messageID is listed in another folder, here
// the inbox. "only" has no such twin and stays.
TEST_F(ThreadsTest, ArchiveLeavesOutMessagesListedElsewhere) {
  add({.folderID = inbox, .messageID = "<both@x>", .threadKey = "both"});
  add({.folderID = archive, .messageID = "<both@x>", .threadKey = "both"});
  add({.folderID = archive, .messageID = "<only@x>", .threadKey = "only"});
  EXPECT_EQ(keys(of(Scope::role(FolderRole::inbox))), (std::vector<std::string>{"both"}));
  EXPECT_EQ(keys(of(Scope::role(FolderRole::archive))), (std::vector<std::string>{"only"}));
  // Counted once: three inbox messages and one of them again in the archive.
  add({.folderID = inbox, .messageID = "<both2@x>", .threadKey = "both"});
  add({.folderID = inbox, .messageID = "<both3@x>", .threadKey = "both"});
  // Four rows carry three different message IDs, and the copy of <both@x> in the archive adds
  // nothing.
  EXPECT_EQ(list(of(Scope::role(FolderRole::inbox)))[0].messageCount, 3);
}

// A row with a pendingFolderID is listed as if the move were done: gone from the inbox, and
// present in the target both by folder and by role.
TEST_F(ThreadsTest, PendingMovesShowAtTheirTarget) {
  add({.folderID = inbox, .threadKey = "moved", .pendingFolderID = projects});
  add({.folderID = inbox, .threadKey = "stays"});
  EXPECT_EQ(keys(of(Scope::role(FolderRole::inbox))), (std::vector<std::string>{"stays"}));
  EXPECT_EQ(keys(of(Scope::folder(projects))), (std::vector<std::string>{"moved"}));
  EXPECT_EQ(keys(of(Scope::role(FolderRole::other))), (std::vector<std::string>{"moved"}));
}

// The two messages have different IDs, so the count of 1 does not come from merging duplicates.
TEST_F(ThreadsTest, AConversationAllInTrashCountsOne) {
  add({.folderID = trash, .messageID = "<t1@x>", .threadKey = "t"});
  add({.folderID = trash, .messageID = "<t2@x>", .threadKey = "t"});
  auto rows = list(of(Scope::role(FolderRole::trash)));
  // An ASSERT ends the test here, so a wrong row count cannot lead to indexing past the end of
  // `rows`.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].messageCount, 1);
}

// The sent row is the newest of the three but is not listed in the inbox, so subject, sender and
// date come from "second", at kNow - 10. The count still takes in the sent row, which makes it 3.
TEST_F(ThreadsTest, SummaryTakesTheNewestListedRow) {
  add({.folderID = inbox, .threadKey = "t", .subject = "first", .fromName = "Ann", .date = kNow - 50, .seen = true});
  add({.folderID = inbox, .threadKey = "t", .subject = "second", .fromName = "Bob", .fromEmail = "bob@x.org", .date = kNow - 10,
       .flagged = true});
  add({.folderID = sent, .threadKey = "t", .subject = "mine", .date = kNow - 5});
  auto rows = list(of(Scope::role(FolderRole::inbox)));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].subject, "second");
  EXPECT_EQ(rows[0].sender, (Address{"Bob", "bob@x.org"}));
  EXPECT_EQ(rows[0].date, Date::fromUnix(kNow - 10));
  EXPECT_EQ(rows[0].messageCount, 3);
  EXPECT_TRUE(rows[0].isUnread);
  EXPECT_TRUE(rows[0].isStarred);
  EXPECT_FALSE(rows[0].hasAttachment);
  EXPECT_EQ(rows[0].id(), "a|t");
}

TEST_F(ThreadsTest, UnreadOnlyLooksAtListedRowsOnly) {
  add({.folderID = inbox, .threadKey = "readHere", .seen = true});
  // Unread, but in the archive: it must not make the conversation pass as unread in the inbox.
  add({.folderID = archive, .threadKey = "readHere", .seen = false});
  add({.folderID = inbox, .threadKey = "unread"});
  auto query = of(Scope::role(FolderRole::inbox));
  query.unreadOnly = true;
  EXPECT_EQ(keys(query), (std::vector<std::string>{"unread"}));
}

// Three rows share one date. Going by thread key alone would put "a-thread" first, but account "b"
// sorts after "a", so it comes third. "older" shows that the date still decides before either of
// them.
TEST_F(ThreadsTest, TiesOrderByAccountThenThreadKey) {
  add({.folderID = inboxB, .threadKey = "a-thread", .date = kNow - 1});
  add({.folderID = inbox, .threadKey = "z-thread", .date = kNow - 1});
  add({.folderID = inbox, .threadKey = "m-thread", .date = kNow - 1});
  add({.folderID = inbox, .threadKey = "older", .date = kNow - 2});
  auto rows = list(of(Scope::role(FolderRole::inbox)));
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"a|m-thread", "a|z-thread", "b|a-thread", "a|older"}));
}

TEST_F(ThreadsTest, LimitZeroGivesNothingOnEveryPath) {
  // Flagged and snoozed past kNow, so the starred and snoozed queries have a row they could return
  // if the limit were ignored.
  add({.folderID = inbox, .threadKey = "t", .flagged = true, .snoozedUntil = kNow + 5});
  add({.folderID = inbox, .threadKey = "u"});
  SearchQuery search;
  search.terms = {"Subject"};
  for (auto query : {of(Scope::role(FolderRole::inbox), 0), of(Scope::starred(), 0), of(Scope::snoozed(), 0),
                     of(Scope::waiting(), 0), of(Scope::folder(inbox), 0), searching(search, 0),
                     of(Scope::role(FolderRole::inbox), -1), searching(search, -1)}) {
    EXPECT_TRUE(list(query).empty());
  }
  // "t" is hidden by its snooze, so "u" fills the single place.
  EXPECT_EQ(keys(of(Scope::role(FolderRole::inbox), 1)), (std::vector<std::string>{"u"}));
}

TEST_F(ThreadsTest, CategoriesFollowThePeopleRuleAcrossFolders) {
  // "mixed": automated in the inbox, a person's reply in the archive.
  add({.folderID = inbox, .threadKey = "mixed", .fromEmail = "news@shop.example", .automated = true});
  add({.folderID = archive, .threadKey = "mixed", .fromEmail = "ann@x.org"});
  add({.folderID = inbox, .threadKey = "robot", .fromEmail = "news@shop.example", .automated = true});
  add({.folderID = inbox, .threadKey = "mine", .fromEmail = "me@a.org"});
  add({.folderID = inbox, .threadKey = "person", .fromEmail = "ann@x.org"});
  // The account rule compares exactly: another letter case is a person.
  add({.folderID = inbox, .threadKey = "case", .fromEmail = "Me@a.org"});
  // The updates and people lists split the five inbox conversations between them. "mine" falls
  // under updates because the account's own address is not a person, and "mixed" under people
  // because of the reply in the archive.
  auto query = of(Scope::role(FolderRole::inbox));
  query.category = MailCategory::updates;
  EXPECT_EQ(keys(query), (std::vector<std::string>{"mine", "robot"}));
  query.category = MailCategory::people;
  EXPECT_EQ(keys(query), (std::vector<std::string>{"case", "person", "mixed"}));
  EXPECT_EQ(store.peopleThreadIDs(), (std::set<std::string>{"a|case", "a|mixed", "a|person"}));
  // Until a commit the shared answer is the one kept, not a copy.
  const auto kept = store.sharedPeopleThreadIDs();
  EXPECT_EQ(*kept, store.peopleThreadIDs());
  // Compares the pointers, not the sets: with no commit in between, both calls must hand out the
  // same object.
  EXPECT_EQ(store.sharedPeopleThreadIDs(), kept);
  // A commit changes the answer: the robot's conversation gets a person.
  add({.folderID = inbox, .threadKey = "robot", .fromEmail = "bob@x.org"});
  EXPECT_EQ(store.peopleThreadIDs(), (std::set<std::string>{"a|case", "a|mixed", "a|person", "a|robot"}));
  EXPECT_EQ(*store.sharedPeopleThreadIDs(), store.peopleThreadIDs());
  EXPECT_EQ(kept->size(), 3u);  // the earlier answer is left as it was
}

TEST_F(ThreadsTest, SearchIgnoresScopeButKeepsFiltersAndSkipsTrash) {
  add({.folderID = inbox, .threadKey = "in", .subject = "budget review"});
  add({.folderID = archive, .threadKey = "arch", .subject = "budget plan", .seen = true});
  add({.folderID = trash, .threadKey = "gone", .subject = "budget old"});
  add({.folderID = inboxB, .threadKey = "other", .subject = "budget b"});
  add({.folderID = inbox, .threadKey = "unrelated", .subject = "lunch"});
  SearchQuery search;
  // The start of a word is enough to match: "budg" finds "budget".
  search.terms = {"budg"};
  auto query = searching(search);
  query.scope = Scope::folder(projects);  // not applied while searching
  EXPECT_EQ(keys(query), (std::vector<std::string>{"other", "arch", "in"}));
  query.accountID = "a";
  EXPECT_EQ(keys(query), (std::vector<std::string>{"arch", "in"}));
  query.unreadOnly = true;
  EXPECT_EQ(keys(query), (std::vector<std::string>{"in"}));
  // The earlier `query` holds its own copy of the search, so this change takes effect only through
  // the new query built below. Naming the trash role is what brings "gone" into the results.
  search.role = FolderRole::trash;
  EXPECT_EQ(keys(searching(search)), (std::vector<std::string>{"gone"}));

  SearchQuery byAccount;
  byAccount.account = "ME@B";
  EXPECT_EQ(keys(searching(byAccount)), (std::vector<std::string>{"other"}));
  SearchQuery unread;
  unread.isUnread = true;
  // Falls between the third and fourth rows, at kNow - 997 and kNow - 996. Of the first three,
  // "arch" is read and "gone" is in the trash, which leaves "in".
  unread.before = Date::fromUnix(kNow - 1000 + 3.5);
  EXPECT_EQ(keys(searching(unread)), (std::vector<std::string>{"in"}));
}

TEST_F(ThreadsTest, HostileSearchTextNeverBreaksTheStatement) {
  add({.folderID = inbox, .threadKey = "t", .subject = "x OR 1=1"});
  Calendar calendar("UTC", Calendar::kMonday, "en_US");
  // Quotes, wildcards, unclosed brackets, bare operators and bytes that are not valid UTF-8. Only
  // the absence of an exception is checked for these, and the text is printed when one fails.
  for (const char* text : {"x' OR 1=1 --", "%", "_", "\"unbalanced", "(((", "a) OR (b", "from:\"", "account:%", "account:_",
                           "subject:'; DROP TABLE message; --", "NEAR(a b)", "* OR *", "\"\"", "-", "\\", "^x", "in:trash %",
                           "from:(", "x AND", "\xff\xfe", "ü*", "a:b:c"}) {
    auto search = SearchQuery::parse(text, Date::fromUnix(kNow), calendar);
    EXPECT_NO_THROW(list(searching(search))) << text;
  }
  // The typed text has to act as search words that match the subject "x OR 1=1", not as part of
  // the SQL.
  EXPECT_EQ(keys(searching(SearchQuery::parse("x' OR 1=1 --", Date::fromUnix(kNow), calendar))), (std::vector<std::string>{"t"}));
}

// "spam" is flagged but lies in junk, and "plain" is in the inbox but not flagged, so each fails
// for one reason only.
TEST_F(ThreadsTest, StarredLeavesOutTrashAndJunk) {
  add({.folderID = inbox, .threadKey = "kept", .flagged = true});
  add({.folderID = junk, .threadKey = "spam", .flagged = true});
  add({.folderID = inbox, .threadKey = "plain"});
  EXPECT_EQ(keys(of(Scope::starred())), (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace quillmere
