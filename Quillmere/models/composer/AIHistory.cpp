/*
 * Keeps a linear undo list: whatever is recorded goes right after the cursor, drops the versions
 * beyond it and becomes the current one.
 */
#include "models/composer/AIHistory.h"

namespace quillmere {

void AIHistory::checkpoint(const QString& body) {
  if (entries_.empty()) {
    entries_ = {body};
    cursor_ = 0;
  } else if (entries_[cursor_] != body) {
    replaceAfterCursor(body);
  }
}

void AIHistory::complete(const QString& body) { replaceAfterCursor(body); }

void AIHistory::keep(const QString& body) {
  if (!entries_.empty() && entries_.back() == body) return;
  replaceAfterCursor(body);
}

std::optional<QString> AIHistory::step(int delta) {
  const int index = cursor_ + delta;
  if (index < 0 || index >= count()) return std::nullopt;
  cursor_ = index;
  return entries_[index];
}

void AIHistory::replaceAfterCursor(const QString& body) {
  // With entries A, B, C and the cursor at 1, recording X gives A, B, X and cursor 2. An empty
  // list is not resized, since that would put a blank version before the first.
  if (!entries_.empty()) entries_.resize(cursor_ + 1);
  entries_.push_back(body);
  cursor_ = count() - 1;
}

}  // namespace quillmere
