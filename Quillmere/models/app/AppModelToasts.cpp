// Toasts and Undo: one toast on screen with its action and timer, a
// protected toast that ordinary ones wait behind in a single held-back
// slot, and the undo records of list actions.
#include <QPointer>

#include "models/app/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/Assign.h"
#include "store/Store.h"

namespace quillmere {

bool AppModel::write(const std::string& failure, const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (const std::exception& error) {
    appLog().error("%s (%s)", failure.c_str(), error.what());
    showFailure(failure);
    return false;
  }
}

void AppModel::showFailure(const std::string& message) {
  showToast(message, "exclamationmark.triangle.fill", Tone::danger);
}

void AppModel::showToast(const std::string& message, const std::string& symbol, Tone tone) {
  Toast toast;
  toast.message = message;
  toast.symbol = symbol;
  toast.tone = tone;
  offerToast(std::move(toast));
}

void AppModel::offerToast(Toast toast, ToastAction action, double duration) {
  if (toastIsProtected_ && toast_) {
    setDeferredToast(DeferredToast{std::move(toast), duration, std::move(action)});
    return;
  }
  presentToast(std::move(toast), /*isProtected=*/false, std::move(action), duration);
}

void AppModel::presentToast(Toast toast, bool isProtected, ToastAction action, double duration) {
  // The old timer goes first, so that it can never dismiss its successor.
  toastTask_.reset();
  toast.duration = duration;
  toastAction_ = std::move(action);
  setToast(std::move(toast));
  setToastIsProtected(isProtected);
  auto delay = std::chrono::milliseconds(static_cast<long long>(std::max(duration, 0.0) * 1000));
  toastTask_ = timers_->start(delay, [this] {
    dismissToast();
    showDeferredToast();
  });
}

void AppModel::dismissToast() {
  toastTask_.reset();
  setToast(std::nullopt);
  toastAction_ = {};
  setToastIsProtected(false);
}

void AppModel::showDeferredToast() {
  if (toast_) {
    setDeferredToast(std::nullopt);
    return;
  }
  if (!deferredToast_) return;
  DeferredToast deferred = std::move(*deferredToast_);
  setDeferredToast(std::nullopt);
  presentToast(std::move(deferred.toast), /*isProtected=*/false, std::move(deferred.action), deferred.duration);
}

void AppModel::runToastAction() {
  ToastAction action = std::move(toastAction_);
  dismissToast();
  if (action) action();
  showDeferredToast();
}

void AppModel::completeAction(UndoRecord undo, const std::string& message, const std::string& symbol) {
  setSelectedIDs({});
  if (undo.empty()) return;
  if (engine_) engine_->nudge(std::nullopt, false);
  Toast toast;
  toast.message = message;
  toast.symbol = symbol;
  toast.tone = Tone::accent;
  toast.actionTitle = "Undo";
  QPointer<AppModel> self(this);
  offerToast(std::move(toast), [self, undo = std::move(undo)] {
    if (self) self->undoMoves(undo);
  });
}

void AppModel::undoMoves(const UndoRecord& record, const std::optional<std::string>& account) {
  store_->moveBack(record);  // failing rows are skipped; the user is not told
  if (engine_) engine_->nudge(account, false);
}

void AppModel::setToast(std::optional<Toast> toast) {
  if (assign(toast_, std::move(toast))) Q_EMIT toastChanged();
}

void AppModel::setToastIsProtected(bool isProtected) {
  if (assign(toastIsProtected_, isProtected)) Q_EMIT toastIsProtectedChanged();
}

void AppModel::setDeferredToast(std::optional<DeferredToast> deferred) {
  // Held-back toasts carry actions, which cannot be compared: every
  // assignment but that of none over none notifies.
  if (!deferred && !deferredToast_) return;
  deferredToast_ = std::move(deferred);
  Q_EMIT deferredToastChanged();
}

}  // namespace quillmere
