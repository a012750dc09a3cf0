#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::fileMode;

TEST(PrivateFilesTest, FoldersAreCreatedOrNarrowedToTheUser) {
  testing::ScopedUmask umask(022);
  testing::TempDir dir;
  PrivateFiles::createFolder(dir / "share/Quillmere");
  EXPECT_EQ(fileMode(dir / "share"), 0700);
  EXPECT_EQ(fileMode(dir / "share/Quillmere"), 0700);

  std::filesystem::create_directory(dir / "open");
  std::filesystem::permissions(dir / "open", std::filesystem::perms(0755));
  PrivateFiles::createFolder(dir / "open");
  EXPECT_EQ(fileMode(dir / "open"), 0700);

  // Bits are only taken away, and a shared sticky folder is not ours to narrow.
  std::filesystem::create_directory(dir / "readable");
  std::filesystem::permissions(dir / "readable", std::filesystem::perms(0555));
  PrivateFiles::createFolder(dir / "readable");
  EXPECT_EQ(fileMode(dir / "readable"), 0500);
  std::filesystem::create_directory(dir / "shared");
  std::filesystem::permissions(dir / "shared", std::filesystem::perms(01777));
  PrivateFiles::createFolder(dir / "shared");
  EXPECT_EQ(fileMode(dir / "shared"), 01777);
}

TEST(PrivateFilesTest, FilesAreCreatedOrNarrowedToTheUser) {
  testing::ScopedUmask umask(022);
  testing::TempDir dir;
  PrivateFiles::createFile(dir / "new");
  EXPECT_EQ(fileMode(dir / "new"), 0600);
  EXPECT_EQ(std::filesystem::file_size(dir / "new"), 0u);

  std::ofstream(dir / "old") << "kept";
  std::filesystem::permissions(dir / "old", std::filesystem::perms(0644));
  PrivateFiles::createFile(dir / "old");
  EXPECT_EQ(fileMode(dir / "old"), 0600);
  EXPECT_EQ(std::filesystem::file_size(dir / "old"), 4u);

  std::ofstream(dir / "read-only") << "x";
  std::filesystem::permissions(dir / "read-only", std::filesystem::perms(0444));
  PrivateFiles::narrowFile(dir / "read-only");
  EXPECT_EQ(fileMode(dir / "read-only"), 0400);

  EXPECT_NO_THROW(PrivateFiles::narrowFile(dir / "missing"));
  EXPECT_EQ(fileMode(dir / "missing"), -1);
  EXPECT_THROW(PrivateFiles::createFile(dir / "no/such/folder/file"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace quillmere
