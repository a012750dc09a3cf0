#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Account.h"
#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "models/ai/AssistantChat.h"
#include "text/Calendar.h"

namespace quillmere::AssistantPaneTexts {

// What the assistant pane shows and decides, as pure functions of the
// assistant's state, so the view model only wires them up. Any thread.

// One suggested question of the empty state.
struct Suggestion {
  std::string_view symbol;
  std::string_view question;
};
inline constexpr std::array<Suggestion, 6> kSuggestions = {{
    {"sparkles", "What's important today?"},
    {"tray", "Summarize my unread mail"},
    {"arrowshape.turn.up.left", "What do I need to reply to?"},
    {"key", "Any sign-in codes or receipts?"},
    {"newspaper", "Digest of today's newsletters"},
    {"hourglass", "Who hasn't replied to me?"},
}};

// "Good morning" before 12, "Good afternoon" from 12 to 17, "Good evening"
// from 18, followed by ", " and the first word of the first account's
// display name when it has one.
std::string greeting(Date now, const Calendar& calendar, const std::vector<Account>& accounts);

// "Basic answers" while no engine can run, else the engine's name and
// ", on this computer".
std::string subtitle(const std::optional<std::string>& unavailableMessage, const std::string& engineName);

// Whether the question field holds something to ask (white space and line
// breaks at the ends do not count).
bool canAsk(std::string_view draft);

// What the transcript needs to know to decide whether to follow the end.
struct TranscriptState {
  size_t turnCount = 0;
  std::string lastID;
  std::string lastText;
};

enum class Scroll { none, animated, immediate };

// How the transcript follows a change from `before` to `after`: a change
// in the number of turns glides to the end, a change of the last turn's
// text (or of which turn is last) jumps there. A transcript that was not on
// screen before (no turns) starts at the top.
Scroll scrollAfter(const TranscriptState& before, const TranscriptState& after);

// The number n of a citation link "quillmere-ref://n": the scheme exactly
// as written (case counts), then a signed 64-bit decimal with an optional
// sign and nothing after it. Absent for any other text.
std::optional<std::int64_t> citationNumber(std::string_view link);

// Source n (from 1) of the newest answer of `turns` with at least n
// sources; null when n is below 1 or no answer has that many.
const ThreadSummary* citedSource(const std::vector<AssistantTurn>& turns, std::int64_t n);

// Links the pane hands to the desktop: http, https and mailto (scheme in
// any case). Everything else stays inside.
bool isOutsideLink(std::string_view link);

}  // namespace quillmere::AssistantPaneTexts
