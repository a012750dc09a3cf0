/*
 * Checks how a list of conversations becomes the rows of a thread table, and how two row lists are
 * compared. The build helper runs buildRows with chosen options and turns the result into short
 * strings, so a whole table can be compared at once: "h|" starts a header, "t|" a conversation and
 * "b|" a sender bundle. The later tests create rows directly, to check their keys, equality,
 * heights and selectability, and the matching of a longer list against a shorter one. Rows point
 * at conversations they do not own, so the conversation lists here outlive the rows made from
 * them.
 */
#include "models/list/ThreadTable.h"

#include <gtest/gtest.h>

#include "models/testing/ThreadTableTesting.h"

namespace quillmere {
namespace {

using testing::conversation;
using testing::describe;
using testing::kDay;
using testing::kTableNow;
using testing::tableCalendar;

// The options one test case varies. Cases name just the fields they change, so a new default here
// alters the expected rows of the cases that leave that field out.
struct Build {
  bool sections = true;
  bool bundles = false;
  std::set<std::string> pinned;
  std::set<std::string> expanded;
  // A fixed moment, so that titles such as Today or Tuesday do not depend on the day the test
  // runs.
  Date now = kTableNow;
};

// Returns strings rather than rows, so nothing in the result points into threads or how, and both
// may be temporaries of the call. Pass bundleOf to also get the map from conversation id to bundle
// key.
std::vector<std::string> build(const std::vector<ThreadSummary>& threads, const Build& how,
                               std::unordered_map<std::string, std::string>* bundleOf = nullptr) {
  BundleMembership membership;
  RowBuildOptions options;
  options.showsSections = how.sections;
  options.bundlesSenders = how.bundles;
  options.pinnedIDs = &how.pinned;
  options.expandedBundles = &how.expanded;
  options.now = how.now;
  options.calendar = tableCalendar();
  // The membership starts with a leftover bundle. The exact map comparison in the Bundles test
  // thus also proves that buildRows drops entries from an earlier build.
  ThreadSummary stale = conversation("stale", "", 0);
  membership.add({"stale", {}, {&stale}, false});
  auto rows = describe(buildRows(threads, options, membership));
  if (bundleOf) *bundleOf = membership.byID();
  return rows;
}

using Rows = std::vector<std::string>;

TEST(ThreadTableRows, Sections) {
  // The second argument is the sender and the third the age in days before kTableNow, so 1.1 falls
  // on yesterday and 2.2 on Tuesday.
  const std::vector<ThreadSummary> list = {
      conversation("a", "ann@x.com", 0.1),  conversation("b", "bob@x.com", 0.2), conversation("c", "cy@x.com", 1.1),
      conversation("d", "dee@x.com", 2.2), conversation("e", "eve@x.com", 0.3),  // back to today: a second section
  };
  struct Case {
    const char* name;
    Build how;
    Rows rows;
  };
  // Sections follow the order of the list and are not merged by title. Pinning d takes the only
  // conversation out of Tuesday, so that header disappears as well.
  const Case cases[] = {
      {"flat without sections, pins and bundles ignored",
       {.sections = false, .bundles = true, .pinned = {"acct|c"}},
       {"t|acct|a", "t|acct|b", "t|acct|c", "t|acct|d", "t|acct|e"}},
      {"date sections as runs",
       {},
       {"h|Today", "t|acct|a", "t|acct|b", "h|Yesterday", "t|acct|c", "h|Tuesday", "t|acct|d", "h|Today", "t|acct|e"}},
      {"pinned only under Pinned, in list order",
       {.pinned = {"acct|d", "acct|a"}},
       {"h|Pinned", "t|acct|a", "t|acct|d", "h|Today", "t|acct|b", "h|Yesterday", "t|acct|c", "h|Today", "t|acct|e"}},
      {"a pin that is not listed makes no section", {.pinned = {"acct|zz"}}, {"h|Today", "t|acct|a", "t|acct|b", "h|Yesterday", "t|acct|c", "h|Tuesday", "t|acct|d", "h|Today", "t|acct|e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(build(list, c.how), c.rows);
  }
  // A pin alone must not produce a Pinned header when there is nothing to list.
  EXPECT_TRUE(build({}, {.pinned = {"acct|a"}}).empty());
  EXPECT_TRUE(build({}, {.sections = false}).empty());
}

TEST(ThreadTableRows, Bundles) {
  const std::vector<ThreadSummary> list = {
      conversation("a", "News@Shop.com", 0.1), conversation("b", "ann@x.com", 0.2),
      conversation("c", "news@shop.com", 0.3), conversation("d", "solo@x.com", 0.4),
      conversation("e", "news@shop.com", 1.1), conversation("f", "NEWS@shop.com", 1.2),
      conversation("g", "ann@x.com", 1.3),
  };
  std::unordered_map<std::string, std::string> bundleOf;
  EXPECT_EQ(build(list, {.bundles = true}, &bundleOf),
            (Rows{"h|Today", "b|Today|news@shop.com[a,c] News@Shop.com", "t|acct|b", "t|acct|d", "h|Yesterday",
                  "b|Yesterday|news@shop.com[e,f] news@shop.com", "t|acct|g"}));
  // Only bundled conversations appear in the map; b, d and g have no entry.
  EXPECT_EQ(bundleOf, (std::unordered_map<std::string, std::string>{{"acct|a", "Today|news@shop.com"},
                                                                     {"acct|c", "Today|news@shop.com"},
                                                                     {"acct|e", "Yesterday|news@shop.com"},
                                                                     {"acct|f", "Yesterday|news@shop.com"}}));

  // An expanded bundle lists its conversations right after it; the other
  // day's bundle of the same sender stays closed.
  EXPECT_EQ(build(list, {.bundles = true, .expanded = {"Today|news@shop.com"}}),
            (Rows{"h|Today", "b|Today|news@shop.com[a,c]+ News@Shop.com", "t|acct|a", "t|acct|c", "t|acct|b",
                  "t|acct|d", "h|Yesterday", "b|Yesterday|news@shop.com[e,f] news@shop.com", "t|acct|g"}));

  // A pinned conversation does not count towards its sender's bundle.
  EXPECT_EQ(build(list, {.bundles = true, .pinned = {"acct|c"}}),
            (Rows{"h|Pinned", "t|acct|c", "h|Today", "t|acct|a", "t|acct|b", "t|acct|d", "h|Yesterday",
                  "b|Yesterday|news@shop.com[e,f] news@shop.com", "t|acct|g"}));

  // A new day renames the sections: the bundles get new keys and show closed.
  EXPECT_EQ(build(list, {.bundles = true, .expanded = {"Today|news@shop.com"}, .now = kTableNow.adding(kDay)}),
            (Rows{"h|Yesterday", "b|Yesterday|news@shop.com[a,c] News@Shop.com", "t|acct|b", "t|acct|d",
                  "h|Wednesday", "b|Wednesday|news@shop.com[e,f] news@shop.com", "t|acct|g"}));
}

// Incomplete, duplicate and future-dated conversations must still give rows, and the same rows on
// each build.
TEST(ThreadTableRows, BadInputGivesStableRows) {
  ThreadSummary empty;  // no account, key, sender, subject or snippet
  empty.date = kTableNow;
  // A negative age lies ahead of now: 400 days later is in July 2027.
  ThreadSummary future = conversation("f", "", -400);
  future.recipientsJSON = "{not json";
  const std::vector<ThreadSummary> list = {empty, conversation("a", "", 0.1), conversation("a", "", 0.2), future, empty};
  // The first three share Today and an empty address, so they form one bundle with the key
  // "Today|". The last one comes after the future section, in a new Today run of its own, so it is
  // a single conversation and stays a plain row.
  const Rows once = build(list, {.bundles = true});
  // Duplicate ids and senders without an address bundle like any other;
  // a date in the future has a section of its own.
  EXPECT_EQ(once, (Rows{"h|Today", "b|Today|[,a,a] ", "h|July 2027", "t|acct|f", "h|Today", "t||"}));
  EXPECT_EQ(once, build(list, {.bundles = true}));
}

// A key says which row it is, equality says whether its content is the same. A conversation that
// becomes unread keeps its key but no longer equals its earlier row.
TEST(ThreadTableRows, KeysEqualityAndHeights) {
  ThreadSummary read = conversation("a", "ann@x.com", 0.1);
  ThreadSummary unread = read;
  unread.isUnread = !read.isUnread;
  const TableRow before = ThreadTable::Thread{&read}, after = ThreadTable::Thread{&unread};
  EXPECT_EQ(rowKey(before), rowKey(after));
  EXPECT_TRUE(sameRowKey(before, after));
  EXPECT_FALSE(before == after);
  EXPECT_EQ(rowKey(before), "t|acct|a");
  EXPECT_EQ(rowKey(TableRow(ThreadTable::Header{"Today"})), "h|Today");

  // The key already holds the section title, and the row key just puts "b|" in front of it. Being
  // expanded is not part of the key but does count for equality.
  ThreadTable::Bundle bundle{"Today|ann@x.com", read.sender, {&read, &read}, false};
  ThreadTable::Bundle expanded = bundle;
  expanded.isExpanded = true;
  EXPECT_EQ(rowKey(bundleRow(bundle)), "b|Today|ann@x.com");
  EXPECT_FALSE(bundleRow(bundle) == bundleRow(expanded));
  EXPECT_TRUE(bundleRow(bundle) == bundleRow(bundle));
  // Same key, sender and number of conversations: a difference in one member is enough to make the
  // bundles unequal.
  ThreadTable::Bundle changed = bundle;
  changed.threads = {&read, &unread};
  EXPECT_FALSE(bundleRow(bundle) == bundleRow(changed));
  EXPECT_FALSE(sameRowKey(TableRow(ThreadTable::Header{"a"}), TableRow(ThreadTable::Header{"b"})));

  // Height depends on the position as well as the kind of row, which is why rowHeight takes the
  // whole list: the header at index 0 is 30 high, the one at index 2 is 44.
  const std::vector<TableRow> rows = {ThreadTable::Header{"Pinned"}, before, ThreadTable::Header{"Today"}, bundleRow(bundle)};
  EXPECT_EQ(rowHeight(rows, 0, false), 30);
  EXPECT_EQ(rowHeight(rows, 2, false), 44);
  EXPECT_EQ(rowHeight(rows, 1, false), 76);
  EXPECT_EQ(rowHeight(rows, 3, true), 56);
  // Of the three kinds of row, only the conversation can be selected.
  EXPECT_FALSE(isSelectable(rows[0]));
  EXPECT_TRUE(isSelectable(rows[1]));
  EXPECT_FALSE(isSelectable(rows[3]));
}

// matchRows takes the longer list first. It succeeds when the second list is shorter and its keys
// all occur in the first in the same order; left then holds the positions in the first list that
// found no partner.
TEST(ThreadTableRows, MatchedRowsAndTheirChanges) {
  auto rows = [](std::initializer_list<const char*> titles) {
    std::vector<TableRow> out;
    for (const char* title : titles) out.emplace_back(ThreadTable::Header{title});
    return out;
  };
  // Keeps an absent match apart from a match with nothing left over, which comparing bare vectors
  // could not do.
  auto left = [](const std::optional<RowMatch>& match) { return match ? std::optional(match->left) : std::nullopt; };
  using Found = std::optional<std::vector<size_t>>;
  EXPECT_EQ(left(matchRows(rows({"a", "b", "c", "d"}), rows({"a", "c"}))), (Found{{1, 3}}));
  EXPECT_EQ(left(matchRows(rows({"x", "a", "b"}), rows({"a", "b"}))), (Found{{0}}));
  // Greedy: each key takes the first equal one after the last match.
  EXPECT_EQ(left(matchRows(rows({"a", "b", "a", "b"}), rows({"a", "b"}))), (Found{{2, 3}}));
  // No match in these four cases: a different order, equal length, a longer second list, and a key
  // that the first list does not have.
  EXPECT_EQ(left(matchRows(rows({"a", "b"}), rows({"b", "a"}))), std::nullopt);
  EXPECT_EQ(left(matchRows(rows({"a", "b"}), rows({"a", "b"}))), std::nullopt);
  EXPECT_EQ(left(matchRows(rows({"a"}), rows({"a", "b"}))), std::nullopt);
  EXPECT_EQ(left(matchRows(rows({"a", "b"}), rows({"c"}))), std::nullopt);

  // Conversations are compared by value, whichever list they live in: a
  // copy is unchanged, a change in any field (the first, a middle and the
  // last one) is found at its pair of positions.
  const std::vector<ThreadSummary> before = {conversation("a", "ann@x.com", 0), conversation("b", "bob@x.com", 0),
                                             conversation("c", "cy@x.com", 0), conversation("d", "dee@x.com", 0)};
  // The insertion comes before any row is made, because growing the vector can move its elements
  // and would leave row pointers dangling. It also shifts b, c and d by one, to positions 2, 3 and
  // 4.
  auto after = before;
  after.insert(after.begin() + 1, conversation("new", "new@x.com", 0));
  after[2].subject += "!";                // b
  after[3].isStarred = !after[3].isStarred;  // c
  after[4].recipientsJSON = "[]x";        // d
  auto threadRows = [](const std::vector<ThreadSummary>& threads) {
    std::vector<TableRow> out;
    // The loop variable must stay a reference: the row keeps its address, and a copy would be gone
    // after each pass.
    for (const auto& thread : threads) out.emplace_back(ThreadTable::Thread{&thread});
    return out;
  };
  auto match = matchRows(threadRows(after), threadRows(before));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->left, (std::vector<size_t>{1}));
  // Each pair holds the position in the longer list, then in the shorter one: b is at 2 after the
  // insertion and at 1 before it. The unchanged a is not reported.
  EXPECT_EQ(match->changed, (std::vector<std::pair<size_t, size_t>>{{2, 1}, {3, 2}, {4, 3}}));
  const auto copy = before;
  // Undoing the three edits leaves the inserted conversation as the only difference, so the lists
  // still match but no pair counts as changed.
  after[2].subject = before[1].subject;
  after[3].isStarred = before[2].isStarred;
  after[4].recipientsJSON = before[3].recipientsJSON;
  auto same = matchRows(threadRows(after), threadRows(copy));
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->changed.empty());
}

}  // namespace
}  // namespace quillmere
