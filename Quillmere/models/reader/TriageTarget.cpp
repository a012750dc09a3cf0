/*
 * Forwards triage's operations straight to the application model, keeping no state beyond the
 * reference to it. Callers see only the TriageTarget interface, so a recording target can stand in
 * its place.
 */
#include "models/reader/TriageTarget.h"

#include "models/app/AppModel.h"

namespace quillmere {

// Returned by value, so the caller's summary stays usable after an operation changes the list.
std::optional<ThreadSummary> AppModelTriageTarget::openThread() const { return model_.openThread(); }
void AppModelTriageTarget::leaveTriage() { model_.setIsTriaging(false); }

void AppModelTriageTarget::move(const ThreadSummary& thread, FolderRole role, const std::string& message,
                                const std::string& symbol, Tone tone) {
  model_.move(thread, role, message, symbol, tone);
}

void AppModelTriageTarget::snooze(const ThreadSummary& thread, SnoozeOption option) { model_.snooze(thread, option); }
void AppModelTriageTarget::toggleStar(const ThreadSummary& thread) { model_.toggleStar(thread); }
void AppModelTriageTarget::reply(bool all) { model_.reply(all); }
void AppModelTriageTarget::moveSelection(int offset) { model_.moveSelection(offset); }
void AppModelTriageTarget::runToastAction() { model_.runToastAction(); }

}  // namespace quillmere
