/*
 * Drives the store's outbox through an item's life: enqueue, claim, then complete, fail, remove or
 * release, checking the listed items or the row count along the way. The first fixture opens its
 * store without a path, and its tests pass times as offsets from one fixed moment. The second
 * fixture opens a store on disk and races threads over the same ids, counting successful claims
 * and removals per item to show that each item gets exactly one owner.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "store/Store.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

const Date kNow = Date::fromUnix(1'700'000'000);

// The attachment holds a zero byte and 250, which is not valid UTF-8 on its own, so comparing a
// returned message with letter() also checks that binary data survives the JSON payload.
OutgoingMessage letter(const std::string& accountID = "acct", const std::string& subject = "Hello") {
  OutgoingMessage message;
  message.accountID = accountID;
  message.to = {{"Ann", "ann@example.com"}};
  message.subject = subject;
  message.text = "Hi Ann";
  message.attachments = {{"a.bin", "application/octet-stream", Bytes{0, 1, 2, 250}}};
  return message;
}

class OutboxTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};

  // Writes the column directly, past the encoder, to leave a row whose payload cannot be decoded.
  void overwritePayload(std::int64_t id, const std::string& garbage) {
    store.writer().write([&](sql::Connection& c) { c.run("UPDATE outbox SET payload = ? WHERE id = ?", garbage, id); });
  }
  // Counts rows in the table, including those outbox() leaves out because their payload does not
  // decode.
  std::int64_t rows() {
    return store.writer().read([](sql::Connection& c) { return *c.int64("SELECT COUNT(*) FROM outbox"); });
  }
  // The reference points into items_, which the next call replaces, so use it before calling item
  // again. An id that outbox() does not list throws and so fails the test.
  const OutboxItem& item(std::int64_t id) {
    items_ = store.outbox();
    for (const auto& item : items_)
      if (item.id == id) return item;
    throw std::runtime_error("no item");
  }

 private:
  std::vector<OutboxItem> items_;
};

TEST_F(OutboxTest, EnqueueListRemove) {
  auto later = store.enqueueOutgoing(letter("b", "later"), kNow.adding(60));
  auto sooner = store.enqueueOutgoing(letter("a", "sooner"), kNow.adding(-5));
  auto items = store.outbox();
  ASSERT_EQ(items.size(), 2u);
  // The item enqueued second is listed first: its time, 5 seconds before kNow, comes ahead of 60
  // seconds after.
  EXPECT_EQ(items[0], (OutboxItem{sooner, letter("a", "sooner"), kNow.adding(-5), "", false, 0}));
  EXPECT_EQ(items[1].id, later);

  EXPECT_EQ(store.removeOutgoing(later), letter("b", "later"));
  EXPECT_EQ(store.removeOutgoing(later), std::nullopt);
  EXPECT_EQ(store.outbox().size(), 1u);
}

TEST_F(OutboxTest, ClaimsOnlyDueItemsOnce) {
  auto due = store.enqueueOutgoing(letter(), kNow);
  auto waiting = store.enqueueOutgoing(letter(), kNow.adding(1));
  auto failed = store.enqueueOutgoing(letter(), kNow.adding(-100));
  // The item's time passed 100 seconds ago, so only its error can be the reason the claim below is
  // refused.
  store.setOutgoingError(failed, "Rejected");

  EXPECT_EQ(store.claimOutgoing(waiting, kNow), std::nullopt);
  EXPECT_EQ(store.claimOutgoing(failed, kNow), std::nullopt);
  EXPECT_EQ(store.claimOutgoing(4242, kNow), std::nullopt);
  EXPECT_EQ(item(waiting).attempts, 0);
  EXPECT_EQ(item(failed).attempts, 0);

  // An item whose time equals now is already due; the one a second later was refused above.
  EXPECT_EQ(store.claimOutgoing(due, kNow), letter());
  EXPECT_EQ(store.claimOutgoing(due, kNow), std::nullopt);
  EXPECT_TRUE(item(due).isSending);
  EXPECT_EQ(item(due).attempts, 1);

  // A sending item can be neither taken back nor reset by the user.
  EXPECT_EQ(store.removeOutgoing(due), std::nullopt);
  store.setOutgoingError(due, "");
  EXPECT_TRUE(item(due).isSending);
  EXPECT_EQ(item(due).attempts, 1);

  store.completeOutgoing(due);
  // Completing deletes the row: three were enqueued, two are left.
  EXPECT_EQ(rows(), 2);
}

TEST_F(OutboxTest, FailureReschedulesUntilTheFifthClaim) {
  auto id = store.enqueueOutgoing(letter(), kNow);
  Date at = kNow;
  // Each of the first four failures moves the item 30 seconds on and shows no error, so at ends as
  // kNow + 120. Each claim has to use the new time, as the item is not due before it.
  for (int claim = 1; claim <= 4; ++claim) {
    ASSERT_TRUE(store.claimOutgoing(id, at)) << claim;
    at = at.adding(30);
    store.failOutgoing(id, "Timed out", at);
    EXPECT_EQ(item(id).error, "");
    EXPECT_EQ(item(id).sendAt, at);
    EXPECT_FALSE(item(id).isSending);
  }
  ASSERT_TRUE(store.claimOutgoing(id, at));
  // The fifth failure is final: the offered retry time is ignored, sendAt stays where it was and
  // the error is shown.
  store.failOutgoing(id, "Timed out", at.adding(30));
  EXPECT_EQ(item(id).error, "Timed out");
  EXPECT_EQ(item(id).sendAt, at);
  EXPECT_EQ(item(id).attempts, 5);

  // The user's retry starts the count again and the item is due at once.
  store.setOutgoingError(id, "");
  EXPECT_EQ(item(id).attempts, 0);
  EXPECT_TRUE(store.claimOutgoing(id, at));
}

TEST_F(OutboxTest, FailureWithoutRetryTimeFailsAtOnce) {
  auto id = store.enqueueOutgoing(letter(), kNow);
  ASSERT_TRUE(store.claimOutgoing(id, kNow));
  store.failOutgoing(id, "Mailbox unavailable", std::nullopt);
  EXPECT_EQ(item(id).error, "Mailbox unavailable");
  EXPECT_FALSE(item(id).isSending);
  EXPECT_EQ(store.removeOutgoing(id), letter());  // a failed item can be discarded
}

TEST_F(OutboxTest, StaleClaimsBecomeFailedItems) {
  auto old = store.enqueueOutgoing(letter(), kNow.adding(-1000));
  auto edge = store.enqueueOutgoing(letter(), kNow.adding(-1000));
  // Age counts from the claim and not from sendAt, which is the same for both. With a limit of
  // 600, the claim 601 seconds old is released and the one exactly 600 old is not.
  ASSERT_TRUE(store.claimOutgoing(old, kNow.adding(-601)));
  ASSERT_TRUE(store.claimOutgoing(edge, kNow.adding(-600)));
  EXPECT_EQ(store.releaseStaleClaims(600, kNow), 1);
  EXPECT_EQ(item(old).error, "Quillmere stopped while sending this. Check your Sent folder before trying again.");
  EXPECT_FALSE(item(old).isSending);
  EXPECT_TRUE(item(edge).isSending);  // exactly as old as the age: kept
  EXPECT_EQ(store.claimOutgoing(old, kNow), std::nullopt);  // never resent without the user
}

TEST_F(OutboxTest, GarbagePayloadIsSkippedAndNeverBreaksAClaimOrRemoval) {
  // In turn: text that is not JSON, an object with one field only, bytes that are not UTF-8, and
  // an array in place of an object.
  for (const std::string garbage : {"not json", "{\"accountID\":\"acct\"}", "\xff\xfe", "[]"}) {
    SCOPED_TRACE(garbage);
    auto good = store.enqueueOutgoing(letter(), kNow);
    auto claimed = store.enqueueOutgoing(letter(), kNow);
    auto removed = store.enqueueOutgoing(letter(), kNow);
    overwritePayload(claimed, garbage);
    overwritePayload(removed, garbage);

    auto items = store.outbox();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, good);
    EXPECT_EQ(rows(), 3);

    // The claim returns no message yet still marks the row as sending, which is why the release
    // below finds one.
    EXPECT_EQ(store.claimOutgoing(claimed, kNow), std::nullopt);
    EXPECT_EQ(store.claimOutgoing(claimed, kNow), std::nullopt);
    EXPECT_EQ(store.releaseStaleClaims(0, kNow.adding(1)), 1);  // the claim stayed until released

    // Nothing can be returned, but the row is deleted all the same: three rows become two.
    EXPECT_EQ(store.removeOutgoing(removed), std::nullopt);
    EXPECT_EQ(rows(), 2);
    // Completing needs no claim, as good was never claimed. The table must be empty again, because
    // the next round expects exactly one listed item.
    store.completeOutgoing(good);
    store.completeOutgoing(claimed);
    EXPECT_EQ(rows(), 0);
  }
}

// An on-disk store, where readers and the writer are separate connections.
class OutboxConcurrency : public ::testing::Test {
 protected:
  // Declared before store so that it is destroyed after it, since the store's file lives in this
  // directory.
  testing::TempDir dir;
  Store store{dir / "mail.sqlite"};

  std::vector<std::int64_t> enqueueDue(int count) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < count; ++i) ids.push_back(store.enqueueOutgoing(letter(), kNow));
    return ids;
  }
};

TEST_F(OutboxConcurrency, EightSendersClaimEachDueItemExactlyOnce) {
  constexpr int kItems = 1000;
  auto ids = enqueueDue(kItems);
  std::vector<std::atomic<int>> claims(kItems);
  std::vector<std::jthread> senders;
  for (int t = 0; t < 8; ++t) {
    // Every sender walks the items in the same order, so they race for each one.
    senders.emplace_back([&] {
      for (int i = 0; i < kItems; ++i)
        if (store.claimOutgoing(ids[i], kNow)) claims[i]++;
    });
  }
  // Destroying a jthread joins it, so all eight senders have finished before the counts are read.
  senders.clear();
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(claims[i].load(), 1) << i;
  // Seven of the eight tries for each item failed, and a failed try does not raise attempts.
  for (const auto& item : store.outbox()) EXPECT_EQ(item.attempts, 1);
}

TEST_F(OutboxConcurrency, RemovalRacingAClaimNeverTakesBackAMessageOnItsWay) {
  constexpr int kItems = 500;
  auto ids = enqueueDue(kItems);
  std::vector<std::atomic<int>> owners(kItems);
  {
    // Both threads are joined at the end of this block, before owners is read.
    std::jthread sender([&] {
      for (int i = 0; i < kItems; ++i)
        if (store.claimOutgoing(ids[i], kNow)) owners[i]++;
    });
    // Walks from the last item down while the sender walks up, so the two meet somewhere in
    // between and contend there.
    std::jthread user([&] {
      for (int i = kItems - 1; i >= 0; --i)
        if (store.removeOutgoing(ids[i])) owners[i]++;
    });
  }
  int sending = 0;
  // Zero would be an item nobody got, and two a message both claimed for sending and taken back.
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(owners[i].load(), 1) << i;
  for (const auto& item : store.outbox()) sending += item.isSending;
  EXPECT_EQ(sending, static_cast<int>(store.outbox().size()));  // what is left is exactly what was claimed
}

}  // namespace
}  // namespace quillmere
