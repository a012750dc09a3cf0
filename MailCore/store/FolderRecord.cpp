/*
 * Derives a folder's name, depth and user-folder test from its stored path on each call. Name and
 * depth share one splitter: name feeds it the decoded path, depth the raw one.
 */
#include "store/FolderRecord.h"

#include <optional>
#include <vector>

#include "base/Unicode.h"

namespace quillmere {
namespace {

// The views point into path, whose buffer must outlive them.
std::vector<std::string_view> components(std::string_view path, std::string_view delimiter) {
  auto separates = [delimiter](char c) {
    return delimiter.empty() ? c == '/' || c == '.' : delimiter.find(c) != std::string_view::npos;
  };
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The end counts as a separator, closing the last part; testing it first keeps path[i] in
    // range.
    if (i == path.size() || separates(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string FolderRecord::displayPath() const { return decodeModifiedUTF7(path); }

std::string FolderRecord::name() const {
  std::string display = displayPath();
  auto parts = components(display, delimiter);
  return parts.empty() ? display : std::string(parts.back());
}

int FolderRecord::depth() const {
  auto parts = components(path, delimiter);
  return parts.empty() ? 0 : static_cast<int>(parts.size()) - 1;
}

bool FolderRecord::isUserFolder() const {
  if (role != FolderRole::other) return false;
  std::string lower = Unicode::lowercased(path);
  // Only the whole path counts as the inbox, so "INBOX.Receipts" stays a user folder.
  return !startsWith(lower, "[gmail]") && !startsWith(lower, "[google mail]") && lower != "inbox";
}

}  // namespace quillmere
