/*
 * Checks the names, files and folders that AttachmentFiles makes, and how Paths::downloads reads
 * the user-dirs file. The file tests work in real temporary folders and plant links, open folders
 * and plain files where the code wants to write. They then look at the result and also at what the
 * links point to, which must be unchanged.
 */
#include "platform/AttachmentFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/Paths.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::fileMode;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AttachmentFilesTest, NamesFromStrangersBecomeSafe) {
  struct Case {
    std::string given;
    std::string safe;
  };
  // The name with a NUL is built with its length, 14 bytes, because a plain literal would end at
  // the NUL and the rest would go untested.
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"a/b.txt", "a-b.txt"},
      {"../../x", "-..-x"},
      {"", "attachment"},
      {".", "attachment"},
      {"..", "attachment"},
      {" . .hidden", "hidden"},
      {std::string("bad\0name\x01\x7f.txt", 14), "bad_name__.txt"},
      {"line\nbreak", "line_break"},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachmentFiles::safeName(c.given), c.safe) << c.given;

  // 400 characters keep their extension within 255 bytes, cut between characters.
  std::string longName;
  // Each "é" is two bytes, so the name is 404 bytes long. The extension leaves 251 for the stem,
  // which would split a character, so the cut falls at 250 and the result has 254.
  for (int i = 0; i < 200; ++i) longName += "é";
  longName += ".pdf";
  const auto safe = AttachmentFiles::safeName(longName);
  EXPECT_LE(safe.size(), 255u);
  EXPECT_TRUE(safe.ends_with("é.pdf")) << safe;
}

TEST(AttachmentFilesTest, TakenNamesAreNumberedBeforeTheExtension) {
  EXPECT_EQ(AttachmentFiles::numberedName("report.pdf", 3), "report 3.pdf");
  EXPECT_EQ(AttachmentFiles::numberedName("README", 2), "README 2");
  EXPECT_EQ(AttachmentFiles::numberedName("archive.tar.gz", 2), "archive.tar 2.gz");
  // With no extension the tail is the 3 bytes of " 12", so 252 of the 255 letters stay.
  EXPECT_EQ(AttachmentFiles::numberedName(std::string(255, 'x'), 12).size(), 255u);
  // The name is exactly 255 bytes before numbering; the stem drops from 251 to 249 letters to make
  // room for " 2".
  EXPECT_TRUE(AttachmentFiles::numberedName(std::string(251, 'x') + ".pdf", 2).ends_with("x 2.pdf"));

  testing::TempDir dir;
  // With the plain name and number 2 both taken, writeFree has to fail twice before it reaches 3.
  for (const char* taken : {"report.pdf", "report 2.pdf"}) std::ofstream(dir / taken) << "old";
  const auto written = AttachmentFiles::writeFree(dir.path(), "report.pdf", "new");
  EXPECT_EQ(written.filename(), "report 3.pdf");
  EXPECT_EQ(contents(written), "new");
  EXPECT_EQ(contents(dir / "report.pdf"), "old");
  EXPECT_EQ(fileMode(written), 0600);

  // A dangling link counts as taken, and is never written through.
  fs::create_symlink(dir / "elsewhere", dir / "README");
  EXPECT_EQ(AttachmentFiles::writeFree(dir.path(), "README", "x").filename(), "README 2");
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

TEST(AttachmentFilesTest, ReplacingRemovesALinkInsteadOfFollowingIt) {
  testing::TempDir dir;
  std::ofstream(dir / "target") << "keep";
  fs::create_symlink(dir / "target", dir / "a.txt");
  AttachmentFiles::writeReplacing(dir.path(), "a.txt", "fresh");
  EXPECT_FALSE(fs::is_symlink(dir / "a.txt"));
  EXPECT_EQ(contents(dir / "a.txt"), "fresh");
  // Shows that unlink took away the link and not the file behind it.
  EXPECT_EQ(contents(dir / "target"), "keep");
  // The second call meets a plain file where the first met a link.
  AttachmentFiles::writeReplacing(dir.path(), "a.txt", "again");
  EXPECT_EQ(contents(dir / "a.txt"), "again");
  EXPECT_EQ(fileMode(dir / "a.txt"), 0600);
}

TEST(AttachmentFilesTest, MessageFoldersArePrivateAndPreMadeOnesAreRefused) {
  // Under this umask a folder made with mode 0777 would come out as 0755, so the checks for 0700
  // below can tell the difference.
  testing::ScopedUmask umask(022);
  testing::TempDir dir;
  // "run" does not exist yet, so this also covers the making of the base's missing parent.
  const fs::path base = dir / "run/Quillmere";
  const auto folder = AttachmentFiles::messageFolder(base, 42);
  EXPECT_EQ(folder, base / "Quillmere-42");
  EXPECT_EQ(fileMode(base), 0700);
  EXPECT_EQ(fileMode(folder), 0700);
  EXPECT_EQ(AttachmentFiles::messageFolder(base, 42), folder);  // ours: used again

  // Made by someone else's hand: too open, or a link to elsewhere.
  fs::create_directory(base / "Quillmere-7");
  // The folder belongs to this user and is a real one, so its mode is the only reason left to
  // refuse it.
  fs::permissions(base / "Quillmere-7", fs::perms(0755));
  EXPECT_THROW(AttachmentFiles::messageFolder(base, 7), fs::filesystem_error);
  fs::create_directory(dir / "planted");
  // The link's target is itself a private folder of this user. A check that followed the link
  // would accept it, so the refusal must come from the link.
  fs::permissions(dir / "planted", fs::perms(0700));
  fs::create_directory_symlink(dir / "planted", base / "Quillmere-8");
  EXPECT_THROW(AttachmentFiles::messageFolder(base, 8), fs::filesystem_error);
  // mkdir reports a plain file as existing too, so the refusal has to come from the type check
  // after it.
  std::ofstream(base / "Quillmere-9") << "file";
  EXPECT_THROW(AttachmentFiles::messageFolder(base, 9), fs::filesystem_error);

  // A base that is a link is refused too.
  fs::create_directory_symlink(dir / "planted", dir / "linked");
  EXPECT_THROW(AttachmentFiles::messageFolder(dir / "linked", 1), fs::filesystem_error);
}

TEST(AttachmentFilesTest, DownloadsFollowTheUserDirsFile) {
  testing::ScopedHome home;
  // With no user-dirs file yet, the answer is the Downloads folder in the home folder.
  EXPECT_EQ(Paths::downloads(), home.home() / "Downloads");
  fs::create_directories(Paths::configHome());
  std::ofstream(Paths::configHome() / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Stuff/In\"\n";
  // The comment line and the desktop entry are passed over, and $HOME is replaced by the home
  // folder.
  EXPECT_EQ(Paths::downloads(), home.home() / "Stuff/In");
  // Opening the stream truncates the file, so only this entry remains. The changed answer shows
  // that the file is read again on a later call.
  std::ofstream(Paths::configHome() / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n";
  EXPECT_EQ(Paths::downloads(), fs::path("/srv/dl"));
  // A value that is neither absolute nor under $HOME is ignored, and the answer is the same as
  // without the file.
  std::ofstream(Paths::configHome() / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=relative\n";
  EXPECT_EQ(Paths::downloads(), home.home() / "Downloads");
}

}  // namespace
}  // namespace quillmere
