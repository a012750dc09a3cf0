#pragma once

#include <optional>
#include <string>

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

  static StatusLine make(bool isDemo, const MailEngine::StatusMap& statuses);
  // The sentence of an offline or authFailed status of the account.
  static std::optional<std::string> problem(const MailEngine::StatusMap& statuses, const std::string& accountID);

  bool operator==(const StatusLine&) const = default;
  // text, tone (its number) and isBusy.
  QVariantMap toVariant() const;
};

}  // namespace quillmere
