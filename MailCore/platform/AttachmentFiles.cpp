/*
 * Turns a name from outside into one that fits a file system, and creates attachment files without
 * writing through anything already there. Both naming functions cut long names through joined,
 * which keeps the suffix and extension whole. writeReplacing and writeFree both end in writeNew,
 * whose exclusive create alone decides whether a name is free. The write functions join the name
 * to the folder as it stands, so callers must pass it through safeName first.
 */
#include "platform/AttachmentFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/PrivateFiles.h"

namespace quillmere::AttachmentFiles {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxName = 255;  // bytes, the limit of common file systems
constexpr size_t kMaxExtension = 32;  // a longer "extension" is part of the name

[[noreturn]] void fail(const char* what, const fs::path& path, int error) {
  throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The longest prefix of `text` of at most `bytes` bytes that does not end
// inside a UTF-8 sequence.
std::string_view prefixOf(std::string_view text, size_t bytes) {
  // Past this check text[bytes], the first byte dropped, exists. While it is a continuation byte
  // the cut would split a character, so the loop moves back: "é" is two bytes, and a limit of 1
  // gives an empty prefix.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// `stem` + `suffix` + "." + `ext` within kMaxName bytes, cutting the stem.
std::string joined(std::string_view stem, std::string_view suffix, std::string_view ext) {
  // For a suffix of " 2" and the extension "pdf" the tail is 2 + 4 = 6 bytes, which leaves 249 for
  // the stem.
  const size_t tail = suffix.size() + (ext.empty() ? 0 : ext.size() + 1);
  std::string name(prefixOf(stem, tail < kMaxName ? kMaxName - tail : 0));
  name += suffix;
  if (!ext.empty()) {
    name += '.';
    name += ext;
  }
  return name;
}

std::string_view stemOf(std::string_view name) {
  const auto ext = extension(name);
  return ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
}

}  // namespace

// The result is a view into `name` and must not outlive its storage.
std::string_view extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  const auto ext = name.substr(dot + 1);
  return ext.size() <= kMaxExtension ? ext : std::string_view();
}

std::string safeName(std::string_view filename) {
  std::string name;
  name.reserve(filename.size());
  for (char c : filename) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/') {
      name += '-';
    } else if (byte < 0x20 || byte == 0x7F) {
      name += '_';
    } else {
      name += c;
    }
  }
  // Runs after the slashes are replaced: "../../x" is "..-..-x" by now and loses only its first
  // two dots.
  const size_t start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  if (name.empty()) return "attachment";
  if (name.size() <= kMaxName) return name;
  return joined(stemOf(name), "", extension(name));
}

std::string numberedName(std::string_view name, int number) {
  return joined(stemOf(name), " " + std::to_string(number), extension(name));
}

void ensurePrivateFolder(const fs::path& folder) {
  // Trying mkdir first tells in one step whether this call made the folder; a separate look
  // beforehand would leave a gap.
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // The umask may have taken bits away, never added any; make it exact.
    if (::chmod(folder.c_str(), 0700) != 0) fail("Couldn't make the folder private", folder, errno);
    return;
  }
  if (errno != EEXIST) fail("Couldn't create the folder", folder, errno);
  struct stat status {};
  // lstat describes a link itself; stat would accept a link to some other private folder.
  if (::lstat(folder.c_str(), &status) != 0) fail("Couldn't read the folder", folder, errno);
  if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode)) fail("Not a folder of ours", folder, ENOTDIR);
  // The mask takes in the setuid, setgid and sticky bits, so a folder with any of those is refused
  // as well.
  if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700) fail("Not a private folder", folder, EACCES);
}

fs::path messageFolder(const fs::path& base, std::int64_t messageRowID) {
  if (base.has_parent_path() && !fs::exists(base.parent_path())) PrivateFiles::createFolder(base.parent_path());
  // The base is checked before anything is made in it, since its mode is what keeps other users
  // from placing entries there.
  ensurePrivateFolder(base);
  const fs::path folder = base / ("Quillmere-" + std::to_string(messageRowID));
  ensurePrivateFolder(folder);
  return folder;
}

void writeNew(const fs::path& file, std::string_view bytes) {
  // O_EXCL makes the check and the creation one step, and a link counts as an existing name even
  // when it points nowhere.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail("Couldn't create the file", file, errno);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved before close and unlink can change errno. A write that returns 0 sets no errno, so
      // it is reported as EIO and does not loop forever.
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(file.c_str());
      fail("Couldn't write the file", file, error);
    }
    written += static_cast<size_t>(n);
  }
  // Some write errors only surface at close, so the file is removed here too.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(file.c_str());
    fail("Couldn't write the file", file, error);
  }
}

fs::path writeReplacing(const fs::path& folder, const std::string& name, std::string_view bytes) {
  const fs::path file = folder / name;
  // A missing file is fine. If another writer takes the name after this, writeNew throws
  // file_exists.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) fail("Couldn't replace the file", file, errno);
  writeNew(file, bytes);
  return file;
}

fs::path writeFree(const fs::path& folder, const std::string& name, std::string_view bytes) {
  for (int number = 1;; ++number) {
    const fs::path file = folder / (number == 1 ? name : numberedName(name, number));
    try {
      writeNew(file, bytes);
      return file;
    } catch (const fs::filesystem_error& error) {
      // Only a taken name leads to the next number; a full disk, say, is thrown at once. After
      // 10000 names the last error is thrown.
      if (error.code() != std::errc::file_exists || number >= 10000) throw;
    }
  }
}

}  // namespace quillmere::AttachmentFiles
