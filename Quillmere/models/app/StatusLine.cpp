/*
 * Boils the accounts' statuses down to one text with a tone and a busy flag, and looks up the
 * message of a single troubled account. Both functions only read the map they are handed;
 * toVariant repacks the result for Qt.
 */
#include "models/app/StatusLine.h"

#include <algorithm>

namespace quillmere {

StatusLine StatusLine::make(bool isDemo, const MailEngine::StatusMap& statuses, const std::vector<std::string>& running) {
  auto any = [&](SyncStatus::Kind kind) {
    return std::any_of(statuses.begin(), statuses.end(), [&](const auto& entry) { return entry.second.kind() == kind; });
  };
  auto unreported = std::any_of(running.begin(), running.end(), [&](const auto& id) { return !statuses.count(id); });
  // The first match wins, so the order of these lines is the ranking: with one account offline and
  // another in authFailed, the text is "An account needs attention". With no statuses and nothing
  // running it falls through to "Up to date".
  if (isDemo) return {"Sample mail", Tone::warning, false};
  if (any(SyncStatus::Kind::authFailed)) return {"An account needs attention", Tone::danger, false};
  if (any(SyncStatus::Kind::offline)) return {"Offline · changes will sync", Tone::warning, false};
  if (any(SyncStatus::Kind::syncing) || unreported) return {"Syncing", Tone::accent, true};
  return {"Up to date", Tone::success, false};
}

std::optional<std::string> StatusLine::problem(const MailEngine::StatusMap& statuses, const std::string& accountID) {
  auto found = statuses.find(accountID);
  if (found == statuses.end()) return std::nullopt;
  auto kind = found->second.kind();
  if (kind != SyncStatus::Kind::offline && kind != SyncStatus::Kind::authFailed) return std::nullopt;
  return found->second.message();
}

QVariantMap StatusLine::toVariant() const {
  return {
      {QStringLiteral("text"), QString::fromStdString(text)},
      {QStringLiteral("tone"), static_cast<int>(tone)},
      {QStringLiteral("isBusy"), isBusy},
  };
}

}  // namespace quillmere
