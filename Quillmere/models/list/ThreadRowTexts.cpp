/*
 * Turns a conversation or a bundle of them into the strings, glyphs and buttons its row displays.
 * The functions keep no state: the caller passes in the current time, calendar and layout flags,
 * so equal inputs give equal texts as long as the formatters and command registry they call do
 * too. Names come from `displayName()`, dates from the shared formatters, button words from
 * `Commands` and codes from `SignInCode`; the choices made here are fallbacks, thresholds and
 * order.
 */
#include "models/list/ThreadRowTexts.h"

#include "models/base/DateTexts.h"
#include "models/commands/Commands.h"
#include "text/SignInCode.h"

namespace quillmere::ThreadRowTexts {

Address avatarAddress(const ThreadSummary& thread, bool showsRecipients) {
  if (showsRecipients) {
    // The emptiness check has to precede `front()`, which is undefined on an empty container; with
    // no recipients the sender's address is used even though recipients were asked for.
    auto recipients = thread.recipients();
    if (!recipients.empty()) return recipients.front();
  }
  return thread.sender;
}

std::string nameText(const ThreadSummary& thread, bool showsRecipients) {
  if (!showsRecipients) return thread.sender.displayName();
  const auto recipients = thread.recipients();
  if (recipients.empty()) return "No recipients";
  if (recipients.size() == 1) return recipients.front().displayName();
  // The first recipient is named, so only the others are counted: three recipients give "<first>
  // +2".
  return recipients.front().displayName() + " +" + std::to_string(recipients.size() - 1);
}

std::string subjectText(const std::string& subject) { return subject.empty() ? "(no subject)" : subject; }

std::string snippetText(const ThreadSummary& thread) { return thread.snippet.empty() ? " " : thread.snippet; }

std::string dateText(Date date, Date now, const Calendar& calendar) { return formatListDate(date, now, calendar); }

std::string countText(const ThreadSummary& thread, bool isCompact) {
  // Counts of 0 and 1 both give an empty string, as does any count in the compact layout.
  return !isCompact && thread.messageCount >= 2 ? std::to_string(thread.messageCount) : std::string();
}

std::optional<std::string> code(const ThreadSummary& thread, Date now) {
  // The limit itself is already too old: an age of 43199 seconds is still searched, 43200 is not.
  // A date after `now` gives a negative age and passes.
  if (now.secondsSince(thread.date) >= kCodeAge) return std::nullopt;
  return SignInCode::find(thread.subject, thread.snippet);
}

std::vector<Glyph> glyphs(const ThreadSummary& thread, bool isPinned) {
  std::vector<Glyph> shown;
  // The initialisers fill `Glyph` by position (symbol, points, medium, starTint), so reordering
  // its fields would change these rows.
  if (isPinned) shown.push_back({"pin.fill", 9.5, false, false});
  if (thread.hasAttachment) shown.push_back({"paperclip", 10.5, true, false});
  if (thread.isStarred) shown.push_back({"star.fill", 10.5, false, true});
  return shown;
}

std::vector<HoverButton> hoverButtons(const ThreadSummary& thread, bool showsInboxAction) {
  const CommandScope scope{&thread};
  std::vector<HoverButton> buttons;
  // List order is button order. Just the first slot depends on the caller; star and unread are
  // toggles whose wording `Commands::shown` picks from the thread in `scope`.
  for (CommandID id : {showsInboxAction ? CommandID::moveToInbox : CommandID::archive, CommandID::toggleStar,
                       CommandID::toggleUnread}) {
    ShownCommand shown = Commands::shown(id, Surface::hoverBar, scope);
    const bool starTint = id == CommandID::toggleStar && thread.isStarred;
    buttons.push_back({std::move(shown.symbol), starTint, std::move(shown.title), id});
  }
  return buttons;
}

std::string badgeHelp(const std::optional<std::string>& accountName) { return accountName.value_or(""); }

std::string badgeAccessibleLabel(const std::optional<std::string>& accountName) {
  return accountName ? "In " + *accountName : std::string();
}

std::string codeHelp(bool copied) { return copied ? "Copied" : "Copy code"; }

std::string codeAccessibleLabel(const std::string& code, bool copied) {
  return copied ? "Code copied" : "Copy code " + code;
}

std::string accessibleLabel(const ThreadSummary& thread, Date now, const Calendar& calendar) {
  return thread.sender.displayName() + ", " + thread.subject + ", " + formatRowDate(thread.date, now, calendar);
}

std::string accessibleValue(const ThreadSummary& thread) {
  std::string value;
  auto add = [&](bool present, const char* text) {
    if (!present) return;
    // The separator goes in front of an item once something is already there, so a skipped flag
    // leaves no stray comma: unread with an attachment gives "Unread, Has attachment".
    if (!value.empty()) value += ", ";
    value += text;
  };
  add(thread.isUnread, "Unread");
  add(thread.isStarred, "Starred");
  add(thread.hasAttachment, "Has attachment");
  return value;
}

int unreadCount(const ThreadTable::Bundle& bundle) {
  int unread = 0;
  for (const auto* thread : bundle.threads) unread += thread->isUnread ? 1 : 0;
  return unread;
}

std::string bundleSummary(const ThreadTable::Bundle& bundle) {
  const int unread = unreadCount(bundle);
  // Unread threads are counted over the whole bundle, while "more" leaves one out: five threads
  // with two unread give "2 new · 4 more from <name>".
  std::string more = std::to_string(bundle.threads.size() - 1) + " more from " + bundle.sender.displayName();
  return unread >= 1 ? std::to_string(unread) + " new \u00B7 " + more : more;
}

std::string bundleArchiveHelp(const ThreadTable::Bundle& bundle) {
  return "Archive all " + std::to_string(bundle.threads.size()) + " from " + bundle.sender.displayName();
}

std::string bundleAccessibleLabel(const ThreadTable::Bundle& bundle) {
  return std::to_string(bundle.threads.size()) + " conversations from " + bundle.sender.displayName();
}

std::string bundleAccessibleValue(const ThreadTable::Bundle& bundle) {
  return bundle.isExpanded ? "Expanded" : "Collapsed";
}

}  // namespace quillmere::ThreadRowTexts
