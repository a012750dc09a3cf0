#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace quillmere::AtomicFile {

// Replaces the content of `file` in one step: the bytes go to a temporary
// file in the same folder, which is synced and then renamed over the old
// one, so a crash at any moment leaves either the old file or the new one
// whole, never a mix. A symbolic link is followed to its final target,
// which is replaced while the link stays. The new file gets `mode`, or,
// without one, the permission bits of the file it replaces (0644 less the
// umask for a new file). Throws std::filesystem::filesystem_error; the old
// file is then untouched and the temporary removed. The temporaries of
// earlier writes to `file` that were killed before their rename, untouched
// for a minute, are removed first. Any thread.
//
// `beforeRename` runs between the sync and the rename; tests stop there.
void write(const std::filesystem::path& file, std::string_view bytes,
           std::optional<std::filesystem::perms> mode = std::nullopt,
           const std::function<void()>& beforeRename = {});

// Removes the temporaries of earlier writes to `file` that were killed
// before their rename, by the rule write() follows (this user's plain files,
// held by no writer, untouched for a minute). For a start, which may come
// long before the next write. Failures are ignored. Any thread.
void removeStaleTemporaries(const std::filesystem::path& file) noexcept;

// The path a write to `file` replaces: `file` itself, or the final target
// of a chain of symbolic links (at most 40, as the kernel allows).
std::filesystem::path writeTarget(const std::filesystem::path& file);

}  // namespace quillmere::AtomicFile
