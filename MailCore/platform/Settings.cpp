#include "platform/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/SettingsWriter.h"

namespace quillmere {
namespace {

std::mutex& processWriteLock() {
  static std::mutex lock;
  return lock;
}

// An advisory lock on a file beside the settings, held by one writer at a
// time across processes.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

struct FileContents {
  bool exists = false;
  bool malformed = false;
  nlohmann::json object = nlohmann::json::object();
};

// Read with the system's calls rather than a stream: the first stream of a
// process sets up the C++ library's locales (some thirty facets), which
// the agent server, reading this file and no other, would pay at every start.
FileContents readFile(const std::filesystem::path& file) {
  FileContents contents;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return contents;
  contents.exists = true;
  std::string text;
  char chunk[8192];
  for (;;) {
    ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // a read error leaves what came before, as a stream's did
    text.append(chunk, static_cast<size_t>(count));
  }
  ::close(fd);
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    contents.object = std::move(parsed);
  } else {
    contents.malformed = true;
  }
  return contents;
}

// Replaces the file with the object that `change` makes of its contents,
// holding the writers' locks.
void replace(const std::filesystem::path& file, const std::function<void(nlohmann::json& object)>& change) {
  std::lock_guard processLock(processWriteLock());
  PrivateFiles::createFolder(file.parent_path());
  auto lockPath = file;
  lockPath += ".lock";
  FileLock fileLock(lockPath);

  auto contents = readFile(file);
  if (contents.malformed) {
    auto aside = file;
    aside += ".malformed";
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
  }
  change(contents.object);
  AtomicFile::write(file, contents.object.dump(2) + "\n", std::filesystem::perms(0600));
}

void assignKey(nlohmann::json& object, const std::string& key, nlohmann::json value) {
  if (value.is_null()) {
    object.erase(key);
  } else {
    object[key] = std::move(value);
  }
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {}

Settings Settings::standard() { return Settings(Paths::settingsFile()); }

nlohmann::json Settings::all() const {
  // What is pending is taken before the file is read: a write landing in
  // between is then in the file or still in hand, never in neither.
  SettingsWriter* writer = SettingsWriter::sharedIfMade();
  const nlohmann::json pending = writer ? writer->pending(file_) : nlohmann::json::object();
  nlohmann::json object = readFile(file_).object;
  for (const auto& [key, value] : pending.items()) assignKey(object, key, value);
  return object;
}

nlohmann::json Settings::value(std::string_view key) const {
  auto object = all();
  auto found = object.find(std::string(key));
  return found == object.end() ? nlohmann::json() : *found;
}

std::optional<bool> Settings::boolean(std::string_view key) const {
  auto v = value(key);
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

std::optional<double> Settings::number(std::string_view key) const {
  auto v = value(key);
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

std::optional<std::string> Settings::string(std::string_view key) const {
  auto v = value(key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

std::optional<std::vector<std::string>> Settings::stringList(std::string_view key) const {
  auto v = value(key);
  if (!v.is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& item : v) {
    if (!item.is_string()) return std::nullopt;
    list.push_back(item.get<std::string>());
  }
  return list;
}

void Settings::set(std::string_view key, nlohmann::json value) {
  update(key, [&](const nlohmann::json&) { return value; });
}

void Settings::update(std::string_view key, const std::function<nlohmann::json(nlohmann::json)>& change) {
  // Values handed to the writer earlier go first, so an older one never
  // lands over this one.
  if (SettingsWriter* writer = SettingsWriter::sharedIfMade()) writer->flush(file_);
  replace(file_, [&](nlohmann::json& object) {
    const std::string name(key);
    assignKey(object, name, change(object.contains(name) ? object[name] : nlohmann::json()));
  });
}

void writeSettingsChanges(const std::filesystem::path& file, const nlohmann::json& changes) {
  replace(file, [&](nlohmann::json& object) {
    for (const auto& [key, value] : changes.items()) assignKey(object, key, value);
  });
}

}  // namespace quillmere
