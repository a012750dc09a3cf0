#include "models/app/Toasts.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "models/base/AppLog.h"
#include "models/base/Assign.h"

namespace quillmere {

Toasts::Toasts(std::shared_ptr<TimerSource> timers, QObject* parent) : QObject(parent), timers_(std::move(timers)) {}

Toasts::~Toasts() = default;

bool Toasts::write(const std::string& failure, const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (const std::exception& error) {
    appLog().error("%s (%s)", failure.c_str(), error.what());
    showFailure(failure);
    return false;
  }
}

void Toasts::showFailure(const std::string& message) { show(message, "exclamationmark.triangle.fill", Tone::danger); }

void Toasts::show(const std::string& message, const std::string& symbol, Tone tone) {
  Toast toast;
  toast.message = message;
  toast.symbol = symbol;
  toast.tone = tone;
  offer(std::move(toast));
}

void Toasts::offer(Toast toast, Action action, double duration) {
  if (isProtected_ && toast_) {
    setDeferred(Deferred{std::move(toast), duration, std::move(action)});
    return;
  }
  present(std::move(toast), /*isProtected=*/false, std::move(action), duration);
}

void Toasts::present(Toast toast, bool isProtected, Action action, double duration) {
  // The old timer goes first, so that it can never dismiss its successor.
  timer_.reset();
  toast.duration = duration;
  action_ = std::move(action);
  setToast(std::move(toast));
  setIsProtected(isProtected);
  auto delay = std::chrono::milliseconds(static_cast<long long>(std::max(duration, 0.0) * 1000));
  timer_ = timers_->start(delay, [this] {
    dismiss();
    showDeferred();
  });
}

void Toasts::dismiss() {
  timer_.reset();
  setToast(std::nullopt);
  action_ = {};
  setIsProtected(false);
}

void Toasts::showDeferred() {
  if (toast_) {
    setDeferred(std::nullopt);
    return;
  }
  if (!deferred_) return;
  Deferred deferred = std::move(*deferred_);
  setDeferred(std::nullopt);
  present(std::move(deferred.toast), /*isProtected=*/false, std::move(deferred.action), deferred.duration);
}

void Toasts::runAction() {
  Action action = std::move(action_);
  dismiss();
  if (action) action();
  showDeferred();
}

bool Toasts::runActionForKey(const QString& text, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (text.compare(QStringLiteral("z"), Qt::CaseInsensitive) != 0) return false;
  if (!toast_ || !toast_->actionTitle) return false;
  runAction();
  return true;
}

void Toasts::setToast(std::optional<Toast> toast) {
  if (assign(toast_, std::move(toast))) Q_EMIT toastChanged();
}

void Toasts::setIsProtected(bool isProtected) {
  if (assign(isProtected_, isProtected)) Q_EMIT toastIsProtectedChanged();
}

void Toasts::setDeferred(std::optional<Deferred> deferred) {
  // Held-back toasts carry actions, which cannot be compared: every
  // assignment but that of none over none notifies.
  if (!deferred && !deferred_) return;
  deferred_ = std::move(deferred);
  Q_EMIT deferredToastChanged();
}

}  // namespace quillmere
