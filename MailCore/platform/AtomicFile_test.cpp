#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void put(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

size_t entries(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicFile, ReplacesContentKeepingPermissionsOrGivenMode) {
  testing::TempDir dir;
  auto file = dir / "settings.json";
  put(file, "old");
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
  EXPECT_THROW(AtomicFile::write(dir / "folder", "text"), std::filesystem::filesystem_error);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, KillBeforeRenameLeavesOldFileWhole) {
  testing::TempDir dir;
  auto file = dir / "config.toml";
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
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(contents(file), old);
}

}  // namespace
}  // namespace quillmere
