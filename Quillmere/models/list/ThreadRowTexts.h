#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Address.h"
#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "models/list/ThreadTable.h"
#include "text/Calendar.h"

// What the rows of the conversation table show, worked out from their
// values: names, fallbacks, dates, counts, glyphs, hover buttons, badges,
// sign-in codes and the texts for accessibility. Pure; any thread.
namespace quillmere::ThreadRowTexts {

// A sign-in code is looked for only in conversations younger than this (seconds).
constexpr double kCodeAge = 43200;

// The first recipient with `showsRecipients` and at least one, else the sender.
Address avatarAddress(const ThreadSummary& thread, bool showsRecipients);
// The sender's display name; with `showsRecipients` "No recipients", the
// one recipient's, or the first one's followed by " +" and how many more.
std::string nameText(const ThreadSummary& thread, bool showsRecipients);
// The subject, or "(no subject)".
std::string subjectText(const std::string& subject);
// The snippet, or " " so that its line keeps its height.
std::string snippetText(const ThreadSummary& thread);
// The time today and yesterday, else formatRowDate.
std::string dateText(Date date, Date now, const Calendar& calendar);
// The message count from 2 on, in the regular layout only; else "".
std::string countText(const ThreadSummary& thread, bool isCompact);
// The conversation's code, for one dated less than kCodeAge seconds
// before now (SignInCode::find of subject and snippet).
std::optional<std::string> code(const ThreadSummary& thread, Date now);

// A flag glyph of the name line: pinned, attachment, starred, in that order.
struct Glyph {
  std::string symbol;
  double points = 0;
  bool medium = false;
  bool starTint = false;  // drawn in the star colour, else the tertiary text colour
  bool operator==(const Glyph&) const = default;
};
std::vector<Glyph> glyphs(const ThreadSummary& thread, bool isPinned);

// The three hover buttons: archive or move to the inbox, star, read, in
// the command registry's hover-bar words.
struct HoverButton {
  std::string symbol;
  bool starTint = false;  // else the secondary text colour
  std::string label;      // help text and accessibility label
  CommandID action = CommandID::archive;
  bool operator==(const HoverButton&) const = default;
};
std::vector<HoverButton> hoverButtons(const ThreadSummary& thread, bool showsInboxAction);

// The badge's help text (the account name, or "") and accessibility label
// ("In <name>", or "").
std::string badgeHelp(const std::optional<std::string>& accountName);
std::string badgeAccessibleLabel(const std::optional<std::string>& accountName);

// The code pill's help text and accessibility label, before and after copying.
std::string codeHelp(bool copied);
std::string codeAccessibleLabel(const std::string& code, bool copied);

// The row for accessibility: "<sender>, <subject>, <row date>" and the
// present ones of "Unread", "Starred", "Has attachment".
std::string accessibleLabel(const ThreadSummary& thread, Date now, const Calendar& calendar);
std::string accessibleValue(const ThreadSummary& thread);

// The bundle row: the unread dot, and its summary ("<U> new · <n-1> more
// from <name>" or "<n-1> more from <name>"), archive help ("Archive all <n>
// from <name>") and accessibility ("<n> conversations from <name>";
// "Expanded" or "Collapsed").
int unreadCount(const ThreadTable::Bundle& bundle);
std::string bundleSummary(const ThreadTable::Bundle& bundle);
std::string bundleArchiveHelp(const ThreadTable::Bundle& bundle);
std::string bundleAccessibleLabel(const ThreadTable::Bundle& bundle);
std::string bundleAccessibleValue(const ThreadTable::Bundle& bundle);

}  // namespace quillmere::ThreadRowTexts
