/*
 * Turns values the pane already holds into its wording and its choices, keeping no state between
 * calls. The greeting and subtitle are built from plain arguments, and the scroll choice compares
 * two snapshots of the transcript. A clicked link takes two steps for a citation: citationNumber
 * parses n without checking its range, then citedSource rejects what no answer can satisfy.
 * isOutsideLink judges the other links by their scheme alone.
 */
#include "models/assistant/AssistantPaneTexts.h"

#include "base/ASCII.h"
#include "base/Unicode.h"
#include "base/WholeNumber.h"
#include "models/base/DateTexts.h"

namespace quillmere::AssistantPaneTexts {

namespace {

constexpr std::string_view kCitationPrefix = "quillmere-ref://";

// The first piece of the name split at spaces, empty pieces dropped.
std::string firstWord(std::string_view name) {
  size_t start = name.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  // For "  Ana  Maria " start is 2 and the next space is at 5, giving "Ana"; with no later space
  // the huge count is clipped to the end.
  return std::string(name.substr(start, name.find(' ', start) - start));
}

}  // namespace

std::string greeting(Date now, const Calendar& calendar, const std::vector<Account>& accounts) {
  int hour = hourOfDay(now, calendar);
  std::string text = hour < 12 ? "Good morning" : hour < 18 ? "Good afternoon" : "Good evening";
  if (accounts.empty()) return text;
  std::string name = firstWord(accounts.front().displayName);
  if (!name.empty()) text += ", " + name;
  return text;
}

std::string subtitle(const std::optional<std::string>& unavailableMessage, const std::string& engineName) {
  if (unavailableMessage) return "Basic answers";
  return engineName + ", on this computer";
}

bool canAsk(std::string_view draft) { return !Unicode::trimmingWhiteSpace(draft).empty(); }

Scroll scrollAfter(const TranscriptState& before, const TranscriptState& after) {
  // The transcript appears with its first turns: it starts at the top.
  if (before.turnCount == 0 || after.turnCount == 0) return Scroll::none;
  // Tested before the ID and text, which usually change with the count too: going from 2 turns to
  // 4 must glide, not jump.
  if (before.turnCount != after.turnCount) return Scroll::animated;
  if (before.lastID != after.lastID || before.lastText != after.lastText) return Scroll::immediate;
  return Scroll::none;
}

std::optional<std::int64_t> citationNumber(std::string_view link) {
  // Read by hand: a URL parser takes "quillmere-ref://2" for an IPv4 host
  // ("0.0.0.2") and refuses "-1".
  if (!link.starts_with(kCitationPrefix)) return std::nullopt;
  std::string_view host = link.substr(kCitationPrefix.size());
  host = host.substr(0, host.find_first_of("/?#"));
  return wholeNumber(host);
}

const ThreadSummary* citedSource(const std::vector<AssistantTurn>& turns, std::int64_t n) {
  if (n < 1) return nullptr;
  for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
    if (turn->role != AssistantTurn::Role::assistant) continue;
    // n is at least 1 here, so the unsigned cast keeps its value. The pointer refers into `turns`
    // and lasts only while that vector is unchanged.
    if (turn->sources.size() >= static_cast<std::uint64_t>(n)) return &turn->sources[static_cast<size_t>(n - 1)];
  }
  return nullptr;
}

bool isOutsideLink(std::string_view link) {
  size_t colon = link.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme = asciiLowercased(link.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace quillmere::AssistantPaneTexts
