#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace quillmere::AtomicFile {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Syncs the folder so the rename itself survives a power cut.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// How long a temporary of ours must have been left alone before a later
// write takes it for the leftover of a writer that died: far longer than a
// write takes, so that one that holds no lock (an earlier build's) is never
// taken for dead.
constexpr std::chrono::seconds kStaleAfter{60};

// Whether `name` is one of the temporaries write() makes for `target`: a
// full stop, the target's name, a full stop and mkstemp's six letters or digits.
bool isTemporaryName(std::string_view name, std::string_view target) {
  constexpr size_t kRandom = 6;
  if (name.size() != target.size() + 2 + kRandom || name[0] != '.' || name.substr(1, target.size()) != target ||
      name[target.size() + 1] != '.') {
    return false;
  }
  for (char c : name.substr(target.size() + 2)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Removes the temporaries that writes to `target` killed before their
// rename left in `folder`: full copies of the file, with its mode, which
// nothing else would ever remove. A writer holds a lock on its temporary
// until the rename, so one still writing is never removed, nor a file that
// is not this user's, not a plain file or recently changed.
void removeStaleTemporariesIn(const std::filesystem::path& folder, const std::string& target) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto path = it->path();
    if (!isTemporaryName(path.filename().string(), target)) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    const auto changed = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
    if (std::chrono::system_clock::now() - changed < kStaleAfter) continue;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == status.st_dev && opened.st_ino == status.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

}  // namespace

std::filesystem::path writeTarget(const std::filesystem::path& file) {
  std::filesystem::path target = file;
  for (int links = 0; links < 40; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) return target;
    auto next = std::filesystem::read_symlink(target, error);
    if (error) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  fail("too many symbolic links", file, ELOOP);
}

void removeStaleTemporaries(const std::filesystem::path& file) noexcept {
  try {
    const auto target = writeTarget(file);
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    removeStaleTemporariesIn(folder, target.filename().string());
  } catch (const std::exception&) {
    // A chain of links too long: write() will say so; nothing to clean here.
  }
}

void write(const std::filesystem::path& file, std::string_view bytes, std::optional<std::filesystem::perms> mode,
           const std::function<void()>& beforeRename) {
  const auto target = writeTarget(file);
  auto folder = target.parent_path();
  if (folder.empty()) folder = ".";

  mode_t bits = 0;
  if (mode) {
    bits = static_cast<mode_t>(*mode) & 07777;
  } else if (struct stat old; ::stat(target.c_str(), &old) == 0) {
    bits = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    bits = 0644 & ~mask;
  }

  removeStaleTemporariesIn(folder, target.filename().string());
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail("can't create a temporary file", folder, errno);
  // Held until the descriptor closes: the temporary is being written.
  ::flock(fd, LOCK_EX | LOCK_NB);
  auto abandon = [&](const char* what) {
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    fail(what, target, error);
  };
  if (::fchmod(fd, bits) != 0) abandon("can't set the file's permissions");
  for (size_t written = 0; written < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("can't write the file");
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) abandon("can't write the file");
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    fail("can't write the file", target, error);
  }
  if (beforeRename) beforeRename();
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    fail("can't replace the file", target, error);
  }
  syncFolder(folder);
}

}  // namespace quillmere::AtomicFile
