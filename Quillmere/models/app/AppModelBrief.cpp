// The Today screen's brief and greeting, triage over the list, and the
// requests the model passes to views by raising a counter.
#include <algorithm>

#include <QPointer>

#include "models/app/AppModel.h"
#include "models/base/Assign.h"
#include "models/base/Background.h"
#include "models/base/DateTexts.h"
#include "models/app/ListCount.h"

namespace quillmere {

namespace {

constexpr auto kSummaryPanelWait = std::chrono::seconds(1);
// Lets the reader come back on screen before it is asked to summarise.
constexpr auto kSummaryDelay = std::chrono::milliseconds(50);

}  // namespace

void AppModel::refreshBrief() {
  if (unseenWorkHeld_) {
    briefDue_ = true;
    return;
  }
  std::shared_ptr<Store> store = store_;
  std::optional<std::string> accountID = accountFilter_;
  Date at = now();
  Background::run(
      this, [store, accountID, at](std::stop_token) { return Brief::compute(*store, accountID, at); },
      [this](Brief brief) {
        auto updates = counts().inboxUnreadByCategory.find(MailCategory::updates);
        brief.updatesCount = updates == counts().inboxUnreadByCategory.end() ? 0 : updates->second;
        if (assign(brief_, std::move(brief))) Q_EMIT briefChanged();
      });
}

std::string AppModel::greeting() const {
  int hour = hourOfDay(now(), calendar());
  std::string text = hour >= 5 && hour <= 11 ? "Good morning" : hour >= 12 && hour <= 16 ? "Good afternoon" : "Good evening";
  std::string name = userFirstName();
  if (!name.empty()) text += ", " + name;
  return text;
}

void AppModel::startTriage() {
  if (threads().empty()) {
    showToast("Nothing to go through here.", "checkmark.circle.fill", Tone::success);
    return;
  }
  setShowsAssistant(false);
  setShowsSubscriptions(false);
  setShowsThreadAssistant(false);
  // All of the list, also beyond the rows read up to its limit: the rows at
  // once, and a longer list's count from a worker (counting 100,000
  // conversations would hold the window for a third of a second).
  const int rows = static_cast<int>(threads().size());
  const std::uint64_t run = ++triageStarts_;
  setTriageStartCount(rows);
  if (!isListComplete()) {
    Background::run(
        this, [store = store(), query = threadQuery(), now = now(), rows](std::stop_token) { return conversationsInList(*store, query, now, rows); },
        [this, run](int count) {
          if (run == triageStarts_ && isTriaging()) setTriageStartCount(count);
        });
  }

  auto start = threads().end();
  if (selectedThreadID())
    start = std::find_if(threads().begin(), threads().end(),
                         [&](const ThreadSummary& thread) { return thread.id() == *selectedThreadID(); });
  if (start == threads().end())
    start = std::find_if(threads().begin(), threads().end(), [](const ThreadSummary& thread) { return thread.isUnread; });
  if (start == threads().end()) start = threads().begin();
  setSelectedThreadID(start->id());
  setIsTriaging(true);
}

void AppModel::setTriageStartCount(int count) {
  if (assign(triageStartCount_, count)) Q_EMIT triageStartCountChanged();
}

void AppModel::closeSidePanels() {
  setShowsAssistant(false);
  setShowsSubscriptions(false);
}

void AppModel::requestSearchFocus() {
  setIsTriaging(false);
  closeSidePanels();
  ++searchFocusRequest_;
  Q_EMIT searchFocusRequestChanged();
}

void AppModel::requestSummary() {
  if (!openThread()) return;
  auto raise = [this] {
    ++summarizeRequest_;
    Q_EMIT summarizeRequestChanged();
  };
  if (!showsAssistant() && !showsSubscriptions()) {
    raise();
    return;
  }
  closeSidePanels();
  QPointer<AppModel> self(this);
  waitUntil(
      kSummaryPanelWait, [self] { return !self || (!self->showsAssistant() && !self->showsSubscriptions()); },
      [self, raise](bool) {
        if (self) self->summaryDelay_ = self->timers_->start(kSummaryDelay, raise);
      });
}

}  // namespace quillmere
