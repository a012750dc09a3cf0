#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Account.h"
#include "model/Date.h"
#include "model/FolderRole.h"
#include "model/ThreadSummary.h"
#include "models/app/Mailbox.h"
#include "models/base/SnoozeOption.h"
#include "models/app/ThemePalette.h"
#include "store/FolderRecord.h"
#include "store/FollowUp.h"
#include "text/Calendar.h"

namespace quillmere {

class AppModel;

// What the palette's list is built from: a copy of the application model's
// state taken at one moment, with the clock and calendar of the search
// entry. Its calendar's locale is the user's locale for matching titles.
struct PaletteState {
  std::optional<ThreadSummary> openThread;
  std::vector<FolderRecord> userFolders;
  std::vector<Account> accounts;
  std::optional<std::string> accountFilter;
  bool unreadOnly = false;
  bool isTriaging = false;
  std::set<std::string> pinnedIDs;
  std::vector<FollowUp> followUps;
  Date now;
  Calendar calendar = Calendar::current();

  static PaletteState of(const AppModel& model);
};

// What the palette's commands act on: the application model's operations
// and flags. The application's is AppModelPaletteTarget; tests record the
// calls. Main thread only.
class PaletteTarget {
 public:
  virtual ~PaletteTarget() = default;

  // Sets the model's isPaletteOpen to false.
  virtual void closePalette() = 0;
  virtual void newMessage() = 0;
  virtual void reply(bool all) = 0;
  virtual void forward() = 0;
  virtual void move(const ThreadSummary& thread, FolderRole role, const std::string& message,
                    const std::string& symbol, Tone tone) = 0;
  virtual void toggleStar(const ThreadSummary& thread) = 0;
  virtual void toggleRead(const ThreadSummary& thread) = 0;
  virtual void snooze(const ThreadSummary& thread, SnoozeOption option) = 0;
  virtual void setSearchText(const std::string& text) = 0;
  virtual void setFolder(const std::optional<FolderRecord>& folder) = 0;
  virtual void setMailbox(Mailbox mailbox) = 0;
  virtual void showFolder(const FolderRecord& folder) = 0;
  virtual void markAllRead() = 0;
  virtual void setAccountFilter(const std::optional<std::string>& accountID) = 0;
  virtual bool unreadOnly() const = 0;
  virtual void setUnreadOnly(bool on) = 0;
  // Every account's session, with a full sync; nothing without an engine.
  virtual void checkForNewMail() = 0;
  virtual void startAddingAccount() = 0;
  virtual void openSettings() = 0;
  virtual void setShowsAssistant(bool shows) = 0;
  virtual bool isTriaging() const = 0;
  virtual void setIsTriaging(bool triaging) = 0;
  virtual void startTriage() = 0;
  virtual void toggleDarkMode() = 0;
  virtual void togglePin(const ThreadSummary& thread) = 0;
  // Returns at once; the outcome arrives later as a toast.
  virtual void addToReminders(const ThreadSummary& thread) = 0;
  virtual void setFollowUp(const ThreadSummary& thread, FollowUpOption option) = 0;
};

// The palette's commands on the application model. `openSettings` is the
// shell's way to the settings window. The model must outlive it.
class AppModelPaletteTarget : public PaletteTarget {
 public:
  AppModelPaletteTarget(AppModel& model, std::function<void()> openSettings)
      : model_(model), openSettings_(std::move(openSettings)) {}

  void closePalette() override;
  void newMessage() override;
  void reply(bool all) override;
  void forward() override;
  void move(const ThreadSummary& thread, FolderRole role, const std::string& message, const std::string& symbol,
            Tone tone) override;
  void toggleStar(const ThreadSummary& thread) override;
  void toggleRead(const ThreadSummary& thread) override;
  void snooze(const ThreadSummary& thread, SnoozeOption option) override;
  void setSearchText(const std::string& text) override;
  void setFolder(const std::optional<FolderRecord>& folder) override;
  void setMailbox(Mailbox mailbox) override;
  void showFolder(const FolderRecord& folder) override;
  void markAllRead() override;
  void setAccountFilter(const std::optional<std::string>& accountID) override;
  bool unreadOnly() const override;
  void setUnreadOnly(bool on) override;
  void checkForNewMail() override;
  void startAddingAccount() override;
  void openSettings() override;
  void setShowsAssistant(bool shows) override;
  bool isTriaging() const override;
  void setIsTriaging(bool triaging) override;
  void startTriage() override;
  void toggleDarkMode() override;
  void togglePin(const ThreadSummary& thread) override;
  void addToReminders(const ThreadSummary& thread) override;
  void setFollowUp(const ThreadSummary& thread, FollowUpOption option) override;

 private:
  AppModel& model_;
  std::function<void()> openSettings_;
};

}  // namespace quillmere
