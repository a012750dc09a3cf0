#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/RawValue.h"

namespace quillmere {

// The role of a server folder. Stored and written to JSON as its raw value.
enum class FolderRole { inbox, sent, drafts, archive, trash, junk, other };

inline constexpr std::array<FolderRole, 7> kAllFolderRoles = {
    FolderRole::inbox, FolderRole::sent, FolderRole::drafts, FolderRole::archive,
    FolderRole::trash, FolderRole::junk, FolderRole::other};

template <>
struct EnumCases<FolderRole> {
  static constexpr auto all = kAllFolderRoles;
};

constexpr std::string_view rawValue(FolderRole role) {
  switch (role) {
    case FolderRole::inbox: return "inbox";
    case FolderRole::sent: return "sent";
    case FolderRole::drafts: return "drafts";
    case FolderRole::archive: return "archive";
    case FolderRole::trash: return "trash";
    case FolderRole::junk: return "junk";
    case FolderRole::other: return "other";
  }
  return "other";
}

// Exactly the seven raw values, case-sensitive; anything else is absent.
constexpr std::optional<FolderRole> folderRole(std::string_view raw) {
  for (auto role : kAllFolderRoles) {
    if (rawValue(role) == raw) return role;
  }
  return std::nullopt;
}

}  // namespace quillmere
