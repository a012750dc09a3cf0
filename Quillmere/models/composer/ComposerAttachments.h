#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/OutgoingMessage.h"

namespace quillmere::ComposerAttachments {

// The most a draft's attachments may hold together, in bytes.
inline constexpr std::int64_t kLimit = 25'000'000;

// The sum of the attachments' sizes.
std::int64_t totalSize(const std::vector<OutgoingMessage::File>& files);

// "application/pdf" for "report.pdf": the MIME type the file name's
// extension names, "application/octet-stream" when it names none. Main
// thread (Qt's MIME database).
std::string mimeType(const std::string& filename);

// Appends the files at `paths` to `files`, in order, each whole or not at
// all, while the total stays within kLimit. Only regular files are read
// (a FIFO or a device would block, a directory has no bytes), and never
// more than the room left plus one byte: a file over the limit by the size
// the file system gives is refused unread, one that grew since is refused
// once the extra byte arrives. Every refused file sets the error ("<name>
// couldn't be read." or "Attachments are limited to 25 MB in total. <name>
// wasn't added."); the last one is returned, nothing when all were added.
std::optional<std::string> attach(std::vector<OutgoingMessage::File>& files,
                                  const std::vector<std::filesystem::path>& paths);

}  // namespace quillmere::ComposerAttachments
