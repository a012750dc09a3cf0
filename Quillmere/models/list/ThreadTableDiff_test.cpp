/*
 * Checks diffRows in two ways. A table of header-only lists covers which positions count as
 * removed or inserted and when the answer is absent; a hand-built list of conversations covers
 * changed rows and bundles.
 */
#include "models/list/ThreadTableDiff.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// Titles serve as keys here, so a letter is enough to name a row.
std::vector<TableRow> headers(std::initializer_list<const char*> titles) {
  std::vector<TableRow> out;
  for (const char* title : titles) out.emplace_back(ThreadTable::Header{title});
  return out;
}

TEST(ThreadTableDiff, RowsThatLeftAndCameAtOnce) {
  using Positions = std::vector<size_t>;
  struct Case {
    const char* name;
    std::vector<TableRow> before, after;
    // Absent when diffRows must decline; otherwise positions in `before`, then positions in
    // `after`.
    std::optional<std::pair<Positions, Positions>> removedAndInserted;
  };
  const Case cases[] = {
      {"one left, one came at the end", headers({"a", "b", "c"}), headers({"a", "c", "d"}), {{{1}, {2}}}},
      {"several, interleaved", headers({"a", "b", "c", "d"}), headers({"x", "b", "y", "z"}), {{{0, 2, 3}, {0, 2, 3}}}},
      {"nothing changed", headers({"a", "b"}), headers({"a", "b"}), {{{}, {}}}},
      {"all replaced", headers({"a", "b"}), headers({"c", "d"}), {{{0, 1}, {0, 1}}}},
      {"to empty", headers({"a", "b"}), {}, {{{0, 1}, {}}}},
      {"the kept rows swapped places", headers({"a", "b", "c"}), headers({"b", "a", "d"}), std::nullopt},
      {"a key twice before", headers({"a", "a", "b"}), headers({"a", "c"}), std::nullopt},
      {"a key twice after", headers({"a", "b"}), headers({"b", "c", "c"}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto change = diffRows(c.before, c.after);
    ASSERT_EQ(change.has_value(), c.removedAndInserted.has_value());
    // Both sides absent is the expected refusal, with nothing further to compare.
    if (!change) continue;
    EXPECT_EQ(change->removed, c.removedAndInserted->first);
    EXPECT_EQ(change->inserted, c.removedAndInserted->second);
    EXPECT_TRUE(change->changed.empty());  // equal titles are equal rows
  }
}

TEST(ThreadTableDiff, KeptRowsThatChangedAndBundles) {
  ThreadSummary a, b, c;
  a.accountID = b.accountID = c.accountID = "acct";
  a.threadKey = "a";
  b.threadKey = "b";
  c.threadKey = "c";
  // Same account and key as b, so the row keeps its key while its contents differ.
  ThreadSummary laterB = b;
  laterB.subject = "Later";
  const std::vector<TableRow> before = {ThreadTable::Header{"Today"}, ThreadTable::Thread{&a}, ThreadTable::Thread{&b}};
  const std::vector<TableRow> after = {ThreadTable::Header{"Today"}, ThreadTable::Thread{&laterB}, ThreadTable::Thread{&c}};
  // a is gone, b went from position 2 to 1 with a new subject and c is new, so the changed
  // position is b's place in `after`.
  const auto change = diffRows(before, after);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->removed, std::vector<size_t>{1});
  EXPECT_EQ(change->inserted, std::vector<size_t>{2});
  EXPECT_EQ(change->changed, std::vector<size_t>{1});

  // A bundle on either side reloads the table.
  ThreadTable::Bundle bundle;
  bundle.key = "Today|news@shop.com";
  bundle.threads = {&a, &c};
  // The bundle alone makes diffRows decline, before it looks at a key.
  std::vector<TableRow> bundled = {ThreadTable::Header{"Today"}, bundleRow(bundle), ThreadTable::Thread{&b}};
  EXPECT_FALSE(diffRows(before, bundled));
  EXPECT_FALSE(diffRows(bundled, before));
}

}  // namespace
}  // namespace quillmere
