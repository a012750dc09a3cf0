#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/ModifiedUTF7.h"
#include "model/FolderRole.h"

namespace quillmere {

// One server folder of an account as the store keeps it. A plain value,
// identified by id; equality over all fields.
struct FolderRecord {
  std::int64_t id = 0;
  std::string accountID;
  // The server path as the server spells it: IMAP modified UTF-7, with the
  // server's hierarchy delimiter.
  std::string path;
  FolderRole role = FolderRole::other;
  // The last UIDVALIDITY stored; 0 while none is known.
  std::int64_t uidValidity = 0;
  // The hierarchy delimiter the server listed the folder with; empty when
  // unknown (a row stored before delimiters were kept, or a server that
  // gave none), and then both "/" and "." separate levels.
  std::string delimiter;

  bool operator==(const FolderRecord&) const = default;

  // path decoded from modified UTF-7, for display.
  std::string displayPath() const;
  // The last non-empty component of displayPath, split at the delimiter
  // (at every "/" and "." when it is unknown); displayPath when there is none.
  std::string name() const;
  // Non-empty components of the raw path, split as for name(), minus one.
  int depth() const;
  // A folder the user made: role other, and not a Gmail system folder or
  // the inbox under another spelling.
  bool isUserFolder() const;

  // IMAP modified UTF-7 (base/ModifiedUTF7.h).
  static std::string encodeModifiedUTF7(std::string_view name) { return quillmere::encodeModifiedUTF7(name); }
  static std::string decodeModifiedUTF7(std::string_view path) { return quillmere::decodeModifiedUTF7(path); }
};

// A folder's stored messages by server copy: how many, and their lowest and
// highest UID (0 when there are none).
struct FolderExtent {
  std::int64_t count = 0;
  std::uint32_t minUID = 0;
  std::uint32_t maxUID = 0;

  bool operator==(const FolderExtent&) const = default;
};

}  // namespace quillmere

template <>
struct std::hash<quillmere::FolderRecord> {
  size_t operator()(const quillmere::FolderRecord& folder) const noexcept {
    size_t seed = std::hash<std::int64_t>()(folder.id);
    auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string>()(folder.accountID));
    mix(std::hash<std::string>()(folder.path));
    mix(std::hash<int>()(static_cast<int>(folder.role)));
    mix(std::hash<std::int64_t>()(folder.uidValidity));
    mix(std::hash<std::string>()(folder.delimiter));
    return seed;
  }
};
