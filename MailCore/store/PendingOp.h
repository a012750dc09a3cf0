#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// One queued local change for the engine to push to the server: a new value
// of exactly one flag ("flags"), a move to another folder ("move"), or a
// delete. A plain value; the row's attempt count is not part of it.
struct PendingOp {
  enum class Kind { flags, move, delete_ };

  std::int64_t id = 0;
  std::string accountID;
  Kind kind = Kind::flags;
  std::int64_t messageRowID = 0;
  std::optional<bool> seen;
  std::optional<bool> flagged;
  std::optional<bool> answered;
  std::optional<std::int64_t> targetFolderID;
  // A move an earlier push handed to the server without recording the
  // answer (Store::startMoves); the server may have carried it out.
  bool inFlight = false;
  // The move's target's UIDNEXT recorded just before it was sent; none for
  // a move not yet sent, or one sent by an earlier version.
  std::optional<std::uint32_t> targetUIDNext;
  // A move on its way that the server carried out while its copy in the
  // target is not yet found (Store::awaitMovedCopy).
  bool awaitingCopy = false;

  bool operator==(const PendingOp&) const = default;
};

constexpr std::string_view rawValue(PendingOp::Kind kind) {
  switch (kind) {
    case PendingOp::Kind::flags: return "flags";
    case PendingOp::Kind::move: return "move";
    case PendingOp::Kind::delete_: return "delete";
  }
  return "flags";
}

// Exactly "flags", "move" or "delete"; anything else is absent.
constexpr std::optional<PendingOp::Kind> pendingOpKind(std::string_view raw) {
  if (raw == "flags") return PendingOp::Kind::flags;
  if (raw == "move") return PendingOp::Kind::move;
  if (raw == "delete") return PendingOp::Kind::delete_;
  return std::nullopt;
}

}  // namespace quillmere
