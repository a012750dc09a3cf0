// The plain text the tools answer with: one fact per line, fixed labels, for
// a language model to read.
#include <algorithm>
#include <map>

#include "agent/MCPServer.h"
#include "base/Unicode.h"
#include "text/DateFormatter.h"
#include "text/HTMLText.h"

namespace quillmere {
namespace {

constexpr std::ptrdiff_t kSnippetLength = 200;
// The characters that the bodies in one read_thread answer share, counted as a reader sees them
// rather than in bytes. Headers and separators aren't counted.
constexpr std::int64_t kConversationBudget = 30000;
// What a message may still use once the budget is spent, so that later replies in a long
// conversation don't vanish. A conversation of many messages can therefore exceed the budget.
constexpr std::int64_t kLeastBodyPerMessage = 500;
constexpr const char* kNotDownloaded = "(This message hasn't been downloaded yet. Open it in Quillmere.)";
constexpr const char* kDot = " \u00B7 ";

std::string senderText(const Address& sender) { return sender.displayName() + " <" + sender.email + ">"; }

// The first `limit` user-perceived characters of text, never splitting one,
// with the number kept. Invalid UTF-8 comes back as U+FFFD. Only the kept
// part is walked, however long the body.
struct Kept {
  std::string text;
  std::int64_t characters = 0;
};

// The walk stops at the first character beyond the limit, whose offset becomes the cut. With "abc"
// and a limit of 2, the third call finds two characters counted and cuts at offset 2, leaving
// "ab". A text within the limit keeps its full length.
Kept firstCharacters(std::string_view text, std::int64_t limit) {
  Kept kept;
  size_t end = text.size();
  Unicode::forEachCharacter(text, [&](std::string_view, size_t offset) {
    if (kept.characters == limit) {
      end = offset;
      return false;
    }
    ++kept.characters;
    return true;
  });
  kept.text = Unicode::repaired(text.substr(0, end));
  return kept;
}

// The check for a missing body comes first, since a message not yet fetched would otherwise read
// as an empty one. HTML is converted only when there is no plain text.
std::string bodyOf(const MessageDetail& message) {
  if (!message.isBodyLoaded) return kNotDownloaded;
  if (!message.text.empty()) return message.text;
  return HTMLText::plainText(message.html);
}

std::string formatSummary(const ThreadSummary& thread, const DateFormatter& dates, bool showAccount,
                          const std::map<std::string, std::string>& accountAddresses) {
  std::string text = "id: " + thread.id() + "\n";
  text += dates.string(thread.date) + kDot + "from " + senderText(thread.sender);
  // kDot is a plain character pointer, so joining it to a literal needs the std::string; the count
  // below already supplies one.
  if (thread.isUnread) text += std::string(kDot) + "unread";
  if (thread.messageCount >= 2) text += kDot + std::to_string(thread.messageCount) + " messages";
  if (showAccount) {
    // An account missing from the map leaves out the label and keeps the rest of the entry.
    if (auto found = accountAddresses.find(thread.accountID); found != accountAddresses.end()) {
      text += std::string(kDot) + "account " + found->second;
    }
  }
  text += "\nSubject: " + (thread.subject.empty() ? std::string("(no subject)") : thread.subject);
  if (!thread.snippet.empty()) text += "\n" + HTMLText::snippet(thread.snippet, kSnippetLength);
  return text;
}

}  // namespace

std::string MCPServer::formatThreads(const std::vector<ThreadSummary>& threads, Store& store, const std::string& emptyText) {
  if (threads.empty()) return emptyText;
  std::map<std::string, std::string> addresses;
  for (const auto& account : store.accounts()) addresses.emplace(account.id, account.address);
  // With a single account the label would say the same in each entry, so it appears from two
  // accounts on.
  bool showAccount = addresses.size() >= 2;
  const DateFormatter& dates = listDates();
  std::string text;
  for (const auto& thread : threads) {
    if (!text.empty()) text += "\n\n";
    text += formatSummary(thread, dates, showAccount, addresses);
  }
  return text;
}

std::string MCPServer::formatThread(const std::vector<MessageDetail>& messages) {
  DateFormatter dates(environment_.calendar(), DateFormatter::Style::longStyle, DateFormatter::Style::shortStyle);
  std::int64_t budget = kConversationBudget;
  std::string text;
  for (const auto& message : messages) {
    std::string to;
    for (const auto& recipient : message.to) {
      if (!to.empty()) to += ", ";
      to += recipient.formatted();
    }
    // With bodies of 40,000 and 800 characters, the first keeps 30,000 and leaves a budget of 0,
    // so the second gets the minimum of 500. The budget then stands at -500, which max() turns
    // into 500 again for the next message.
    auto kept = firstCharacters(bodyOf(message), std::max(kLeastBodyPerMessage, budget));
    budget -= kept.characters;
    if (!text.empty()) text += "\n\n-----\n\n";
    text += "From: " + senderText(message.from) + "\nTo: " + to + "\nDate: " + dates.string(message.date) +
            "\nSubject: " + message.subject + "\n\n" + kept.text;
  }
  return text;
}

// Keeps one formatter between calls and rebuilds it when the calendar's time zone, first weekday
// or locale has changed, so a running server follows the user's settings. The returned reference
// holds until the next rebuild.
const DateFormatter& MCPServer::listDates() {
  Calendar calendar = environment_.calendar();
  if (!listDates_ || listDatesCalendar_ != std::tuple(calendar.timeZoneID(), calendar.firstWeekday(), calendar.localeID())) {
    listDates_ = std::make_unique<DateFormatter>(calendar, DateFormatter::Style::medium, DateFormatter::Style::shortStyle);
    listDatesCalendar_ = {calendar.timeZoneID(), calendar.firstWeekday(), calendar.localeID()};
  }
  return *listDates_;
}

}  // namespace quillmere
