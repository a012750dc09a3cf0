#pragma once

#include <optional>
#include <string>

#include "model/FolderRole.h"
#include "model/ThreadSummary.h"
#include "models/base/SnoozeOption.h"
#include "models/app/ThemePalette.h"

namespace quillmere {

class AppModel;

// What triage's single keys act on: the application model's open
// conversation and operations. The application's is AppModelTriageTarget;
// tests record the calls. Main thread only.
class TriageTarget {
 public:
  virtual ~TriageTarget() = default;

  virtual std::optional<ThreadSummary> openThread() const = 0;
  // Sets the model's isTriaging to false.
  virtual void leaveTriage() = 0;
  virtual void move(const ThreadSummary& thread, FolderRole role, const std::string& message,
                    const std::string& symbol, Tone tone) = 0;
  virtual void snooze(const ThreadSummary& thread, SnoozeOption option) = 0;
  virtual void toggleStar(const ThreadSummary& thread) = 0;
  // A reply to the open conversation; nothing without one.
  virtual void reply(bool all) = 0;
  virtual void moveSelection(int offset) = 0;
  // Takes the toast's action, dismisses the toast, runs the action, then
  // shows a toast that was held back.
  virtual void runToastAction() = 0;
};

class AppModelTriageTarget : public TriageTarget {
 public:
  // The model must outlive the target.
  explicit AppModelTriageTarget(AppModel& model) : model_(model) {}

  std::optional<ThreadSummary> openThread() const override;
  void leaveTriage() override;
  void move(const ThreadSummary& thread, FolderRole role, const std::string& message, const std::string& symbol,
            Tone tone) override;
  void snooze(const ThreadSummary& thread, SnoozeOption option) override;
  void toggleStar(const ThreadSummary& thread) override;
  void reply(bool all) override;
  void moveSelection(int offset) override;
  void runToastAction() override;

 private:
  AppModel& model_;
};

}  // namespace quillmere
