/*
 * Builds the two texts given to a language model: fixed instructions with the user's name and
 * today's date, and a user text with the numbered emails, recent chat and the question. The two
 * belong together, since the instructions ask for replies that use the numbers emailList assigns.
 * For each source, emailList takes a header from entryLine and a preview from cleanText, then
 * joins all lines at the end. The current time is a parameter, so dates and the state of sign-in
 * codes follow from the input alone.
 */
#include "assistant/Prompt.h"

#include "base/ICUText.h"
#include "base/Unicode.h"
#include "text/AssistantAnswer.h"
#include "text/DateFormatter.h"
#include "text/HTMLText.h"
#include "text/Regex.h"

namespace quillmere::AssistantRules {
namespace {

// Starts with a full stop because it is appended straight after the date. The limit of 12 emails
// is only a request to the model: emailList lists every source it gets. Prompt_test.cpp holds its
// own copy and compares byte for byte, so a change of wording has to be made in both.
constexpr std::string_view kInstructions =
    ". You get a numbered list of the user's emails, each with its date. Use only those emails. Never invent senders, "
    "amounts, dates or weeks; if you mention a date, copy it from the list.\n"
    "\n"
    "Reply in exactly this format, nothing else:\n"
    "SUMMARY: <one to three short sentences that answer the question, most important first>\n"
    "<email number> | <tag> | <a few words, in your own words, on why it matters or what to do>\n"
    "<email number> | <tag> | <...>\n"
    "Write one line per email worth mentioning, most important first. Use the email's own number from the list, a "
    "different number on every line. Tags: urgent (security, money, deadlines, sign-in codes that are still valid), "
    "reply (a person is waiting for an answer), read (worth reading), fyi (notifications, receipts), promo "
    "(newsletters, marketing). Base every note on that email's subject and preview; don't copy these instructions.\n"
    "List at most 12 emails. Don't repeat the subject in the note. If the question isn't about the user's emails "
    "(like \"who are you\" or \"thanks\"), write only the SUMMARY line.";

// Addresses are stored in lower case, so a lookup must lower its key as well, as entryLine does.
std::set<std::string> ownAddresses(const std::vector<Account>& accounts) {
  std::set<std::string> addresses;
  for (const auto& account : accounts) {
    for (const auto& address : account.sendingAddresses()) addresses.insert(Unicode::lowercased(address));
  }
  return addresses;
}

// Returns a pointer into accounts, valid only while that vector is unchanged, or null when no
// account has the id.
const Account* account(const std::vector<Account>& accounts, const std::string& id) {
  for (const auto& account : accounts) {
    if (account.id == id) return &account;
  }
  return nullptr;
}

std::string entryLine(size_t number, const ThreadSummary& thread, const std::set<std::string>& people,
                      const std::vector<Account>& accounts, const std::set<std::string>& own, Date now,
                      const DateFormatter& dates) {
  std::vector<std::string> attributes;
  attributes.push_back(dates.string(thread.date));
  attributes.push_back(thread.isUnread ? "unread" : "read");
  // people is keyed by thread id, not by address; a thread missing from it is described as
  // automated.
  attributes.push_back(people.count(thread.id()) ? "from a person" : "automated: newsletter or notification");
  if (thread.isStarred) attributes.push_back("starred");
  // A live code is tested first, so a thread gets at most one of the two code notes.
  if (AssistantAnswer::liveCode(thread, now)) {
    attributes.push_back("sign-in code sent minutes ago, still valid");
  } else if (AssistantAnswer::hasStaleCode(thread, now)) {
    attributes.push_back("old sign-in code, expired and probably already used: not important");
  }
  if (thread.messageCount >= 2) attributes.push_back(std::to_string(thread.messageCount) + " messages");
  // With a single account the name would tell the model nothing. With several, a thread whose
  // account id is unknown just goes without the attribute.
  if (accounts.size() >= 2) {
    if (const auto* owner = account(accounts, thread.accountID)) attributes.push_back("account: " + owner->name);
  }
  // A thread whose sender is one of the user's own addresses counts as waiting for the other side.
  // Only the first recipient is named, or "someone" when there is none.
  if (own.count(Unicode::lowercased(thread.sender.email))) {
    auto recipients = thread.recipients();
    attributes.push_back("you wrote last, to " + (recipients.empty() ? std::string("someone") : recipients.front().displayName()) +
                         ", no reply yet");
  }
  std::string line = "[" + std::to_string(number) + "] From " + thread.sender.displayName() + " <" + thread.sender.email +
                     ">: \"" + (thread.subject.empty() ? std::string("(no subject)") : thread.subject) + "\" (";
  for (size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) line += ", ";
    line += attributes[i];
  }
  return line + ")";
}

// ICU's replaceAll with a "$1" reference, the text unchanged when matching fails.
icu::UnicodeString replacingAllWithGroup(const icu::RegexPattern* pattern, const icu::UnicodeString& text,
                                         const icu::UnicodeString& replacement) {
  // A null pattern leaves the text as it is, so cleanText still returns a preview, only less
  // tidied.
  if (!pattern) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  if (U_FAILURE(status)) return text;
  icu::UnicodeString result = matcher->replaceAll(replacement, status);
  return U_SUCCESS(status) ? result : text;
}

}  // namespace

