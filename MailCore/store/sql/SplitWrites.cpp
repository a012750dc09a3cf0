#include "store/sql/SplitWrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace quillmere::sql {
namespace {

constexpr int kMostBytesInOneWrite = 64 * 1024;

// SQLite's own file system, to which every call is passed on. Set once,
// before the wrapper is registered.
sqlite3_vfs* ownFileSystem = nullptr;
sqlite3_vfs splitFileSystem;

// A journal or temporary file: the wrapper first, SQLite's own file
// right behind it in the same block.
struct SplitFile {
  sqlite3_file base;
  sqlite3_file* inner;
};

sqlite3_file* innerOf(sqlite3_file* file) { return reinterpret_cast<SplitFile*>(file)->inner; }

int splitWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* inner = innerOf(file);
  const auto* bytes = static_cast<const char*>(data);
  while (amount > 0) {
    int part = std::min(amount, kMostBytesInOneWrite);
    if (int code = inner->pMethods->xWrite(inner, bytes, part, offset); code != SQLITE_OK) return code;
    bytes += part;
    offset += part;
    amount -= part;
  }
  return SQLITE_OK;
}

int splitFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages) {
  sqlite3_file* inner = innerOf(file);
  if (inner->pMethods->iVersion < 3 || !inner->pMethods->xFetch) {
    *pages = nullptr;
    return SQLITE_OK;
  }
  return inner->pMethods->xFetch(inner, offset, amount, pages);
}

int splitUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pages) {
  sqlite3_file* inner = innerOf(file);
  if (inner->pMethods->iVersion < 3 || !inner->pMethods->xUnfetch) return SQLITE_OK;
  return inner->pMethods->xUnfetch(inner, offset, pages);
}

// Everything but writes and memory maps goes to SQLite's own file as it is.
template <auto member, typename... Args>
int passOn(sqlite3_file* file, Args... args) {
  sqlite3_file* inner = innerOf(file);
  return (inner->pMethods->*member)(inner, args...);
}

const sqlite3_io_methods splitMethods = {
    3,
    [](sqlite3_file* file) { return passOn<&sqlite3_io_methods::xClose>(file); },
    [](sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
      return passOn<&sqlite3_io_methods::xRead>(file, data, amount, offset);
    },
    splitWrite,
    [](sqlite3_file* file, sqlite3_int64 size) { return passOn<&sqlite3_io_methods::xTruncate>(file, size); },
    [](sqlite3_file* file, int flags) { return passOn<&sqlite3_io_methods::xSync>(file, flags); },
    [](sqlite3_file* file, sqlite3_int64* size) { return passOn<&sqlite3_io_methods::xFileSize>(file, size); },
    [](sqlite3_file* file, int level) { return passOn<&sqlite3_io_methods::xLock>(file, level); },
    [](sqlite3_file* file, int level) { return passOn<&sqlite3_io_methods::xUnlock>(file, level); },
    [](sqlite3_file* file, int* reserved) { return passOn<&sqlite3_io_methods::xCheckReservedLock>(file, reserved); },
    [](sqlite3_file* file, int op, void* arg) { return passOn<&sqlite3_io_methods::xFileControl>(file, op, arg); },
    [](sqlite3_file* file) { return passOn<&sqlite3_io_methods::xSectorSize>(file); },
    [](sqlite3_file* file) { return passOn<&sqlite3_io_methods::xDeviceCharacteristics>(file); },
    // Journals and temporary files share no memory with other connections.
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    splitFetch,
    splitUnfetch,
};

int splitOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  // Database files and their write-ahead logs write a page at a time; they
  // are SQLite's own files, opened where SQLite asked.
  if (!(flags & (SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TEMP_JOURNAL))) {
    return ownFileSystem->xOpen(ownFileSystem, name, file, flags, outFlags);
  }
  auto* split = reinterpret_cast<SplitFile*>(file);
  split->inner = reinterpret_cast<sqlite3_file*>(split + 1);
  split->base.pMethods = nullptr;
  int code = ownFileSystem->xOpen(ownFileSystem, name, split->inner, flags, outFlags);
  // SQLite closes a file whose methods are set even when the open failed.
  if (split->inner->pMethods) split->base.pMethods = &splitMethods;
  return code;
}

}  // namespace

void installSplitWrites() {
  static std::once_flag once;
  std::call_once(once, [] {
    ownFileSystem = sqlite3_vfs_find(nullptr);
    if (!ownFileSystem) return;
    splitFileSystem = *ownFileSystem;
    splitFileSystem.zName = "quillmere-split-writes";
    splitFileSystem.szOsFile = static_cast<int>(sizeof(SplitFile)) + ownFileSystem->szOsFile;
    splitFileSystem.xOpen = splitOpen;
    splitFileSystem.pNext = nullptr;
    sqlite3_vfs_register(&splitFileSystem, 1);
  });
}

}  // namespace quillmere::sql
