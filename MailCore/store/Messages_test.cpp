#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestMessage;

class MessagesTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t archive = testing::addTestFolder(store, "a", "Archive", FolderRole::archive);
  std::int64_t trash = testing::addTestFolder(store, "a", "Trash", FolderRole::trash);

  std::int64_t add(std::int64_t folder, const std::string& messageID, double date, int bodyState = 0) {
    return addTestMessage(store, {.accountID = "a", .folderID = folder, .messageID = messageID, .threadKey = "t", .date = date,
                                  .bodyState = bodyState});
  }
  void sql(const std::string& statement, std::int64_t row) {
    store.writer().write([&](sql::Connection& c) { c.run(statement, row); });
  }
  std::vector<std::pair<std::int64_t, FolderRole>> read(bool includeDeleted = false) {
    std::vector<std::pair<std::int64_t, FolderRole>> found;
    for (const auto& m : store.messages("a", "t", includeDeleted)) found.emplace_back(m.id, m.folderRole);
    return found;
  }
};

TEST_F(MessagesTest, OneCopyPerMessageIDAtTheFirstCopysPlace) {
  auto archived = add(archive, "<1@x>", 10);
  auto inboxCopy = add(inbox, "<1@x>", 10);
  auto second = add(inbox, "<2@x>", 20);
  using V = std::vector<std::pair<std::int64_t, FolderRole>>;
  EXPECT_EQ(read(), (V{{inboxCopy, FolderRole::inbox}, {second, FolderRole::inbox}}));
  // A loaded body beats the inbox copy.
  sql("UPDATE message SET bodyState = 1 WHERE id = ?", archived);
  EXPECT_EQ(read(), (V{{archived, FolderRole::archive}, {second, FolderRole::inbox}}));
}

TEST_F(MessagesTest, TrashCopiesOnlyOnRequest) {
  auto trashed = add(trash, "<1@x>", 10);
  auto archived = add(archive, "<1@x>", 11);
  auto onlyTrash = add(trash, "<2@x>", 12);
  auto moving = add(inbox, "<3@x>", 13);
  sql("UPDATE message SET pendingFolderId = " + std::to_string(trash) + " WHERE id = ?", moving);
  using V = std::vector<std::pair<std::int64_t, FolderRole>>;
  EXPECT_EQ(read(), (V{{archived, FolderRole::archive}}));
  EXPECT_EQ(read(true), (V{{trashed, FolderRole::trash}, {onlyTrash, FolderRole::trash}, {moving, FolderRole::trash}}));
}

TEST_F(MessagesTest, FieldsFromTheRowAndItsBody) {
  auto row = add(inbox, "<1@x>", 10, 2);
  auto tie = add(inbox, "<2@x>", 10);
  store.writer().write([&](sql::Connection& c) {
    c.run("UPDATE message SET refs = '  <a@x>  <b@x> ', toJSON = 'not json', ccJSON = '[{\"name\":\"C\",\"email\":\"c@x\"}]', "
          "attachmentsJSON = '[{\"section\":\"2\",\"filename\":\"f.pdf\",\"mimeType\":\"application/pdf\",\"size\":3,\"isInline\":false}]', "
          "flagged = 1, seen = 1 WHERE id = ?",
          row);
    c.run("INSERT INTO body (messageId, text, html) VALUES (?, 'hello', '<p>hello</p>')", tie);
  });
  auto messages = store.messages("a", "t", false);
  ASSERT_EQ(messages.size(), 2u);
  const auto& m = messages[0];
  EXPECT_EQ(m.id, row);  // equal dates: ascending row id
  EXPECT_EQ(m.references, (std::vector<std::string>{"<a@x>", "<b@x>"}));
  EXPECT_TRUE(m.to.empty());
  EXPECT_EQ(m.cc, (std::vector<Address>{{"C", "c@x"}}));
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].filename, "f.pdf");
  EXPECT_TRUE(m.isBodyLoaded);  // unavailable counts as loaded
  EXPECT_TRUE(m.text.empty() && m.html.empty());
  EXPECT_FALSE(m.isUnread);
  EXPECT_TRUE(m.isStarred);
  EXPECT_EQ(m.accountID, "a");
  EXPECT_EQ(messages[1].text, "hello");
  EXPECT_EQ(messages[1].html, "<p>hello</p>");
  EXPECT_FALSE(messages[1].isBodyLoaded);
  EXPECT_TRUE(store.messages("a", "nothing", true).empty());
}

}  // namespace
}  // namespace quillmere
