#include "store/FolderRecord.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(FolderRecord, NameDepthAndUserFolder) {
  struct Case {
    const char* path;
    FolderRole role;
    const char* name;
    int depth;
    bool user;
  };
  const Case cases[] = {
      {"[Gmail]/Sent Mail", FolderRole::sent, "Sent Mail", 1, false},
      {"INBOX.Receipts", FolderRole::other, "Receipts", 1, true},
      {"INBOX", FolderRole::inbox, "INBOX", 0, false},
      {"Mr. Smith", FolderRole::other, " Smith", 1, true},
      {"[Gmail]/All Mail", FolderRole::other, "All Mail", 1, false},
      {"[Google Mail]/Starred", FolderRole::other, "Starred", 1, false},
      {"Inbox", FolderRole::other, "Inbox", 0, false},
      {"inbox", FolderRole::other, "inbox", 0, false},
      {"Receipts", FolderRole::other, "Receipts", 0, true},
      {"Projects/Entw&APw-rfe", FolderRole::other, "Entwürfe", 1, true},
      {"//", FolderRole::other, "//", 0, true},
  };
  for (const auto& c : cases) {
    FolderRecord folder{1, "a", c.path, c.role, 0};
    EXPECT_EQ(folder.name(), c.name) << c.path;
    EXPECT_EQ(folder.depth(), c.depth) << c.path;
    EXPECT_EQ(folder.isUserFolder(), c.user) << c.path;
  }
}

}  // namespace
}  // namespace quillmere
