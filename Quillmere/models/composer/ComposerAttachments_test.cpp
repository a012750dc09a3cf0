/*
 * Runs attach on real files in a temporary directory and checks the error it returns, the names it
 * added and, in one test, the bytes and MIME types. The fixture writes files of a chosen size and
 * builds attachments in memory that the draft already holds, so a case can start just short of the
 * limit. Errors and added files are checked together because one call can give both: a refused
 * file sets the error while its neighbours are still appended. Special files, a sparse file and
 * entries of /proc reach the refusals that ordinary files of honest size don't.
 */
#include "models/composer/ComposerAttachments.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using ComposerAttachments::attach;

// The tests append the file's name and "wasn't added." to this, so it must match attach's message
// to the letter, its last space included.
const std::string kLimitError = "Attachments are limited to 25 MB in total. ";

class ComposerAttachmentsTest : public ::testing::Test {
 protected:
  // A file of `size` bytes, each its offset modulo 251, so a byte out of place shows.
  fs::path file(const std::string& name, size_t size) {
    fs::path path = dir / name;
    std::string bytes(size, '\0');
    // A period of 256 would hide a shift by a whole power-of-two block. With 251, offset 65,536
    // holds 25 where offset 0 holds 0, so a block lost or read twice changes the bytes.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // attach opens the path.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
  }
  static OutgoingMessage::File held(size_t size) {
    // Only the size counts towards the limit; the 7 is filler.
    return OutgoingMessage::File{"held.bin", "application/octet-stream", Bytes(size, 7)};
  }
  static std::vector<std::string> names(const std::vector<OutgoingMessage::File>& files) {
    std::vector<std::string> result;
    for (const auto& file : files) result.push_back(file.filename);
    return result;
  }

  testing::TempDir dir;
};

