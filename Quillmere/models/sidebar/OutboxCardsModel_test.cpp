// The scheduled and failed cards over a model without an engine.
#include "models/sidebar/OutboxCardsModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

// Writes outgoing messages straight to the store; a test must reload the model before the cards
// can show them.
class OutboxCardsTest : public AppModelFixture {
 protected:
  std::int64_t enqueue(const std::string& subject, std::optional<double> scheduledFor) {
    OutgoingMessage message;
    message.accountID = "acct";
    message.subject = subject;
    message.to = {Address{"Ann", "ann@example.com"}};
    message.text = "Hello";
    if (scheduledFor) message.scheduledFor = Date::fromUnix(*scheduledFor);
    // Without a schedule the item is due at kNow + 8 and scheduledFor stays unset, which is how a
    // message waiting out its undo delay looks.
    return store().enqueueOutgoing(message, Date::fromUnix(scheduledFor.value_or(kNow + 8)));
  }
  // Fails the item for good: attempts used up.
  void fail(std::int64_t id, const std::string& error) { store().failOutgoing(id, error, std::nullopt); }
};

// Three messages are stored but only two may appear.
TEST_F(OutboxCardsTest, ScheduledAndFailedRowsAndTheUndoDelayInNeither) {
  const auto later = enqueue("", kNow + 3600);
  const auto failed = enqueue("Report", std::nullopt);
  fail(failed, "The server said no.\nTwice.");
  enqueue("Waiting out the undo delay", std::nullopt);
  OutboxCardsModel cards(model.get());
  ASSERT_TRUE(reloadAndWait(0));
  // Exactly one row in each card: if the waiting message showed up in either, this would time out.
  ASSERT_TRUE(waitUntil([&] { return cards.scheduled().size() == 1 && cards.failed().size() == 1; }));
  auto scheduled = cards.scheduled()[0].toMap();
  EXPECT_EQ(scheduled.value("id").toLongLong(), later);
  EXPECT_EQ(scheduled.value("subject"), "(no subject)");
  EXPECT_FALSE(scheduled.value("detail").toString().isEmpty());
  auto failure = cards.failed()[0].toMap();
  EXPECT_EQ(failure.value("subject"), "Report");
  EXPECT_EQ(failure.value("detail"), "The server said no.\nTwice.");
}

TEST_F(OutboxCardsTest, CancelAndDiscardOnlyRemoveTheItem) {
  const auto later = enqueue("Later", kNow + 3600);
  const auto failed = enqueue("Report", std::nullopt);
  fail(failed, "No.");
  OutboxCardsModel cards(model.get());
  ASSERT_TRUE(reloadAndWait(0));
  // The rows must be there before the removals, since remove() ignores an id that is not in the
  // model's lists.
  ASSERT_TRUE(waitUntil([&] { return cards.scheduled().size() == 1 && cards.failed().size() == 1; }));
  cards.remove(later);
  cards.remove(failed);
  ASSERT_TRUE(waitUntil([&] { return cards.scheduled().isEmpty() && cards.failed().isEmpty(); }));
  // The cards could be empty while the store still held the items, so the store is checked as
  // well.
  EXPECT_TRUE(store().outbox().empty());
  EXPECT_FALSE(model->toast());
}

}  // namespace
}  // namespace quillmere
