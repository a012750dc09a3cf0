#pragma once

#include <optional>
#include <string>

#include <QVariantMap>

#include "model/UUID.h"
#include "models/app/ThemePalette.h"

namespace quillmere {

// One short message at the bottom of the main window, with at most one
// action. Two toasts are equal when all six fields are; the id is new for
// every toast, so two toasts with the same text stay distinct.
struct Toast {
  static constexpr double kDefaultDuration = 6;  // seconds

  UUID id = UUID::random();
  std::string message;
  std::string symbol;  // the symbol's name, mapped to an icon by the views
  Tone tone = Tone::neutral;
  std::optional<std::string> actionTitle;  // "Undo" for undoable actions
  double duration = kDefaultDuration;      // seconds on screen

  bool operator==(const Toast&) const = default;

  // The form the toast view reads: id (text), message, symbol, tone (its
  // number), actionTitle ("" without an action) and duration.
  QVariantMap toVariant() const;
};

}  // namespace quillmere
