#pragma once

#include <string>

namespace quillmere {

// An account's connection state as the mail engine reports it: idle, syncing,
// offline (the last attempt failed) or authFailed (the account cannot sign
// in); the last two carry a sentence for the user. It has no JSON form.
class SyncStatus {
 public:
  enum class Kind { idle, syncing, offline, authFailed };

  static SyncStatus idle() { return SyncStatus(Kind::idle, {}); }
  static SyncStatus syncing() { return SyncStatus(Kind::syncing, {}); }
  static SyncStatus offline(std::string message) { return SyncStatus(Kind::offline, std::move(message)); }
  static SyncStatus authFailed(std::string message) { return SyncStatus(Kind::authFailed, std::move(message)); }

  SyncStatus() = default;  // idle

  Kind kind() const { return kind_; }
  // The sentence of offline and authFailed; empty for the others.
  const std::string& message() const { return message_; }

  // Same case and, for offline and authFailed, the same sentence.
  bool operator==(const SyncStatus&) const = default;

 private:
  SyncStatus(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_ = Kind::idle;
  std::string message_;
};

}  // namespace quillmere
