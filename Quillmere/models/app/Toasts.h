#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "models/base/TimerSource.h"
#include "models/app/Toast.h"

namespace quillmere {

// The toast on screen with its action and timer, and one toast held back
// behind a protected one (the send toast, whose Undo must not be pushed
// away). Main thread only; the timers run on the injected TimerSource and
// end with this object.
class Toasts : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<void()>;
  // A toast held back behind a protected one, with its duration and action.
  struct Deferred {
    Toast toast;
    double duration = Toast::kDefaultDuration;
    Action action;
  };

  explicit Toasts(std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
  ~Toasts() override;

  const std::optional<Toast>& toast() const { return toast_; }
  bool isProtected() const { return isProtected_; }
  bool hasAction() const { return static_cast<bool>(action_); }
  const std::optional<Deferred>& deferred() const { return deferred_; }

  // A plain toast: no action, 6 seconds, through offer.
  void show(const std::string& message, const std::string& symbol, Tone tone);
  // The toast of a command whose write failed: no action.
  void showFailure(const std::string& message);
  // Runs a store write the user asked for. When it throws, the failure is
  // logged with its reason and `failure` (a sentence for the user) shows as
  // the failure toast; returns whether the write went through. Every write
  // of the models goes through here, so none fails silently.
  bool write(const std::string& failure, const std::function<void()>& change);
  // Shows the toast unprotected, or holds it back while a protected toast
  // is on screen (a newer held-back toast replaces an older one).
  void offer(Toast toast, Action action = {}, double duration = Toast::kDefaultDuration);
  // Shows the toast at once, replacing whatever is on screen; its timer
  // dismisses it after `duration` seconds and then shows a held-back toast.
  void present(Toast toast, bool isProtected, Action action = {}, double duration = Toast::kDefaultDuration);
  void dismiss();
  // Shows the held-back toast when nothing is on screen, else drops it.
  void showDeferred();
  // The toast button, "Undo Last Action" and the undo keys: takes the
  // action, dismisses the toast, runs the action, shows a held-back toast.
  void runAction();
  // The key the toast's button shows, "z" (Shift and Caps Lock allowed; not
  // with Ctrl, Alt or Meta), wherever the keyboard is: runs the action as
  // the button does while the toast on screen has a button. True when it
  // ran (the key is then used up); false leaves the key to others.
  bool runActionForKey(const QString& text, Qt::KeyboardModifiers modifiers);

 Q_SIGNALS:
  void toastChanged();
  void toastIsProtectedChanged();
  void deferredToastChanged();

 private:
  void setToast(std::optional<Toast> toast);
  void setIsProtected(bool isProtected);
  void setDeferred(std::optional<Deferred> deferred);

  std::shared_ptr<TimerSource> timers_;
  std::optional<Toast> toast_;
  Action action_;
  bool isProtected_ = false;
  std::unique_ptr<TimerSource::Handle> timer_;
  std::optional<Deferred> deferred_;
};

}  // namespace quillmere
