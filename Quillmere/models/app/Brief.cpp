/*
 * Gathers the mail figures for one screen from three thread queries and one snooze lookup. Each
 * read catches its own exceptions, so a failed one leaves its part empty while the others still
 * run.
 */
#include "models/app/Brief.h"

#include "models/base/AppLog.h"
#include "store/Store.h"
#include "text/SignInCode.h"

namespace quillmere {

namespace {

std::vector<ThreadSummary> readThreads(Store& store, const ThreadQuery& query, Date now) {
  try {
    return store.threads(query, now);
  } catch (const std::exception&) {
    return {};
  }
}

// Bounding by the size keeps the end iterator valid when fewer rows came back: 2 rows with a count
// of 4 give 2.
std::vector<ThreadSummary> firstOf(const std::vector<ThreadSummary>& rows, int count) {
  return {rows.begin(), rows.begin() + std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>(rows.size()))};
}

}  // namespace

Brief Brief::compute(Store& store, const std::optional<std::string>& accountID, Date now) {
  Brief brief;
  auto inbox = ThreadQuery::Scope::role(FolderRole::inbox);

  auto people = readThreads(store, ThreadQuery(inbox, accountID, true, {}, MailCategory::people, kNeedsYouLimit), now);
  brief.needsYou = firstOf(people, kNeedsYouShown);
  // Counted from the whole read, not the shown rows: 12 rows give 12 here and 4 in needsYou.
  brief.needsYouCount = static_cast<int>(people.size());

  for (const auto& thread : readThreads(store, ThreadQuery(inbox, accountID, false, {}, std::nullopt, kCodeThreads), now)) {
    // An age of 1199 seconds passes, 1200 does not; skipping without stopping needs no date order.
    if (now.secondsSince1970 - thread.date.secondsSince1970 >= kCodeAge) continue;
    if (auto code = SignInCode::find(thread.subject, thread.snippet)) brief.codes.push_back({thread, *code});
  }

  auto waiting =
      readThreads(store, ThreadQuery(ThreadQuery::Scope::waiting(), accountID, false, {}, std::nullopt, kWaitingLimit), now);
  brief.waiting = firstOf(waiting, kWaitingShown);
  brief.waitingCount = static_cast<int>(waiting.size());

  try {
    brief.nextSnooze = store.nextSnoozeWake(now);
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the next snooze wake: %s", error.what());
  }
  brief.isLoaded = true;
  return brief;
}

}  // namespace quillmere
