/*
 * Checks how list mail is grouped by sender and how local moves change the result. A fixture fills
 * a store in memory with two accounts and folders of several roles, and each test adds messages
 * and reads them back through the store's own methods.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestFolder;
using testing::addTestMessage;

class SubscriptionsTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the store has to stay above the
  // folders that are written into it.
  Store store{std::nullopt};
  std::int64_t inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t archive = addTestFolder(store, "a", "Archive", FolderRole::archive);
  std::int64_t lists = addTestFolder(store, "a", "Lists", FolderRole::other);
  std::int64_t trash = addTestFolder(store, "a", "Trash", FolderRole::trash);
  std::int64_t otherInbox = addTestFolder(store, "b", "INBOX", FolderRole::inbox);

  std::int64_t list(std::int64_t folder, const std::string& from, double date, const std::string& unsubscribe,
                    bool seen = false, const std::string& account = "a") {
    return addTestMessage(store, {.accountID = account, .folderID = folder, .fromName = "News " + from,
                                  .fromEmail = from, .toJSON = R"([{"name":"","email":"me+)" + from + R"("}])",
                                  .date = date, .seen = seen, .listUnsubscribe = unsubscribe});
  }
};

TEST_F(SubscriptionsTest, GroupsListMailByAccountAndSender) {
  list(inbox, "news@shop.example", 100, "<https://shop.example/u1>");
  list(lists, "news@shop.example", 300, "<https://shop.example/u2>", true);
  list(inbox, "news@shop.example", 400, "");                        // newest: no header, not counted
  list(trash, "bin@lists.example", 500, "<mailto:u@lists.example>");  // only in the trash: not listed
  list(otherInbox, "news@shop.example", 200, "<https://shop.example/b>", false, "b");

  auto subscriptions = store.subscriptions();
  ASSERT_EQ(subscriptions.size(), 2u);
  // Two messages of account a count, dated 100 and 300, and the one at 300 is read, so one is
  // unread. The message at 400 has no header and moves neither the date nor the link.
  EXPECT_EQ(subscriptions[0], (Subscription{"a", "News news@shop.example", "news@shop.example", 2, 1,
                                            Date::fromUnix(300), "<https://shop.example/u2>",
                                            "me+news@shop.example"}));
  EXPECT_EQ(subscriptions[0].id(), "a|news@shop.example");
  EXPECT_EQ(subscriptions[1].id(), "b|news@shop.example");
  EXPECT_EQ(subscriptions[1].count, 1);
}

TEST_F(SubscriptionsTest, UndecodableRecipientsGiveNoToAddress) {
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .fromEmail = "x@y.example", .toJSON = "{broken",
                         .listUnsubscribe = "<mailto:u@y.example>"});
  // The broken recipient list must not drop the sender from the result, only leave its address
  // empty.
  ASSERT_EQ(store.subscriptions().size(), 1u);
  EXPECT_EQ(store.subscriptions()[0].toEmail, "");
}

TEST_F(SubscriptionsTest, PendingMovesCountWhereTheMessageIsShown) {
  auto a = list(inbox, "news@shop.example", 100, "<https://shop.example/u>");
  auto b = list(inbox, "news@shop.example", 200, "");
  list(inbox, "News@Shop.example", 300, "");  // another spelling is another sender
  // Both spelled alike are found, though only the first has the header.
  EXPECT_EQ(store.inboxMessageRowIDs("a", "news@shop.example").size(), 2u);
  store.move({a}, archive);
  EXPECT_EQ(store.inboxMessageRowIDs("a", "news@shop.example"), std::vector<std::int64_t>{b});
  EXPECT_EQ(store.subscriptions().at(0).count, 1);  // still counted, now under the archive
  // The second move replaces the first as the place where the message is shown. The trash is not
  // among the listed folders, so the sender disappears.
  store.move({a}, trash);
  EXPECT_TRUE(store.subscriptions().empty());
}

}  // namespace
}  // namespace quillmere
