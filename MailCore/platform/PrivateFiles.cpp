/*
 * Creates folders and files that only their owner can use, and takes excess permission bits from
 * existing ones. createFolder(), createFile() and narrowFile() work through an open descriptor and
 * throw on failure. The try variants turn an exception into a log line and false. narrowTree()
 * goes through a whole folder by path, logs what fails and carries on where it can. All of them
 * rely on narrowedMode() to decide whether a mode changes.
 */
#include "platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace quillmere::PrivateFiles {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

const Log& log() {
  static const Log files(kApplicationID, "files");
  return files;
}

// Reads errno, so it must be called before anything else can overwrite the failed call's value.
[[noreturn]] void fail(const char* what, const std::filesystem::path& path) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// The mode of `status` less every permission bit outside `allowed`, or
// absent when nothing needs taking away. No bit is ever added, so a file the
// user made read-only stays so.
std::optional<mode_t> narrowedMode(const struct stat& status, mode_t allowed) {
  // The mask drops the file type bits. With 0700 allowed, 0755 becomes 0700, while 0500 has
  // nothing outside it and is left alone.
  const mode_t current = status.st_mode & 07777;
  if ((current & ~allowed) == 0) return std::nullopt;
  if (S_ISDIR(status.st_mode) && (current & S_ISVTX)) return std::nullopt;  // shared, such as /tmp
  return current & allowed;
}

// Mode and change go through the same descriptor, so both concern the same file even if the path
// is renamed meanwhile.
void narrow(int fd, mode_t allowed, const std::filesystem::path& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) fail("cannot read the mode of", path);
  auto mode = narrowedMode(status, allowed);
  if (mode && ::fchmod(fd, *mode) != 0) fail("cannot make private", path);
}

// Owns a descriptor and closes it on every way out, exceptions included. A negative one is
// accepted, so the result of open() can be wrapped before it is checked.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void createFolder(const std::filesystem::path& folder) {
  // mkdir applies the umask, which can only take bits away from 0700.
  std::vector<std::filesystem::path> missing;
  // Collects missing folders from the innermost outwards: for /a/b/c with just /a present, c and
  // then b. The loop below runs backwards so that parents are made first.
  for (auto at = folder; !at.empty() && !std::filesystem::exists(at); at = at.parent_path()) {
    missing.push_back(at);
    // The root is its own parent, so the walk must end here.
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted because another thread or process may have made the folder since the
    // check.
    if (::mkdir(it->c_str(), kFolderMode) != 0 && errno != EEXIST) fail("cannot create", *it);
  }
  // An existing folder is narrowed too, but parents that already existed keep their modes.
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) fail("cannot open", folder);
  narrow(fd.get(), kFolderMode, folder);
}

void createFile(const std::filesystem::path& file) {
  // Without O_EXCL or O_TRUNC an existing file opens with its contents kept, and narrow() then
  // corrects its mode.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, kFileMode));
  if (fd.get() < 0) fail("cannot create", file);
  narrow(fd.get(), kFileMode, file);
}

namespace {

bool attempt(void (*make)(const std::filesystem::path&), const std::filesystem::path& path, const char* what) noexcept {
  try {
    make(path);
    return true;
  } catch (const std::exception& error) {
    log().error("Couldn't make a private %s: %s", what, error.what());
    return false;
  }
}

}  // namespace

bool tryCreateFolder(const std::filesystem::path& folder) noexcept { return attempt(createFolder, folder, "folder"); }

bool tryCreateFile(const std::filesystem::path& file) noexcept { return attempt(createFile, file, "file"); }

void narrowTree(const std::filesystem::path& folder, std::stop_token stop) noexcept {
  // An entry's mode is read without following links and changed by its
  // path; a folder is narrowed before what is inside it is reached, so no
  // one else can swap an entry below it meanwhile.
  auto narrowEntry = [&](const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      // An entry deleted since it was listed is no error.
      if (errno != ENOENT) log().error("Couldn't read the mode of %s: %s", path.c_str(), std::strerror(errno));
      return false;
    }
    const bool isFolder = S_ISDIR(status.st_mode);
    // Links, sockets and other users' entries keep their modes. The result still tells whether the
    // path is a folder, which the check on the top folder needs.
    if ((!isFolder && !S_ISREG(status.st_mode)) || status.st_uid != ::geteuid()) return isFolder;
    auto mode = narrowedMode(status, isFolder ? kFolderMode : kFileMode);
    if (mode && ::chmod(path.c_str(), *mode) != 0) {
      log().error("Couldn't make %s private: %s", path.c_str(), std::strerror(errno));
    }
    return isFolder;
  };
  // Ends here when the top path is missing, or is a link or a plain file.
  if (!narrowEntry(folder)) return;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
  for (const std::filesystem::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
    // A stop takes effect between entries, and those already narrowed stay so.
    if (stop.stop_requested()) return;
    narrowEntry(walk->path());
  }
  if (error) log().error("Couldn't look through %s: %s", folder.c_str(), error.message().c_str());
}

void narrowFile(const std::filesystem::path& file) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return;
    fail("cannot open", file);
  }
  narrow(fd.get(), kFileMode, file);
}

}  // namespace quillmere::PrivateFiles
