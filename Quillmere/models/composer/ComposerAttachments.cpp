#include "models/composer/ComposerAttachments.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include <QMimeDatabase>

namespace quillmere::ComposerAttachments {

namespace {

// Closes a descriptor when it goes.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

enum class ReadResult { read, unreadable, tooLarge };

// Sizes `bytes` to hold `size` bytes. The first touch of a new buffer is
// where a large file's time goes: a 24 MB one took the kernel some 6,000
// page faults, about 0.1 s here, against a few milliseconds to fill it.
// Asked for 2 MB pages before it is touched (advice: a kernel that keeps
// to small pages ignores it), the buffer takes a dozen faults.
void sizeForFile(std::vector<std::uint8_t>& bytes, size_t size) {
  constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
  bytes.reserve(size);
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  bytes.resize(size);
}

// Reads the regular file at `path` into `bytes`, at most `room` bytes.
ReadResult readWithin(const std::filesystem::path& path, std::int64_t room, std::vector<std::uint8_t>& bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return ReadResult::unreadable;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::unreadable;
  if (info.st_size > room) return ReadResult::tooLarge;
  sizeForFile(bytes, static_cast<size_t>(info.st_size));
  size_t filled = 0;
  // One byte past the room tells a file that grew since its size was read.
  const size_t wanted = static_cast<size_t>(room) + 1;
  // Past the stated size, reads go to a small block and are appended only
  // when more came: growing a full 25 MB buffer just to see the end of the
  // file would copy and clear it again.
  std::array<std::uint8_t, 64 * 1024> beyond;
  for (;;) {
    const bool inBuffer = filled < bytes.size();
    std::uint8_t* target = inBuffer ? bytes.data() + filled : beyond.data();
    const size_t space = inBuffer ? bytes.size() - filled : beyond.size();
    const ssize_t got = ::read(file.fd, target, space);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadResult::unreadable;
    }
    if (got == 0) break;
    if (!inBuffer) bytes.insert(bytes.end(), beyond.data(), beyond.data() + got);
    filled += static_cast<size_t>(got);
    if (filled >= wanted) return ReadResult::tooLarge;
  }
  bytes.resize(filled);
  return ReadResult::read;
}

}  // namespace

std::int64_t totalSize(const std::vector<OutgoingMessage::File>& files) {
  std::int64_t total = 0;
  for (const auto& file : files) total += static_cast<std::int64_t>(file.data.size());
  return total;
}

std::string mimeType(const std::string& filename) {
  static const QMimeDatabase database;
  // By the extension alone: the database also knows whole names ("README",
  // "Makefile"), which say nothing of a file's bytes.
  const size_t dot = filename.rfind('.');
  if (dot == std::string::npos || dot + 1 == filename.size()) return "application/octet-stream";
  const QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + QString::fromStdString(filename.substr(dot + 1)),
                                                  QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return "application/octet-stream";
  return type.name().toStdString();
}

std::optional<std::string> attach(std::vector<OutgoingMessage::File>& files,
                                  const std::vector<std::filesystem::path>& paths) {
  std::optional<std::string> error;
  for (const auto& path : paths) {
    const std::string name = path.filename().string();
    std::vector<std::uint8_t> bytes;
    switch (readWithin(path, kLimit - totalSize(files), bytes)) {
      case ReadResult::unreadable:
        error = name + " couldn't be read.";
        continue;
      case ReadResult::tooLarge:
        error = "Attachments are limited to 25 MB in total. " + name + " wasn't added.";
        continue;
      case ReadResult::read:
        break;
    }
    OutgoingMessage::File file;
    file.filename = name;
    file.mimeType = mimeType(name);
    file.data = std::move(bytes);
    files.push_back(std::move(file));
  }
  return error;
}

}  // namespace quillmere::ComposerAttachments
