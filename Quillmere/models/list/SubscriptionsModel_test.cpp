// What the subscriptions view shows of the loaded senders, and its
// confirmation before unsubscribing.
#include "models/list/SubscriptionsModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class SubscriptionsModelTest : public testing::AppModelFixture {
 protected:
  // Four messages from two addresses make two rows. They arrive some time after the view is
  // switched on, so SetUp waits for both; if they never come, the fatal assertion keeps the test
  // body from running and indexing rows that are not there.
  void SetUp() override {
    AppModelFixture::SetUp();
    // Only f0 is unread, and each message is a second older than the one before, so f0 also gives
    // the sender's last date.
    for (int i = 0; i < 3; ++i) {
      message(inbox, "f" + std::to_string(i),
              {.fromName = "Fold", .fromEmail = "news@fold.example", .toJSON = R"([{"name":"","email":"me@example.com"}])",
               .date = kNow - 3600 - i, .seen = i > 0, .listUnsubscribe = "<https://fold.example/leave>"});
    }
    // One message, read, no name, and nothing usable to leave by.
    message(archive, "q", {.fromName = "", .fromEmail = "quiet@list.example", .toJSON = "[]",
                           .date = kNow - 8 * 86400, .seen = true, .listUnsubscribe = "<ftp://list.example>"});
    subscriptions.setApp(model.get());
    model->setShowsSubscriptions(true);
    ASSERT_TRUE(waitUntil([&] { return subscriptions.rows().size() == 2; }));
  }
  // Reads the rows afresh and returns a copy, without checking the index. A map taken before a
  // change keeps its old values, so the tests call row() again after one.
  QVariantMap row(int index) { return subscriptions.rows()[index].toMap(); }

  // Destroyed before the base fixture's members, as it belongs to the derived class.
  SubscriptionsModel subscriptions;
};

TEST_F(SubscriptionsModelTest, RowsAndHeaderSayWhatTheSendersAre) {
  EXPECT_EQ(subscriptions.subtitle(), "2 senders");
  const auto fold = row(0);
  EXPECT_EQ(fold["id"], "acct|news@fold.example");
  EXPECT_EQ(fold["title"], "Fold");
  EXPECT_EQ(fold["count"], "3 emails");
  EXPECT_EQ(fold["unread"], "1 unread");
  // f0 came an hour before kNow, on the same day, so a time is shown; the quiet sender's message,
  // 8 days back, gets a date instead.
  EXPECT_EQ(fold["last"], "last 20:26");
  EXPECT_EQ(fold["unsubscribed"], false);
  EXPECT_EQ(fold["canUnsubscribe"], true);
  const auto quiet = row(1);
  EXPECT_EQ(quiet["title"], "quiet@list.example");
  EXPECT_EQ(quiet["count"], "1 emails");
  EXPECT_EQ(quiet["unread"], "");
  EXPECT_EQ(quiet["last"], "last 20 May");
  EXPECT_EQ(quiet["canUnsubscribe"], false);

  model->recordUnsubscribed("acct", "news@fold.example");
  // Read without waiting: the row must show the record as soon as the model has it.
  EXPECT_EQ(row(0)["unsubscribed"], true);
}

TEST_F(SubscriptionsModelTest, UnsubscribingWaitsForConfirmation) {
  EXPECT_FALSE(subscriptions.isConfirming());
  // With no sender requested, both the name and the address fall back to general words.
  EXPECT_EQ(subscriptions.confirmMessage(), "Quillmere asks the sender to stop sending to you.");
  subscriptions.requestUnsubscribe("acct|news@fold.example");
  EXPECT_TRUE(subscriptions.isConfirming());
  EXPECT_EQ(subscriptions.confirmTitle(), "Unsubscribe from Fold?");
  EXPECT_EQ(subscriptions.confirmMessage(), "Quillmere asks Fold to stop sending to me@example.com.");
  subscriptions.cancelUnsubscribe();
  EXPECT_FALSE(subscriptions.isConfirming());
  // Checked before the confirmed run below, which opens the page and marks the sender.
  EXPECT_TRUE(model->unsubscribedSenders().empty());
  EXPECT_TRUE(desktop->openedURLs.empty());

  subscriptions.requestUnsubscribe("acct|news@fold.example");
  subscriptions.confirmUnsubscribe();
  EXPECT_FALSE(subscriptions.isConfirming());
  EXPECT_EQ(desktop->openedURLs, std::vector<std::string>{"https://fold.example/leave"});
  EXPECT_EQ(row(0)["unsubscribed"], true);

  // A sender without a name or an address it writes to.
  subscriptions.requestUnsubscribe("acct|quiet@list.example");
  EXPECT_EQ(subscriptions.confirmTitle(), "Unsubscribe from quiet@list.example?");
  EXPECT_EQ(subscriptions.confirmMessage(), "Quillmere asks quiet@list.example to stop sending to you.");
}

TEST_F(SubscriptionsModelTest, ShowAndArchiveAllGoToTheModel) {
  subscriptions.archiveAll("acct|news@fold.example");
  EXPECT_EQ(model->toast()->message, "Archived 3 from Fold");
  subscriptions.show("acct|quiet@list.example");
  EXPECT_FALSE(model->showsSubscriptions());
  // The search uses the address and not the name, which may be empty.
  EXPECT_EQ(model->searchText(), "from:quiet@list.example");
  subscriptions.show("acct|nobody");  // not listed: nothing
  EXPECT_EQ(model->searchText(), "from:quiet@list.example");
}

}  // namespace
}  // namespace quillmere
