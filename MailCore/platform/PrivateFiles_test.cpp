/*
 * Checks, on real entries in a temporary folder, which permission bits PrivateFiles leaves on
 * folders, files and a whole tree. Entries that exist beforehand are given explicit modes, the
 * functions run, and fileMode reads the result back. The expected modes follow one rule: the old
 * mode masked with 0700 for a folder or 0600 for a file, with the shared sticky folder as the
 * exception.
 */
#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::fileMode;

TEST(PrivateFilesTest, FoldersAreCreatedOrNarrowedToTheUser) {
  // Under this umask a plainly made folder would come out as 0755, so the 0700 below has to come
  // from createFolder itself.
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
  // The owner has no write bit here: 0555 masked with 0700 gives 0500, whereas simply setting 0700
  // would hand that bit back.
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

  // These four bytes must still be there after createFile, which shows that an existing file is
  // narrowed without being emptied.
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
  // A mode of -1 stands for a path that is not there, so narrowFile must not have created the
  // file.
  EXPECT_EQ(fileMode(dir / "missing"), -1);
  // Unlike createFolder, createFile makes no missing parents.
  EXPECT_THROW(PrivateFiles::createFile(dir / "no/such/folder/file"), std::filesystem::filesystem_error);
}

// A profile an earlier build left open to others: everything in it is
// narrowed, nothing outside it is touched through a link, and no bit is added.
TEST(PrivateFilesTest, TreesAreNarrowedThroughout) {
  testing::TempDir dir;
  const auto root = dir / "Quillmere";
  struct Entry {
    std::string path;  // below root; a trailing '/' makes a folder
    int mode;
    int narrowed;
  };
  // A folder is listed before what it holds, because the first loop creates in this order and the
  // later one sets modes in reverse. The file at 0755 ends at 0600, losing its execute bit as
  // well, while a folder at 0711 keeps the owner's.
  const std::vector<Entry> entries = {
      {"", 0755, 0700},
      {"settings.json", 0644, 0600},
      {"Avatars-v2/", 0775, 0700},
      {"Avatars-v2/person-anna@example.com.none", 0644, 0600},
      {"Avatars-v2/person-ben@example.com.png", 0666, 0600},
      {"qmlcache/", 0755, 0700},
      {"qmlcache/deep/", 0711, 0700},
      {"qmlcache/deep/view.qmlc", 0755, 0600},
      {"read-only", 0444, 0400},
      {"already", 0600, 0600},
      {"shared/", 01777, 01777},
  };
  for (const auto& entry : entries) {
    const auto path = root / entry.path;
    if (entry.path.empty() || entry.path.back() == '/') {
      std::filesystem::create_directories(path);
    } else {
      std::ofstream(path) << "kept";
    }
  }
  std::ofstream(dir / "outside") << "not ours to change";
  std::filesystem::permissions(dir / "outside", std::filesystem::perms(0644));
  std::filesystem::create_directory(dir / "outside-folder");
  std::filesystem::permissions(dir / "outside-folder", std::filesystem::perms(0755));
  // Both links sit inside the tree but lead out of it; following them would turn 0644 into 0600
  // and 0755 into 0700 in the last checks.
  std::filesystem::create_symlink(dir / "outside", root / "link");
  std::filesystem::create_directory_symlink(dir / "outside-folder", root / "folder-link");
  // Innermost first, so each folder can still be entered while it is made.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    std::filesystem::permissions(root / it->path, std::filesystem::perms(it->mode));
  }

  PrivateFiles::narrowTree(root);
  for (const auto& entry : entries) EXPECT_EQ(fileMode(root / entry.path), entry.narrowed) << entry.path;
  EXPECT_EQ(fileMode(dir / "outside"), 0644);
  EXPECT_EQ(fileMode(dir / "outside-folder"), 0755);

  EXPECT_NO_THROW(PrivateFiles::narrowTree(dir / "missing"));
}

}  // namespace
}  // namespace quillmere
