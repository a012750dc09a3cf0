#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Date.h"
#include "model/ThreadSummary.h"

namespace quillmere {

class Store;

// What the Today screen shows of the mail that needs the user.
struct Brief {
  // A sign-in code found in a recent conversation; identified by the
  // conversation's id.
  struct Code {
    ThreadSummary thread;
    std::string code;
    std::string id() const { return thread.id(); }
    bool operator==(const Code&) const = default;
  };

  static constexpr int kNeedsYouShown = 4;
  static constexpr int kNeedsYouLimit = 50;
  static constexpr int kCodeThreads = 40;
  static constexpr double kCodeAge = 1200;  // seconds; a code this old is stale
  static constexpr int kWaitingShown = 2;
  static constexpr int kWaitingLimit = 30;

  std::vector<ThreadSummary> needsYou;  // the newest unread people conversations
  int needsYouCount = 0;
  std::vector<Code> codes;
  std::vector<ThreadSummary> waiting;  // the newest conversations awaiting an answer
  int waitingCount = 0;
  int updatesCount = 0;  // filled in on the main thread from the counts
  std::optional<Date> nextSnooze;
  bool isLoaded = false;

  bool operator==(const Brief&) const = default;

  // Everything but updatesCount, from the store as it is at `now`; a
  // failing read counts as empty. Any thread.
  static Brief compute(Store& store, const std::optional<std::string>& accountID, Date now);
};

}  // namespace quillmere
