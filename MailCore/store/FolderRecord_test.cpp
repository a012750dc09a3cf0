/*
 * Checks name, depth and the user-folder test over tables of literal paths, without a store. The
 * first table leaves the delimiter unknown; the second sets it for each row, to show how the same
 * path splits differently.
 */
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
  // With no delimiter "Mr. Smith" splits into "Mr" and " Smith", and the leading space is kept.
  // "//" has no non-empty component, so the name falls back to the whole path and the depth is 0.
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
    // The omitted last field stays empty, so both "/" and "." split.
    FolderRecord folder{1, "a", c.path, c.role, 0};
    EXPECT_EQ(folder.name(), c.name) << c.path;
    EXPECT_EQ(folder.depth(), c.depth) << c.path;
    EXPECT_EQ(folder.isUserFolder(), c.user) << c.path;
  }
}

// Names are cut at the delimiter the server listed the folder with, so a
// dot inside a name on a "/" server stays part of it; without a known
// delimiter (rows stored before it was kept) both count.
TEST(FolderRecord, NameAndDepthFollowTheServersDelimiter) {
  struct Case {
    const char* path;
    const char* delimiter;
    const char* name;
    int depth;
  };
  // "INBOX.Clients/Acme" cut at "." gives two parts, so depth 1, and the "/" stays in the name.
  // "Clients/example.com" without a delimiter gives "Clients", "example" and "com", so depth 2.
  const Case cases[] = {
      {"Release v1.2", "/", "Release v1.2", 0},
      {"Clients/example.com", "/", "example.com", 1},
      {"Mr. Smith", "/", "Mr. Smith", 0},
      {"Projects/2026/Q4-done", "/", "Q4-done", 2},
      {"INBOX.Receipts", ".", "Receipts", 1},
      {"INBOX.Clients/Acme", ".", "Clients/Acme", 1},
      {"Release v1.2", "", "2", 1},
      {"Clients/example.com", "", "com", 2},
  };
  for (const auto& c : cases) {
    FolderRecord folder{1, "a", c.path, FolderRole::other, 0, c.delimiter};
    EXPECT_EQ(folder.name(), c.name) << c.path << " with '" << c.delimiter << "'";
    EXPECT_EQ(folder.depth(), c.depth) << c.path << " with '" << c.delimiter << "'";
  }
}

}  // namespace
}  // namespace quillmere
