/*
 * Reads a whole settings file into memory with plain system calls and reports how that went as a
 * value. raise turns a failed result into an exception for callers that want one.
 */
#include "agent/AgentFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillmere::agent {

void FileBytes::raise(const std::filesystem::path& file) const {
  throw std::filesystem::filesystem_error("can't read the settings file", file,
                                          std::error_code(error, std::generic_category()));
}

FileBytes readFileBytes(const std::filesystem::path& file) {
  FileBytes result;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.outcome = errno == ENOENT ? FileBytes::Outcome::missing : FileBytes::Outcome::failed;
    result.error = errno;
    return result;
  }
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it gave any bytes; nothing is lost by asking again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A folder usually gets this far, since it can be opened for reading and only the read
      // fails. Bytes already gathered are dropped, so no caller takes half a file for the whole,
      // and errno is saved before close can change it.
      result.outcome = FileBytes::Outcome::failed;
      result.error = errno;
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  result.outcome = FileBytes::Outcome::read;
  return result;
}

}  // namespace quillmere::agent
