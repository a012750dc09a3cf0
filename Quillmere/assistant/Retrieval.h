#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "text/Calendar.h"

namespace quillmere {
class Store;
}

namespace quillmere::AssistantRules {

// The conversations an answer may talk about, chosen by fixed rules from the
// wording of the question, and the conversations people wrote.
struct Retrieval {
  std::vector<ThreadSummary> sources;  // at most the limit, no id twice, numbered from 1 in this order
  // ThreadSummary ids with a message from a person: the store's kept set,
  // shared rather than copied for every question. Never null.
  std::shared_ptr<const std::set<std::string>> people = std::make_shared<const std::set<std::string>>();
};

// Picks at most limit conversations for question from store: the updates
// recipe, a date span, people waiting for a reply, keywords, then general
// picks, each reading a few small lists at the time now. A store read that
// throws counts as an empty list (the people read as an empty set). Calls the
// store synchronously on the caller's thread.
Retrieval retrieveThreads(std::string_view question, Store& store, int limit, Date now, const Calendar& calendar);

// The number of days a lower-cased question speaks of ("last 3 days" 3, "a
// couple of weeks" 14, "yesterday" 2), or absent. Pure.
std::optional<double> parseDateSpan(std::string_view lowercasedText);

// At most 4 words of the question that are worth a search: lower-cased, more
// than 2 characters, not stop words, first occurrence first; "@", "." and
// "-" stay inside words. Pure.
std::vector<std::string> keywords(std::string_view text);

}  // namespace quillmere::AssistantRules
