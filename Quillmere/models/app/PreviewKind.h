#pragma once

#include <filesystem>

namespace quillmere {

// What the attachment preview window can show of a file.
enum class PreviewKind { none, image, text };

// A picture Qt can read, text by its type (or by its content when the type
// says nothing), else none. Reads the file; any thread.
PreviewKind previewKind(const std::filesystem::path& file);

}  // namespace quillmere
