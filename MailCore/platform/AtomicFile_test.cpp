/*
 * Exercises AtomicFile::write on real folders: content and mode after a write, links, a rename
 * that fails, and a writer killed just before its rename. The kill tests fork a child whose
 * beforeRename hook raises SIGKILL, so no cleanup code runs and the temporary stays on disk as
 * after a crash. The parent waits for the child before it looks at the folder.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison, not as an exception.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void put(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Counts direct entries only, hidden ones included, so a leftover temporary, whose name starts
// with a dot, is counted too.
size_t entries(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicFile, ReplacesContentKeepingPermissionsOrGivenMode) {
  testing::TempDir dir;
  auto file = dir / "settings.json";
  put(file, "old");
  // 0640 is neither the 0600 that mkstemp gives nor the 0644 of a new file, so finding it after
  // the write proves that it was copied from the old file.
  std::filesystem::permissions(file, std::filesystem::perms(0640));
  AtomicFile::write(file, "new");
  EXPECT_EQ(contents(file), "new");
  EXPECT_EQ(testing::fileMode(file), 0640);
  AtomicFile::write(file, "newer", std::filesystem::perms(0600));
  EXPECT_EQ(testing::fileMode(file), 0600);
  EXPECT_EQ(entries(dir.path()), 1u);  // no temporary left behind
}

TEST(AtomicFile, WritesThroughSymbolicLinks) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "dotfiles");
  put(dir / "dotfiles/mcp.json", "{}");
  // This link is relative and the next one absolute, so the chain takes both branches of
  // writeTarget; the relative one must be resolved against the link's folder, not the working
  // directory.
  std::filesystem::create_symlink("dotfiles/mcp.json", dir / "link.json");
  std::filesystem::create_symlink(dir / "link.json", dir / "chain.json");
  AtomicFile::write(dir / "chain.json", "{\"a\":1}");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  EXPECT_EQ(contents(dir / "dotfiles/mcp.json"), "{\"a\":1}");
}

TEST(AtomicFile, FailureLeavesTheOldFile) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "folder/inside");
  // The target is a folder, so the write goes well until the rename, which can't put a plain file
  // over a folder.
  EXPECT_THROW(AtomicFile::write(dir / "folder", "text"), std::filesystem::filesystem_error);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
  // The one entry is the folder itself; a second would be the temporary.
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, KillBeforeRenameLeavesOldFileWhole) {
  testing::TempDir dir;
  auto file = dir / "config.toml";
  // Old and new differ in both letter and length, so any mix of the two would fail the comparison.
  const std::string old(100000, 'o');
  put(file, old);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile::write(file, std::string(200000, 'n'), std::nullopt, [] { ::raise(SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that got past the hook would end through _exit and not by a signal, and the test would
  // prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(contents(file), old);
}

// The temporaries of the file's name in its folder.
std::vector<std::string> temporariesOf(const std::filesystem::path& file) {
  std::vector<std::string> names;
  const std::string prefix = "." + file.filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const auto name = entry.path().filename().string();
    // rfind with position 0 only tests the start of the name. The six random characters are not
    // checked, so this is looser than the rule write() applies.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Five minutes is well past the 60 seconds of kStaleAfter.
void makeOld(const std::filesystem::path& path) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
}

// A write killed before its rename leaves a whole copy of the file beside
// it; the next write removes it, and only such leftovers of this file.
TEST(AtomicFile, LaterWritesRemoveWhatKilledWritesLeft) {
  testing::TempDir dir;
  auto file = dir / "settings.json";
  put(file, "{}");
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile::write(file, "{\"token\":\"secret\"}", std::nullopt, [] { ::raise(SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  auto left = temporariesOf(file);
  ASSERT_EQ(left.size(), 1u);
  // Without this the leftover would count as recently changed and the next write would keep it.
  makeOld(dir / left[0]);

  struct Kept {
    std::string name;
    bool old;
  };
  // The misnamed entries are aged, so that only their names can save them; the fresh one has a
  // matching name, so that only its age can.
  const std::vector<Kept> kept = {
      {".settings.json.Fresh1", false},    // a write that may be under way
      {".settings.json.Held01", true},     // a writer holds its lock
      {".settings.json.Abc12", true},      // not the name a write makes
      {".settings.json.Abc-12", true},
      {".settings.json.Abc1234", true},
      {"settings.json.Abc123", true},
      {".other.json.Abc123", true},        // another file's
      {".settings.json.bak.Abc123", true},
  };
  for (const auto& entry : kept) {
    put(dir / entry.name, "kept");
    if (entry.old) makeOld(dir / entry.name);
  }
  // A flock belongs to the open file, not the process, so the lock taken here also blocks the
  // separate descriptor that write() opens. It must stay open until the write is done.
  int holder = ::open((dir / ".settings.json.Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  // The folder and the link below have names that match the pattern, so they survive only because
  // lstat reports neither as a plain file.
  std::filesystem::create_directory(dir / ".settings.json.Folder");
  std::filesystem::create_symlink(dir / "settings.json", dir / ".settings.json.Link01");

  AtomicFile::write(file, "{\"a\":1}");
  EXPECT_EQ(contents(file), "{\"a\":1}");
  EXPECT_FALSE(std::filesystem::exists(dir / left[0]));
  for (const auto& entry : kept) EXPECT_TRUE(std::filesystem::exists(dir / entry.name)) << entry.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / ".settings.json.Folder"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ".settings.json.Link01"));
  ::close(holder);
}

}  // namespace
}  // namespace quillmere
