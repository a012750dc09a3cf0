/*
 * Writes an answer by rule alone and decides whether a question concerns mail. basicAnswer() goes
 * over the sources twice, first counting for the summary line, then giving each source its tag and
 * note. isAboutMail() tries word fragments, then keywords, then a date span, and stops at the
 * first that succeeds.
 */
#include "assistant/BasicAnswer.h"

#include <algorithm>

#include "assistant/Retrieval.h"
#include "base/Unicode.h"
#include "text/AssistantAnswer.h"

namespace quillmere::AssistantRules {

std::string basicAnswer(const std::vector<ThreadSummary>& sources, const std::set<std::string>& people, Date now) {
  if (sources.empty()) return "SUMMARY: Nothing matched. For answers to any question, download a model in Settings › AI.";

  int unread = 0;
  int fromPeople = 0;
  int unreadFromPeople = 0;
  for (const auto& thread : sources) {
    bool person = people.count(thread.id()) > 0;
    unread += thread.isUnread;
    fromPeople += person;
    unreadFromPeople += person && thread.isUnread;
  }
  std::string status;
  if (unread > 0) {
    status = std::to_string(unread) + " unread here";
    // The wording depends on mail from people being present, not on its being unread: two unread
    // newsletters and one read personal message give "2 unread here, 0 from people."
    status += fromPeople > 0 ? ", " + std::to_string(unreadFromPeople) + " from people." : ", all newsletters and notifications.";
  } else {
    status = "Nothing unread right now; here's your latest mail.";
  }

  std::string answer = "SUMMARY: " + status + " For full answers, download a model in Settings › AI.";
  for (size_t i = 0; i < sources.size(); ++i) {
    const ThreadSummary& thread = sources[i];
    bool person = people.count(thread.id()) > 0;
    std::string tag;
    std::string note;
    // The order decides: a code outranks the sender, so an unread message from a person with a
    // stale code is tagged fyi, not reply.
    if (AssistantAnswer::hasStaleCode(thread, now)) {
      tag = "fyi";
      note = "Old sign-in code, probably already used";
    } else if (auto code = AssistantAnswer::liveCode(thread, now)) {
      tag = "urgent";
      note = "Code " + *code;
    } else if (person && thread.isUnread) {
      tag = "reply";
      note = "Unread, from a person";
    } else if (person) {
      tag = "read";
      note = "From a person";
    } else {
      tag = "fyi";
    }
    // Numbers start at 1 in the order of sources.
    answer += "\n" + std::to_string(i + 1) + " | " + tag + " | " + note;
  }
  return answer;
}

bool isAboutMail(std::string_view question) {
  // Matched inside longer words too: "summar" finds "SUMMARIZE" and "new" finds "news".
  static constexpr std::string_view fragments[] = {
      "mail", "email", "inbox", "unread", "digest", "newsletter", "important", "urgent", "today", "week", "month", "reply",
      "replied", "from", "sender", "code", "receipt", "invoice", "summar", "anything", "missed", "update", "new"};
  std::string lower = Unicode::lowercased(question);
  if (std::any_of(std::begin(fragments), std::end(fragments),
                  [&](std::string_view fragment) { return lower.find(fragment) != std::string::npos; }))
    return true;
  if (!keywords(question).empty()) return true;
  return parseDateSpan(lower).has_value();
}

}  // namespace quillmere::AssistantRules
