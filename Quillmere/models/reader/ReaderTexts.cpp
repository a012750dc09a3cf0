/*
 * Picks what the reader pane shows and words its texts, keeping no state of its own: the result
 * follows from the model, messages and time passed in. The choice of content and of bottom bar is
 * a chain of tests where the first match wins, so their order is the priority. The message
 * functions take the last element as the newest, so they need the list oldest first. Translation
 * and code search read the same body text, and the reminder's text and symbol share one due test.
 */
#include "models/reader/ReaderTexts.h"

#include <algorithm>
#include <set>

#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "text/HTMLText.h"
#include "text/SearchQuery.h"
#include "text/SignInCode.h"

namespace quillmere::ReaderTexts {

namespace {

// Returns a reference into the argument, so the address must outlive the result; the result is
// empty when both fields are.
const std::string& nameOrAddress(const Address& address) { return address.name.empty() ? address.email : address.name; }

// A message's readable body: its text, else the plain text of its HTML.
std::string body(const MessageDetail& message) {
  return message.text.empty() ? HTMLText::plainText(message.html) : message.text;
}

}  // namespace

std::string_view rawValue(Content content) {
  switch (content) {
    case Content::bulk: return "bulk";
    case Content::composer: return "composer";
    case Content::conversation: return "conversation";
    case Content::triageDone: return "triageDone";
    case Content::today: return "today";
    case Content::empty: return "empty";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new one is not handled.
  return "empty";
}

std::string_view rawValue(BottomBar bar) {
  switch (bar) {
    case BottomBar::docked: return "docked";
    case BottomBar::triage: return "triage";
    case BottomBar::reply: return "reply";
  }
  return "reply";
}

Content content(const AppModel& model) {
  if (model.selectedIDs().size() >= 2) return Content::bulk;
  if (showsFullComposer(model)) return Content::composer;
  if (model.openThread()) return Content::conversation;
  if (model.isTriaging()) return Content::triageDone;
  // The search text is parsed rather than compared with "", so what counts is whether the query is
  // empty.
  if (model.mailbox() == Mailbox::inbox && !model.folder() &&
      SearchQuery::parse(model.searchText(), model.now(), model.calendar()).isEmpty() && !model.threads().empty())
    return Content::today;
  return Content::empty;
}

BottomBar bottomBar(const AppModel& model) {
  // Tested before triage, so an inline reply stays docked while triaging.
  if (hasInlineReply(model)) return BottomBar::docked;
  if (model.isTriaging()) return BottomBar::triage;
  return BottomBar::reply;
}

std::string participantsLine(const std::vector<MessageDetail>& messages) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& message : messages) {
    const std::string& name = nameOrAddress(message.from);
    // The set only detects repeats; the vector keeps the order of appearance. Senders sharing a
    // shown name count once.
    if (seen.insert(name).second) names.push_back(name);
  }
  // Four names give "and 2 others", so the plural always fits.
  if (names.size() >= 4) return names[0] + ", " + names[1] + " and " + std::to_string(names.size() - 2) + " others";
  std::string line;
  for (const auto& name : names) line += (line.empty() ? "" : ", ") + name;
  return line;
}

std::string messageCountText(size_t count) { return count >= 2 ? std::to_string(count) + " messages" : std::string(); }

std::string replyTargetName(const std::vector<MessageDetail>& messages, const std::vector<Account>& accounts) {
  std::set<std::string> own;
  for (const auto& account : accounts) own.insert(Unicode::lowercased(account.address));
  std::string name;
  bool found = false;
  for (auto message = messages.rbegin(); message != messages.rend() && !found; ++message) {
    if (message->folderRole == FolderRole::drafts) continue;
    if (own.count(Unicode::lowercased(message->from.email))) continue;
    name = nameOrAddress(message->from);
    // Kept apart from the name, which may be empty: a nameless sender without address then ends as
    // "sender", not as a recipient.
    found = true;
  }
  if (!found && !messages.empty() && !messages.back().to.empty()) name = nameOrAddress(messages.back().to.front());
  // A sender with neither name nor address still gets a word.
  return name.empty() ? "sender" : name;
}

std::string translationText(const std::vector<MessageDetail>& messages) {
  if (messages.empty()) return {};
  const std::string text = body(messages.back());
  std::string kept;
  size_t start = 0;
  bool first = true;
  // Includes the end position, so a trailing newline keeps its empty last line. "Hi\n> old\nBye"
  // becomes "Hi\nBye".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.empty() || line.front() != '>') {
      // A flag rather than a test for empty text, so leading blank lines survive.
      if (!first) kept += '\n';
      kept += line;
      first = false;
    }
    start = end + 1;
  }
  // Cut last, so dropped quote lines don't use up the limit.
  return std::string(Unicode::characterPrefix(kept, kTranslationCharacters));
}

std::optional<FoundCode> signInCode(const std::vector<MessageDetail>& messages) {
  // Until the body is loaded, not even the subject is searched.
  if (messages.empty() || !messages.back().isBodyLoaded) return std::nullopt;
  const MessageDetail& last = messages.back();
  auto code = SignInCode::find(last.subject, body(last));
  if (!code) return std::nullopt;
  return FoundCode{*code, last.date};
}

int emptyUnreadCount(const AppModel& model) {
  // A chosen folder counts its list even when the mailbox is the inbox.
  if (model.folder() || model.mailbox() != Mailbox::inbox) {
    const auto& threads = model.threads();
    return static_cast<int>(
        std::count_if(threads.begin(), threads.end(), [](const ThreadSummary& thread) { return thread.isUnread; }));
  }
  return model.count(Mailbox::inbox);
}

std::string emptyTitle(bool listIsEmpty) { return listIsEmpty ? "Nothing to read here" : "No conversation selected"; }

std::string unreadLine(int unreadCount, std::string_view place) {
  if (unreadCount <= 0) return "You're all caught up.";
  return std::to_string(unreadCount) + " unread in " + std::string(place);
}

bool isDue(const FollowUp& followUp, Date now) { return followUp.remindAt <= now; }

std::string followUpText(const FollowUp& followUp, Date now, const Calendar& calendar) {
  if (isDue(followUp, now)) return "No reply yet. Time to follow up?";
  return "Reminder " + formatTimestamp(followUp.remindAt, now, calendar) + " if nobody replies";
}

std::string_view followUpSymbol(const FollowUp& followUp, Date now) {
  return isDue(followUp, now) ? "bell.badge.fill" : "bell.fill";
}

}  // namespace quillmere::ReaderTexts
