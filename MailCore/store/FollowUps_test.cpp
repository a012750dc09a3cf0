/*
 * Checks that a reminder can be set again, that it is linked to a conversation through the stored
 * message, and that it can be removed singly or by conversation. Dates are small Unix times,
 * chosen only for their order.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestFolder;
using testing::addTestMessage;

TEST(FollowUps, SettingAgainMovesTheReminderAndMakesItPending) {
  Store store(std::nullopt);
  store.setFollowUp("a", "<m1@x>", Date::fromUnix(300));
  store.markFollowUpNotified("a", "<m1@x>");
  EXPECT_TRUE(store.followUps().at(0).isNotified);
  store.setFollowUp("a", "<m1@x>", Date::fromUnix(500));
  // One row, not two: the second call replaced the time and cleared the notified mark.
  EXPECT_EQ(store.followUps(), (std::vector<FollowUp>{{"a", "<m1@x>", Date::fromUnix(500), false, std::nullopt}}));
}

TEST(FollowUps, ListedByTimeWithTheirConversationOnceStored) {
  Store store(std::nullopt);
  auto sent = addTestFolder(store, "a", "Sent", FolderRole::sent);
  // Gives "<stored@x>" a conversation in account "a" only; the other two reminders have no message
  // to link to.
  addTestMessage(store, {.accountID = "a", .folderID = sent, .messageID = "<stored@x>", .threadKey = "<root@x>"});
  store.setFollowUp("a", "<stored@x>", Date::fromUnix(200));
  store.setFollowUp("a", "<unsynced@x>", Date::fromUnix(100));
  store.setFollowUp("b", "<stored@x>", Date::fromUnix(300));  // same id, other account: not linked
  // Sorted by time, not by the order they were set: 200 was set before 100.
  EXPECT_EQ(store.followUps(), (std::vector<FollowUp>{
                                   {"a", "<unsynced@x>", Date::fromUnix(100), false, std::nullopt},
                                   {"a", "<stored@x>", Date::fromUnix(200), false, "<root@x>"},
                                   {"b", "<stored@x>", Date::fromUnix(300), false, std::nullopt},
                               }));

  store.removeFollowUps("a", "<root@x>");
  auto left = store.followUps();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].messageID, "<unsynced@x>");  // not linked to the conversation yet, so it stays
  EXPECT_EQ(left[1].accountID, "b");

  store.removeFollowUp("a", "<unsynced@x>");
  // Removing a reminder that doesn't exist is no error and leaves the others alone.
  store.removeFollowUp("a", "<never@x>");
  EXPECT_EQ(store.followUps().size(), 1u);
}

}  // namespace
}  // namespace quillmere
