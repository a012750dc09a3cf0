#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QVariantMap>

#include "engine/MailEngine.h"
#include "models/app/ThemePalette.h"

namespace quillmere {

// What the status line under the sidebar shows: the most pressing of demo
// mode, an account that cannot sign in, one that is offline, a sync under
// way, or "Up to date".
struct StatusLine {
  std::string text;
  Tone tone = Tone::success;
  bool isBusy = false;

  // `running` are the accounts the engine runs: one that has reported no
  // status yet (its keyring read or first connection is still under way)
  // counts as syncing, so the line never says "Up to date" before every
  // account has said so.
  static StatusLine make(bool isDemo, const MailEngine::StatusMap& statuses,
                         const std::vector<std::string>& running = {});
  // The sentence of an offline or authFailed status of the account.
  static std::optional<std::string> problem(const MailEngine::StatusMap& statuses, const std::string& accountID);

  bool operator==(const StatusLine&) const = default;
  // text, tone (its number) and isBusy.
  QVariantMap toVariant() const;
};

}  // namespace quillmere
