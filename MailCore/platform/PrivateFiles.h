#pragma once

#include <filesystem>
#include <stop_token>

namespace quillmere::PrivateFiles {

// Mail and settings are the user's alone: the folders that hold them are
// 0700 and the files 0600, whatever the umask. Existing ones made under a
// looser umask are narrowed when they are next opened: permission bits are
// only ever taken away, never added. Any thread.

// Creates `folder` and any missing parents as 0700 (the XDG rule for the
// base folders too), or narrows an existing `folder` to at most 0700. A
// shared folder with the sticky bit (such as /tmp) is left as it is. Throws
// std::filesystem::filesystem_error when a folder cannot be made or narrowed.
void createFolder(const std::filesystem::path& folder);

// Creates `file` empty as 0600 when missing, or narrows it to at most 0600.
// Throws std::filesystem::filesystem_error on failure.
void createFile(const std::filesystem::path& file);

// Narrows `file` to at most 0600 when it exists; a missing file is no
// error. Throws std::filesystem::filesystem_error when an existing file
// cannot be narrowed.
void narrowFile(const std::filesystem::path& file);

// Narrows `folder` and everything below it that this user owns, as a
// profile made by an earlier build or under a looser umask may hold:
// folders to at most 0700, files to at most 0600. Symbolic links are
// neither followed nor changed, nor anything but folders and regular files.
// A missing `folder` is no error; other failures are logged and the walk goes
// on. Stops early when `stop` is asked.
void narrowTree(const std::filesystem::path& folder, std::stop_token stop = {}) noexcept;

// createFolder and createFile for callers that carry on without the folder
// or file (a cache, a watched folder): a failure is logged and gives false.
bool tryCreateFolder(const std::filesystem::path& folder) noexcept;
bool tryCreateFile(const std::filesystem::path& file) noexcept;

}  // namespace quillmere::PrivateFiles
