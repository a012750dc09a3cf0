/*
 * Holds one flag per panel and signals a flag only when its value changes. Opening the
 * subscriptions or the assistant first closes their rivals, whose signals therefore go out while
 * the new panel's own flag is still unset.
 */
#include "models/app/Panels.h"

#include "models/base/Assign.h"

namespace quillmere {

Panels::Panels(QObject* parent) : QObject(parent) {}

void Panels::setShowsSubscriptions(bool shows) {
  // The subscriptions view is the detail pane: the assistant and triage give way.
  if (shows) {
    // The two setters call each other, but only with false, which skips this block, so the
    // recursion ends there.
    setShowsAssistant(false);
    setIsTriaging(false);
  }
  if (assign(showsSubscriptions_, shows)) Q_EMIT showsSubscriptionsChanged();
}

void Panels::setShowsAssistant(bool shows) {
  if (shows) {
    setShowsSubscriptions(false);
    setIsTriaging(false);
  }
  if (assign(showsAssistant_, shows)) Q_EMIT showsAssistantChanged();
}

// Closes nothing itself, unlike the two setters above.
void Panels::setIsTriaging(bool triaging) {
  if (assign(isTriaging_, triaging)) Q_EMIT isTriagingChanged();
}

void Panels::setIsSidebarVisible(bool visible) {
  if (assign(isSidebarVisible_, visible)) Q_EMIT isSidebarVisibleChanged();
}

void Panels::setIsPaletteOpen(bool open) {
  if (assign(isPaletteOpen_, open)) Q_EMIT isPaletteOpenChanged();
}

void Panels::setShowsThreadAssistant(bool shows) {
  if (assign(showsThreadAssistant_, shows)) Q_EMIT showsThreadAssistantChanged();
}

}  // namespace quillmere