TEST_F(ComposerAttachmentsTest, TheLimitCountsWhatTheDraftHoldsAndThisPick) {
  struct Case {
    size_t held;
    std::vector<size_t> picked;
    std::vector<std::string> added;
    std::optional<std::string> error;
  };
  // A file that exactly fills the room is taken (24,000,000 + 1,000,000), one byte more is
  // refused. A refusal doesn't end the pick: after 20,000,000 the room is 5,000,000, so the
  // 6,000,000 file is left out and the 5,000,000 one after it still fits. An empty file counts as
  // an attachment.
  const Case cases[] = {
      {24'000'000, {1'000'000}, {"held.bin", "f0.bin"}, std::nullopt},
      {24'000'000, {1'000'001}, {"held.bin"}, kLimitError + "f0.bin wasn't added."},
      {0, {10'000'000, 10'000'000, 10'000'000}, {"f0.bin", "f1.bin"}, kLimitError + "f2.bin wasn't added."},
      {0, {20'000'000, 6'000'000, 5'000'000}, {"f0.bin", "f2.bin"}, kLimitError + "f1.bin wasn't added."},
      {0, {0, 3}, {"f0.bin", "f1.bin"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<OutgoingMessage::File> files;
    // Zero stands for a draft without attachments; an empty "held.bin" would turn up among the
    // names.
    if (c.held) files.push_back(held(c.held));
    std::vector<fs::path> paths;
    for (size_t i = 0; i < c.picked.size(); ++i) paths.push_back(file("f" + std::to_string(i) + ".bin", c.picked[i]));
    EXPECT_EQ(attach(files, paths), c.error) << c.held;
    EXPECT_EQ(names(files), c.added) << c.held;
    EXPECT_LE(ComposerAttachments::totalSize(files), ComposerAttachments::kLimit);
  }
}

TEST_F(ComposerAttachmentsTest, BytesAndTypesArriveWhole) {
  std::vector<OutgoingMessage::File> files;
  const fs::path pdf = file("Report.PDF", 70'000);
  // "README" has no dot and gets the default type without a lookup. Of "archive.tar.gz" only "gz"
  // is looked up, so the answer is gzip and not a type for compressed tar files.
  EXPECT_EQ(attach(files, {pdf, file("notes.txt", 5), file("README", 2), file("data.zzqx", 1),
                           file("archive.tar.gz", 3)}),
            std::nullopt);
  ASSERT_EQ(files.size(), 5u);
  std::ifstream in(pdf, std::ios::binary);
  Bytes expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(files[0].data, expected);
  EXPECT_EQ(files[0].mimeType, "application/pdf");
  EXPECT_EQ(files[1].mimeType, "text/plain");
  EXPECT_EQ(files[2].mimeType, "application/octet-stream") << "no extension";
  EXPECT_EQ(files[3].mimeType, "application/octet-stream") << "an extension no type knows";
  EXPECT_EQ(files[4].mimeType, "application/gzip") << "the last extension";
}

TEST_F(ComposerAttachmentsTest, WhatCannotBeReadIsNamedAndTheRestStillComes) {
  // A directory can be opened for reading, so it is the check for a regular file that refuses it;
  // the dangling link already fails to open.
  fs::create_directory(dir / "folder.pdf");
  fs::create_symlink(dir / "gone.txt", dir / "dangling.txt");
  // Nobody ever writes to this FIFO, so a blocking open would hang the test here instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  // 10 bytes and 240 more make a name of 250, with a line break in it that must come through
  // unchanged.
  const std::string odd = "two\nlines " + std::string(240, 'x');  // near the file system's 255 bytes
  const fs::path first = file("first.txt", 10), oddFile = file(odd, 4), last = file("last.txt", 20);
  std::vector<OutgoingMessage::File> files;
  // Each refusal overwrites the one before: the FIFO's comes last.
  auto error = attach(files, {first, dir / "missing.txt", dir / "folder.pdf", oddFile, dir / "dangling.txt", last,
                              dir / "pipe.txt"});
  EXPECT_EQ(error, "pipe.txt couldn't be read.");
  EXPECT_EQ(names(files), (std::vector<std::string>{"first.txt", odd, "last.txt"}));

  files.clear();
  EXPECT_EQ(attach(files, {dir / "folder.pdf", first}), "folder.pdf couldn't be read.")
      << "a later success leaves the error";
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(ComposerAttachmentsTest, AHugeSparseFileIsRefusedUnread) {
  const fs::path huge = dir / "disk.img";
  std::ofstream(huge).close();
  // The suffix makes the shift 64 bits wide; 3 << 30 doesn't fit a 32-bit int.
  fs::resize_file(huge, 3ull << 30);  // 3 GB of holes: reading it would take seconds and the memory
  std::vector<OutgoingMessage::File> files;
  EXPECT_EQ(attach(files, {huge, file("small.txt", 1)}), kLimitError + "disk.img wasn't added.");
  EXPECT_EQ(names(files), std::vector<std::string>{"small.txt"});
}

TEST_F(ComposerAttachmentsTest, AFileLongerThanItsSizeSaysIsCutOffAtTheLimit) {
  // Files of /proc give their size as 0 and then hold more, as a file that
  // grew after its size was read does.
  std::vector<OutgoingMessage::File> files{held(ComposerAttachments::kLimit - 10)};
  // The room is 10 bytes. The stated size of 0 passes the first check, and the refusal comes from
  // the read loop once 11 bytes or more have arrived.
  EXPECT_EQ(attach(files, {"/proc/self/maps"}), kLimitError + "maps wasn't added.");
  EXPECT_EQ(files.size(), 1u);
  // With 100,000 bytes of room the same path succeeds: the buffer starts empty and the content is
  // appended from the small block.
  files = {held(ComposerAttachments::kLimit - 100'000)};
  EXPECT_EQ(attach(files, {"/proc/self/stat"}), std::nullopt) << "one that fits still comes";
  EXPECT_EQ(files.size(), 2u);
}

}  // namespace
}  // namespace quillmere
