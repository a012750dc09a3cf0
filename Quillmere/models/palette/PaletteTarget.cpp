/*
 * Sits between the command palette and the application model, in two directions. For reading, the
 * model's state is copied into a plain value from which the palette's list is built. For acting,
 * each command is handed straight on to the model, so no rule about mail or settings is decided
 * here. Two commands do more than pass a call on, because the sync engine and the callback that
 * opens the settings window may both be absent.
 */
#include "models/palette/PaletteTarget.h"

#include "models/app/AppModel.h"

namespace quillmere {

// Gathers the fields through the model's getters in one go. The result holds values, so a later
// change in the model doesn't show in it; a fresh list needs a fresh call.
PaletteState PaletteState::of(const AppModel& model) {
  PaletteState state;
  state.openThread = model.openThread();
  state.userFolders = model.userFolders();
  state.accounts = model.accounts();
  state.accountFilter = model.accountFilter();
  state.unreadOnly = model.unreadOnly();
  state.isTriaging = model.isTriaging();
  state.pinnedIDs = model.pinnedIDs();
  state.followUps = model.followUps();
  // Time and calendar come from the model as well, replacing the member's default of
  // Calendar::current(), so that everything in one snapshot is judged by the same clock.
  state.now = model.now();
  state.calendar = model.calendar();
  return state;
}

void AppModelPaletteTarget::closePalette() { model_.setIsPaletteOpen(false); }
void AppModelPaletteTarget::newMessage() { model_.newMessage(); }
void AppModelPaletteTarget::reply(bool all) { model_.reply(all); }
void AppModelPaletteTarget::forward() { model_.forward(); }

void AppModelPaletteTarget::move(const ThreadSummary& thread, FolderRole role, const std::string& message,
                                 const std::string& symbol, Tone tone) {
  model_.move(thread, role, message, symbol, tone);
}

void AppModelPaletteTarget::toggleStar(const ThreadSummary& thread) { model_.toggleStar(thread); }
void AppModelPaletteTarget::toggleRead(const ThreadSummary& thread) { model_.toggleRead(thread); }
void AppModelPaletteTarget::snooze(const ThreadSummary& thread, SnoozeOption option) { model_.snooze(thread, option); }
void AppModelPaletteTarget::setSearchText(const std::string& text) { model_.setSearchText(text); }
void AppModelPaletteTarget::setFolder(const std::optional<FolderRecord>& folder) { model_.setFolder(folder); }
void AppModelPaletteTarget::setMailbox(Mailbox mailbox) { model_.setMailbox(mailbox); }
void AppModelPaletteTarget::showFolder(const FolderRecord& folder) { model_.showFolder(folder); }
void AppModelPaletteTarget::markAllRead() { model_.markAllRead(); }

void AppModelPaletteTarget::setAccountFilter(const std::optional<std::string>& accountID) {
  model_.setAccountFilter(accountID);
}

// Asks the live model, not a PaletteState, so the answer can differ from the flag in a snapshot
// taken earlier.
bool AppModelPaletteTarget::unreadOnly() const { return model_.unreadOnly(); }
void AppModelPaletteTarget::setUnreadOnly(bool on) { model_.setUnreadOnly(on); }

void AppModelPaletteTarget::checkForNewMail() {
  // The std::nullopt names no single account, which makes the nudge reach all of them; the true
  // asks for the full sync.
  if (const auto& engine = model_.engine()) engine->nudge(std::nullopt, true);
}

void AppModelPaletteTarget::startAddingAccount() { model_.startAddingAccount(); }

void AppModelPaletteTarget::openSettings() {
  // Calling an empty std::function throws std::bad_function_call, so a target built without a
  // callback does nothing here.
  if (openSettings_) openSettings_();
}

void AppModelPaletteTarget::setShowsAssistant(bool shows) { model_.setShowsAssistant(shows); }
bool AppModelPaletteTarget::isTriaging() const { return model_.isTriaging(); }
void AppModelPaletteTarget::setIsTriaging(bool triaging) { model_.setIsTriaging(triaging); }
void AppModelPaletteTarget::startTriage() { model_.startTriage(); }
void AppModelPaletteTarget::toggleDarkMode() { model_.toggleDarkMode(); }
void AppModelPaletteTarget::togglePin(const ThreadSummary& thread) { model_.togglePin(thread); }
void AppModelPaletteTarget::addToReminders(const ThreadSummary& thread) { model_.addToReminders(thread); }

void AppModelPaletteTarget::setFollowUp(const ThreadSummary& thread, FollowUpOption option) {
  model_.setFollowUp(thread, option);
}

}  // namespace quillmere
