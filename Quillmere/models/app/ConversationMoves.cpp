/*
 * Turns the store's per-group results into one Outcome, at most one nudge and at most one toast.
 * The moved rows that run collects serve twice: the caller gets them back, and the toast's Undo
 * carries its own copy into undo later.
 */
#include "models/app/ConversationMoves.h"

#include <QPointer>

#include "models/app/Toasts.h"
#include "models/base/AppLog.h"

namespace quillmere {

ConversationMoves::ConversationMoves(ModelContext context, Toasts& toasts, QObject* parent)
    : QObject(parent), context_(std::move(context)), toasts_(toasts) {}

ConversationMoves::Outcome ConversationMoves::run(Request request) {
  Outcome outcome;
  const auto results = context_.store()->moveGroups(request.groups, request.to);
  for (size_t i = 0; i < results.size(); ++i) {
    // Results pair with the request's groups by position. A failure, then an empty move, then
    // three moved rows give failed {0}, moved 1 and a record of three rows.
    const auto& result = results[i];
    if (result.failure) {
      appLog().error("%s (%s)", request.failure.c_str(), result.failure->c_str());
      outcome.failed.push_back(i);
      continue;
    }
    if (result.moved.empty()) continue;
    ++outcome.moved;
    outcome.record.insert(outcome.record.end(), result.moved.begin(), result.moved.end());
  }
  if (!outcome.record.empty()) context_.nudge(request.account);

  std::optional<Toast> toast;
  // One failed group is enough to drop the success toast, even if others moved.
  if (!outcome.failed.empty()) {
    toast = Toast{};
    toast->message = request.failure;
    toast->symbol = "exclamationmark.triangle.fill";
    toast->tone = Tone::danger;
  } else if (!outcome.record.empty() && request.success) {
    toast = request.success(outcome);
  }
  if (!toast) return outcome;
  if (outcome.record.empty()) {
    toasts_.offer(std::move(*toast));
    return outcome;
  }
  toast->actionTitle = "Undo";
  // The toast can be pressed after this object is gone; the QPointer is then null and the Undo
  // does nothing.
  QPointer<ConversationMoves> self(this);
  toasts_.offer(std::move(*toast), [self, record = outcome.record, account = request.account,
                                    afterUndo = std::move(request.afterUndo)] {
    if (!self) return;
    self->undo(record, account);
    if (afterUndo) afterUndo();
  });
  return outcome;
}

void ConversationMoves::undo(const UndoRecord& record, const std::optional<std::string>& account) {
  context_.store()->moveBack(record);  // failing rows are skipped, as the Undo of a move promises
  context_.nudge(account);
}

}  // namespace quillmere
