#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail("can't create a temporary file", folder, errno);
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
