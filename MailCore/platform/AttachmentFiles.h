#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::AttachmentFiles {

// Writing attachments to disk. Their names come from strangers, so every
// file is made under a safe name, new (never through an existing file or
// link), 0600 and never executable. Failures throw
// std::filesystem::filesystem_error. Any thread.

// The name an attachment is written under: "/" becomes "-", NUL and other
// control characters become "_", leading dots and spaces go, "", "." and
// ".." become "attachment", and a name over 255 bytes is cut (at a
// character boundary) before its extension, which stays.
std::string safeName(std::string_view filename);

// The extension of a name: the text after its last "."; empty when there
// is none or the dot starts the name.
std::string_view extension(std::string_view name);

// The `number`th candidate of a name that is taken: "report 3.pdf",
// "README 2"; cut like safeName to stay within 255 bytes.
std::string numberedName(std::string_view name, int number);

// Makes `folder` a private folder: created 0700 when missing (its parent
// must exist); an existing one is accepted only when it is a directory of
// ours, not a symbolic link, with mode 0700 exactly.
void ensurePrivateFolder(const std::filesystem::path& folder);

// The folder of one message's opened attachments: "Quillmere-<rowID>"
// inside the private base `base`, both made or checked by
// ensurePrivateFolder (missing parents of the base are made 0700).
std::filesystem::path messageFolder(const std::filesystem::path& base, std::int64_t messageRowID);

// Writes `bytes` as a new file (O_EXCL, O_NOFOLLOW, 0600); an existing name
// throws with std::errc::file_exists.
void writeNew(const std::filesystem::path& file, std::string_view bytes);

// Writes `bytes` under `name` in `folder`, replacing a file of that name
// (a link there is removed, never followed).
std::filesystem::path writeReplacing(const std::filesystem::path& folder, const std::string& name,
                                     std::string_view bytes);

// Writes `bytes` under the first free name in `folder`: `name`, then
// numberedName(name, 2), 3, ...; returns the file written.
std::filesystem::path writeFree(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);

}  // namespace quillmere::AttachmentFiles