std::string systemPrompt(std::string_view userName, Date now, const Calendar& calendar) {
  DateFormatter today(calendar, "EEEEdMMMMy");
  std::string prompt = "You are the mail assistant inside Quillmere, the email app of ";
  prompt += userName.empty() ? std::string_view("the user") : userName;
  prompt += ". Today is ";
  prompt += today.string(now);
  prompt += kInstructions;
  return prompt;
}

std::string emailList(std::string_view question, const std::vector<ThreadSummary>& sources,
                      const std::set<std::string>& people, const std::vector<ChatLine>& earlierTurns,
                      const std::vector<Account>& accounts, Date now, const Calendar& calendar) {
  // Each element becomes one line in the final join, so an empty string here yields a blank line
  // and the text ends without a newline.
  std::vector<std::string> lines = {"The user's emails:"};
  if (sources.empty()) {
    lines.emplace_back("(No emails matched.)");
  } else {
    DateFormatter dates(calendar, "EEEdMMMjmm");
    // Collected once, before the loop, as every entry checks its sender against the same set.
    auto own = ownAddresses(accounts);
    for (size_t i = 0; i < sources.size(); ++i) {
      // Numbering starts at 1 and follows the order of sources, so a number n in the model's reply
      // means sources[n - 1].
      lines.push_back(entryLine(i + 1, sources[i], people, accounts, own, now, dates));
      std::string preview = cleanText(sources[i].snippet, 160);
      if (!preview.empty()) lines.push_back("    " + preview);
    }
  }

  std::vector<const ChatLine*> context;
  // The size is compared before subtracting because size_t would wrap around with fewer than two
  // turns. Four turns start at index 2, one turn at 0. Empty turns are dropped after this window
  // is chosen, so an empty answer doesn't bring in an older turn.
  for (size_t i = earlierTurns.size() > 2 ? earlierTurns.size() - 2 : 0; i < earlierTurns.size(); ++i) {
    if (!earlierTurns[i].text.empty()) context.push_back(&earlierTurns[i]);
  }
  if (!context.empty()) {
    lines.emplace_back("");
    lines.emplace_back("Earlier in this chat:");
    for (const auto* turn : context) {
      lines.push_back(std::string(turn->isUser ? "User" : "You") + ": " +
                      std::string(Unicode::characterPrefix(turn->text, 500)));
    }
  }
  lines.emplace_back("");
  lines.push_back("Question: " + std::string(question));

  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::string cleanText(std::string_view text, std::size_t limit) {
  // Function statics, so each pattern is compiled once, on the first call, and initialised safely
  // even if threads race to it.
  static const auto imagePlaceholder = Regex::compile("\\[image:[^\\]]*\\]");
  static const auto markdownLink = Regex::compile("\\[([^\\]]+)\\]\\([^)]*\\)");
  static const auto webAddress = Regex::compile("<?https?:\\/\\/\\S+>?");
  static const auto space = Regex::compile("\\s+");
  icu::UnicodeString cleaned = Unicode::fromUTF8(text);
  cleaned = Regex::replacingAll(imagePlaceholder.get(), cleaned, icu::UnicodeString());
  cleaned = replacingAllWithGroup(markdownLink.get(), cleaned, icu::UnicodeString(u"$1"));
  cleaned = Regex::replacingAll(webAddress.get(), cleaned, icu::UnicodeString());
  cleaned = Regex::replacingAll(space.get(), cleaned, icu::UnicodeString(u" "));
  std::string result = Unicode::toUTF8(cleaned);
  size_t start = result.find_first_not_of(" \t");
  size_t end = result.find_last_not_of(" \t");
  // Text with nothing but blanks gives npos, which substr would answer with an exception, hence
  // the separate empty case.
  result = start == std::string::npos ? std::string() : result.substr(start, end - start + 1);
  return HTMLText::snippet(result, static_cast<std::ptrdiff_t>(limit));
}

}  // namespace quillmere::AssistantRules
