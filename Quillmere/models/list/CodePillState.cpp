#include "models/list/CodePillState.h"

#include "models/list/ThreadRowTexts.h"

namespace quillmere {

CodePillState::CodePillState(std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

void CodePillState::setCode(const QString& code) {
  if (code == code_) return;
  code_ = code;
  // A pill reused for another code starts afresh.
  resets_.clear();
  setCopied(false);
  Q_EMIT codeChanged();
  Q_EMIT textsChanged();
}

QString CodePillState::help() const { return QString::fromStdString(ThreadRowTexts::codeHelp(copied_)); }

QString CodePillState::accessibleLabel() const {
  return QString::fromStdString(ThreadRowTexts::codeAccessibleLabel(code_.toStdString(), copied_));
}

void CodePillState::press() {
  setCopied(true);
  // Handles of resets that already ran are dropped with the pill; the pill
  // is short-lived, so they are not pruned one by one.
  resets_.push_back(timers_->start(std::chrono::milliseconds(kResetMilliseconds), [this] { setCopied(false); }));
}

void CodePillState::setCopied(bool copied) {
  if (copied == copied_) return;
  copied_ = copied;
  Q_EMIT copiedChanged();
  Q_EMIT textsChanged();
}

}  // namespace quillmere
