/*
 * Keeps the commands in one compile-time table, a row for each command and a column for each
 * surface, and works out from it what a surface shows, whether an item is enabled and which
 * command an id means. Lookups either index a row through `of` or scan the rows in order. Acting
 * is separate: `run`, `runOnSelection`, `runFromNotification` and `runOnAnswer` switch on the id
 * and hand the work to AppModel. The table is constant and no other state is kept here. A surface
 * passes its current state in a CommandScope, so words and enabling are computed afresh on each
 * call.
 */
#include "models/commands/Commands.h"

#include <algorithm>

#include "base/Unicode.h"
#include "models/app/AppModel.h"

namespace quillmere {

namespace {

// These predicates fill the `isOn` slot of the table. A scope may hold no conversation, so the two
// that read the thread test the pointer first and count as off without one, which leaves the plain
// words showing.
bool starred(const CommandScope& scope) { return scope.thread && scope.thread->isStarred; }
// On means the mail is unread, so the "on" words of toggleUnread are the ones that offer to read
// it: "Mark as read" shows while `isUnread` is true, "Mark as unread" otherwise.
bool unread(const CommandScope& scope) { return scope.thread && scope.thread->isUnread; }
// This and the next two read the scope itself, not the thread, so they can be on with no
// conversation present.
bool pinned(const CommandScope& scope) { return scope.isPinned; }
bool labels(const CommandScope& scope) { return scope.usesLabels; }
bool triaging(const CommandScope& scope) { return scope.isTriaging; }

// Keys the palette names in its hints and the menu bar binds.
constexpr std::string_view kSettingsKey = "Ctrl+,";
// Each of these constants is used in both the palette and the menu bar column of its row, so the
// hint and the bound key change together.
constexpr std::string_view kAssistantKey = "Ctrl+J";
constexpr std::string_view kTriageKey = "Ctrl+Shift+T";

// Surfaces in Surface order: palette, menu bar, row menu, swipe, hover bar,
// toolbar, assistant, notification, answer; the ones left out do not offer
// the command.
using L = CommandLabel;
using N = CommandNeed;
// Fills the place of a surface that does not offer the command. Its empty title is what `offers`
// tests, so a label meant to be shown must have a title.
constexpr L none{};

// A label's values are, in order: title, symbol, "on" title, "on" symbol, shortcut, the surface's
// own id, and the flag that keeps it enabled regardless of need. Position in the inner list picks
// the surface, so a gap in the middle needs `none`, while surfaces left off the end are
// value-initialized and equally not offered. In the moveTo row the third place is the row menu, so
// that is the one surface offering it.
constexpr std::array<Command, kCommandCount> kCommands = {{
    {CommandID::compose, "compose", N::mainPhase, nullptr,
     {L{"New message", "square.and.pencil", {}, {}, "C", "compose", true},
      L{"New Message", {}, {}, {}, "Ctrl+N", "newMessage"},
      none, none, none, none}},
    {CommandID::snooze, "snooze", N::conversation, nullptr,
     {L{"Snooze", "clock", {}, {}, {}, "snooze"}, L{"Snooze", {}, {}, {}, {}, "snooze"}, L{"Snooze", "clock"},
      L{"Snooze", "clock.fill"}, none, L{"Snooze", "clock", {}, {}, {}, "snooze"}}},
    {CommandID::moveTo, "moveTo", N::conversation, nullptr, {none, none, L{"Move To", "folder"}, none, none, none}},
    {CommandID::label, "label", N::conversation, nullptr, {none, none, L{"Add Label", "tag"}, none, none, none}},
    {CommandID::copyCode, "copyCode", N::conversation, nullptr,
     {none, none, none, none, none, none, none, L{"Copy Code", {}, {}, {}, {}, "copy"}}},
    {CommandID::archive, "archive", N::conversation, nullptr,
     {L{"Archive conversation", "archivebox", {}, {}, "E", "archive"},
      L{"Archive", {}, {}, {}, "Ctrl+Alt+A", "archive", true},
      L{"Archive", "archivebox"}, L{"Archive", "archivebox.fill"}, L{"Archive (E)", "archivebox"},
      L{"Archive", "archivebox"}, L{"Archive this conversation", "archivebox", {}, {}, {}, "archive"},
      L{"Archive", {}, {}, {}, {}, "archive"}, L{"Archive", "archivebox", {}, {}, {}, "archive"}}},
    {CommandID::trash, "trash", N::conversation, nullptr,
     {L{"Delete conversation", "trash", {}, {}, "#", "trash"},
      L{"Delete", {}, {}, {}, "Ctrl+Backspace", "delete", true},
      L{"Delete", "trash"}, none, none, L{"Delete", "trash"}}},
    {CommandID::toggleUnread, "toggleUnread", N::conversation, unread,
     {L{"Mark as unread", "envelope.badge", "Mark as read", "envelope.badge", "U", "unread"},
      L{"Mark as Unread", {}, "Mark as Read", {}, "Ctrl+Shift+U", "markRead", true},
      L{"Mark as Unread", "envelope.badge", "Mark as Read", "envelope.open"},
      L{"Unread", "envelope.badge.fill", "Read", "envelope.open.fill"},
      L{"Mark as unread (U)", "envelope.badge", "Mark as read (U)", "envelope.open"},
      L{"Mark as Unread", "envelope.badge", "Mark as Read", "envelope.open", {}, "read"}, none,
      // A notification's mail is unread: its button only ever reads it.
      L{"Mark as Read", {}, {}, {}, {}, "read"}}},
    {CommandID::toggleStar, "toggleStar", N::conversation, starred,
     {L{"Star conversation", "star", "Remove star", "star", "S", "star"},
      L{"Star", {}, "Remove Star", {}, "Ctrl+Shift+L", "star", true}, L{"Star", "star", "Remove Star", "star.slash"},
      none, L{"Star (S)", "star", "Unstar", "star.fill"}, L{"Star", "star", "Remove Star", "star.slash", {}, "star"}}},
    {CommandID::togglePin, "togglePin", N::conversation, pinned,
     {L{"Pin conversation to top", "pin", "Unpin conversation", "pin", {}, "pin"}, none,
      L{"Pin to Top", "pin", "Unpin", "pin.slash"}, none, none, L{"Pin to Top", {}, "Unpin", {}, {}, "pin"}}},
    {CommandID::moveToInbox, "moveToInbox", N::conversation, nullptr,
     {none, none, L{"Move to Inbox", "tray"}, L{"Inbox", "tray.and.arrow.down.fill"},
      L{"Move to Inbox", "tray.and.arrow.down"}, L{"Move to Inbox", "tray.and.arrow.down"}}},
    {CommandID::junk, "junk", N::conversation, nullptr,
     {none, none, L{"Mark as Junk", "xmark.bin"}, none, none, L{"Junk", {}, {}, {}, {}, "junk"}}},
    {CommandID::newFolder, "newFolder", N::conversation, labels,
     {none, none, L{"New Folder\u2026", "folder.badge.plus", "New Label\u2026", "plus"}, none, none,
      L{"New Folder\u2026", {}, "New Label\u2026", {}, {}, "newFolder"}}},
    {CommandID::reply, "reply", N::conversation, nullptr,
     {L{"Reply", "arrowshape.turn.up.left", {}, {}, "R", "reply"}, L{"Reply", {}, {}, {}, "Ctrl+R", "reply", true},
      none, none, none, L{"Reply", "arrowshape.turn.up.left", {}, {}, {}, "reply"}, none, none,
      L{"Reply", "arrowshape.turn.up.left", {}, {}, {}, "reply"}}},
    {CommandID::replyAll, "replyAll", N::conversation, nullptr,
     {L{"Reply all", "arrowshape.turn.up.left.2", {}, {}, "A", "replyAll"},
      L{"Reply All", {}, {}, {}, "Ctrl+Shift+R", "replyAll", true}, none, none, none,
      L{"Reply All", "arrowshape.turn.up.left.2", {}, {}, {}, "replyAll"}}},
    {CommandID::forward, "forward", N::conversation, nullptr,
     {L{"Forward", "arrowshape.turn.up.right", {}, {}, "F", "forward"},
      L{"Forward", {}, {}, {}, "Ctrl+Shift+F", "forward", true}, none, none, none,
      L{"Forward", "arrowshape.turn.up.right", {}, {}, {}, "forward"}}},
    {CommandID::reminders, "reminders", N::conversation, nullptr,
     {L{"Add conversation to Reminders", "checklist", {}, {}, {}, "reminders"}, none, none, none, none,
      L{"Add to Reminders", {}, {}, {}, {}, "reminders"}}},
    {CommandID::followUp, "followUp", N::noFollowUp, nullptr,
     {L{"Remind me in 3 days if no reply", "bell", {}, {}, {}, "followup"}, none, none, none, none,
      L{"Remind Me If No Reply", {}, {}, {}, {}, "followUp"}}},
    {CommandID::checkMail, "checkMail", N::nothing, nullptr,
     {L{"Check for new mail", "arrow.clockwise", {}, {}, {}, "sync"},
      L{"Check for New Mail", {}, {}, {}, "Ctrl+Shift+N", "checkMail"}}},
    {CommandID::addAccount, "addAccount", N::nothing, nullptr,
     {L{"Add account", "plus.circle", {}, {}, {}, "addAccount"}, L{"Add Account\u2026", {}, {}, {}, {}, "addAccount"}}},
    {CommandID::settings, "settings", N::nothing, nullptr,
     {L{"Open settings", "gearshape", {}, {}, kSettingsKey, "settings"},
      L{"Settings\u2026", {}, {}, {}, kSettingsKey, "settings"}}},
    {CommandID::assistant, "assistant", N::mainPhase, nullptr,
     {L{"Ask the assistant", "sparkles", {}, {}, kAssistantKey, "assistant", true},
      L{"Assistant", {}, {}, {}, kAssistantKey, "assistant"}}},
    {CommandID::triage, "triage", N::mainPhase, triaging,
     {L{"Triage this list, one at a time", "rectangle.stack", "Leave triage", {}, kTriageKey, "triage", true},
      L{"Triage", {}, "Leave Triage", {}, kTriageKey, "triage"}}},
    {CommandID::darkMode, "darkMode", N::nothing, nullptr,
     {L{"Toggle dark mode", "circle.lefthalf.filled", {}, {}, {}, "dark"},
      L{"Toggle Dark Mode", {}, {}, {}, {}, "toggleDarkMode"}}},
}};

// The table is in CommandID order: `of` indexes it.
constexpr bool inOrder() {
  // Catches a missing row as well as a swapped one. If the list were one short, the array would
  // fill its last place with a value-initialized row whose id is 0, which does not match that
  // index, and the build would stop.
  for (size_t i = 0; i < kCommands.size(); ++i)
    if (static_cast<size_t>(kCommands[i].id) != i) return false;
  return true;
}
static_assert(inOrder(), "kCommands must list the commands in CommandID order");

// The moves to a folder of a role, with their toasts: the sentence for
// one conversation, the prefix of the count for many.
struct RoleMove {
  // The destination is a role, not a particular folder; both the single and the bulk move pass it
  // on to the model.
  FolderRole role;
  const char* message;
  // Ends in a space because the count is put straight after it.
  const char* bulkPrefix;
  const char* symbol;
  // Used for a single conversation; the bulk path passes role, prefix and symbol but no tone.
  Tone tone;
};
constexpr RoleMove kArchive{FolderRole::archive, "Archived", "Archived ", "archivebox.fill", Tone::success};
constexpr RoleMove kTrash{FolderRole::trash, "Moved to Trash", "Moved to Trash ", "trash.fill", Tone::danger};
constexpr RoleMove kJunk{FolderRole::junk, "Marked as junk", "Marked as junk ", "xmark.bin.fill", Tone::neutral};

// Gives archive, trash and junk one route for a single conversation, so they differ just in the
// RoleMove they pass.
void moveToRole(AppModel& app, const ThreadSummary& thread, const RoleMove& how) {
  app.move(thread, how.role, how.message, how.symbol, how.tone);
}

}  // namespace

// Indexes without a bounds check, so `id` must be a real enumerator. The reference is to static
// data and stays valid for the whole run.
const Command& Commands::of(CommandID id) { return kCommands[static_cast<size_t>(id)]; }

std::string_view rawValue(CommandID id) { return Commands::of(id).name; }

// Compares the whole name exactly, case included: "archive" is found, "Archive" is not. Empty text
// finds nothing because each row has a name.
std::optional<CommandID> Commands::named(std::string_view name) {
  for (const auto& command : kCommands)
    if (command.name == name) return command.id;
  return std::nullopt;
}

// The `offers` test matters because `shown` falls back to the command's name when a label has no
// id. Without it, "reply" on a notification would match the reply row through that fallback,
// though the notification has no such button. Where a label sets its own id, that replaces the
// name: in the menu bar "delete" finds trash and "trash" finds nothing. If two rows shared an id
// on one surface, the earlier row would win.
std::optional<CommandID> Commands::onSurface(std::string_view id, Surface surface) {
  for (const auto& command : kCommands)
    if (offers(command.id, surface) && shown(command.id, surface).id == id) return command.id;
  return std::nullopt;
}

bool Commands::offers(CommandID id, Surface surface) {
  return !of(id).labels[static_cast<size_t>(surface)].title.empty();
}

// `noFollowUp` counts as well, since it is the conversation need with one more condition; followUp
// is the row that uses it.
bool Commands::actsOnConversation(CommandID id) {
  const CommandNeed need = of(id).need;
  return need == CommandNeed::conversation || need == CommandNeed::noFollowUp;
}

bool Commands::enabled(CommandID id, Surface surface, const CommandScope& scope) {
  const Command& command = of(id);
  // Comes before the need is looked at, so it overrides it. Archive in the menu bar is enabled
  // with no conversation, and `run` then returns without acting. This does not ask whether the
  // surface offers the command; that is for `offers`.
  if (command.labels[static_cast<size_t>(surface)].always) return true;
  switch (command.need) {
    case CommandNeed::nothing: return true;
    case CommandNeed::mainPhase: return scope.isMainPhase;
    case CommandNeed::conversation: return scope.thread != nullptr;
    case CommandNeed::noFollowUp: return scope.thread != nullptr && !scope.hasFollowUp;
  }
  // Reached just for a value outside the enumerators above; such a need counts as not met.
  return false;
}

ShownCommand Commands::shown(CommandID id, Surface surface, const CommandScope& scope) {
  const Command& command = of(id);
  const CommandLabel& label = command.labels[static_cast<size_t>(surface)];
  // Most rows have a null `isOn`, so the pointer is tested before the call.
  const bool on = command.isOn && command.isOn(scope);
  // Title and symbol fall back separately when the "on" value is empty. While triaging, the
  // palette shows "Leave triage" but keeps "rectangle.stack", as that label has no "on" symbol.
  // The id and shortcut do not depend on the scope, which lets `onSurface` call this with a
  // default one.
  return ShownCommand{std::string(label.id.empty() ? command.name : label.id),
                      std::string(on && !label.onTitle.empty() ? label.onTitle : label.title),
                      std::string(on && !label.onSymbol.empty() ? label.onSymbol : label.symbol),
                      std::string(label.shortcut)};
}

std::string Commands::snoozeTitle(SnoozeOption option, Surface surface) {
  // The title is lowercased because it lands mid-sentence: "Next week" becomes "Snooze until next
  // week".
  if (surface == Surface::palette) return "Snooze until " + Unicode::lowercased(title(option));
  return std::string(title(option));
}

// Works in two passes. The first switch handles commands that need no conversation passed in and
// returns; what is left must have `thread`, and the second switch acts on it. A new command that
// works without a conversation belongs in the first pass, or the check between them will stop it.
void Commands::run(AppModel& app, const CommandCall& call, std::optional<ThreadSummary> thread,
                   const std::function<void()>& openSettings) {
  switch (call.id) {
    case CommandID::compose: return app.newMessage();
    case CommandID::reply: return app.reply(false);
    case CommandID::replyAll: return app.reply(true);
    case CommandID::forward: return app.forward();
    // Without an engine (no account, demo mode) there is nothing to check.
    case CommandID::checkMail:
      if (const auto& engine = app.engine()) engine->nudge(std::nullopt, true);
      return;
    case CommandID::addAccount: return app.startAddingAccount();
    case CommandID::settings:
      // Calling an empty std::function throws, and the parameter is empty by default.
      if (openSettings) openSettings();
      return;
    // Opens the assistant and does not toggle it, unlike triage below, which leaves when it is
    // already on.
    case CommandID::assistant: return app.setShowsAssistant(true);
    case CommandID::triage: return app.isTriaging() ? app.setIsTriaging(false) : app.startTriage();
    case CommandID::darkMode: return app.toggleDarkMode();
    default: break;
  }
  // Also covers menu items kept enabled without a conversation, such as archive.
  if (!thread) return;
  const ThreadSummary& t = *thread;
  switch (call.id) {
    case CommandID::snooze: return app.snooze(t, call.snoozeOption);
    case CommandID::moveTo:
      // The destination travels in the call, so a moveTo or label call without a folder does
      // nothing.
      if (call.folder) app.move(t, *call.folder);
      return;
    case CommandID::label:
      if (call.folder) app.addLabel(*call.folder, t);
      return;
    // Hands the archive over as a callable, so the model decides when to run it and it takes the
    // same route as the archive command itself.
    case CommandID::copyCode: return app.copyCode(call.code, t, onConversation(CommandID::archive));
    case CommandID::archive: return moveToRole(app, t, kArchive);
    case CommandID::trash: return moveToRole(app, t, kTrash);
    case CommandID::junk: return moveToRole(app, t, kJunk);
    case CommandID::toggleUnread: return app.toggleRead(t);
    case CommandID::toggleStar: return app.toggleStar(t);
    case CommandID::togglePin: return app.togglePin(t);
    case CommandID::moveToInbox: return app.moveToInbox(t);
    case CommandID::newFolder:
      return app.setFolderSheet(FolderSheet{FolderSheet::Create{t.accountID, std::nullopt, t}});
    case CommandID::reminders: return app.addToReminders(t);
    case CommandID::followUp: return app.setFollowUp(t, call.followUpOption);
    // Handled by the first switch and listed here so that this one needs no `default`; a compiler
    // that checks enum switches can then point out a new command with no case.
    case CommandID::compose:
    case CommandID::reply:
    case CommandID::replyAll:
    case CommandID::forward:
    case CommandID::checkMail:
    case CommandID::addAccount:
    case CommandID::settings:
    case CommandID::assistant:
    case CommandID::triage:
    case CommandID::darkMode: return;
  }
}

bool Commands::runOnSelection(AppModel& app, CommandID id) {
  switch (id) {
    case CommandID::archive: app.moveSelected(kArchive.role, kArchive.bulkPrefix, kArchive.symbol); return true;
    case CommandID::trash: app.moveSelected(kTrash.role, kTrash.bulkPrefix, kTrash.symbol); return true;
    case CommandID::toggleUnread: {
      // Kept in a local so that `begin` and `end` come from the same container. With one unread
      // conversation among three, `any_of` gives true and the whole selection is marked read; with
      // none unread it gives false.
      const auto selected = app.selectedThreads();
      app.markSelected(std::any_of(selected.begin(), selected.end(), [](const auto& t) { return t.isUnread; }));
      return true;
    }
    case CommandID::toggleStar: app.toggleStarSelected(); return true;
    default: return false;
  }
}

std::function<void(AppModel&, const ThreadSummary&)> Commands::onConversation(CommandID id) {
  // Captures the id by value, so the callable can outlive this call. It passes no `openSettings`,
  // so a settings step would do nothing.
  return [id](AppModel& app, const ThreadSummary& thread) { run(app, CommandCall::plain(id), thread); };
}

bool Commands::runFromNotification(AppModel& app, CommandID id, const std::string& accountID,
                                   const std::string& threadKey, const std::string& code) {
  // True means the command has a form here, not that the write succeeded; the results of the
  // model's calls are not looked at.
  switch (id) {
    case CommandID::archive: app.archive(accountID, threadKey); return true;
    // Calls `markRead` and not the toggle that `run` uses, so pressing the button on mail already
    // read does not turn it unread.
    case CommandID::toggleUnread: app.markRead(accountID, threadKey); return true;
    // The application is not brought forward: no toast, no archive.
    case CommandID::copyCode: app.desktop().copyToClipboard(Unicode::removingWhiteSpace(code)); return true;
    default: return false;
  }
}

std::set<std::string> Commands::runOnAnswer(AppModel& app, CommandID id, const std::vector<ThreadSummary>& threads) {
  // `front` on an empty vector is undefined, so this must come before the switch.
  if (threads.empty()) return {};
  switch (id) {
    case CommandID::reply: app.reply(threads.front()); return {};
    // The one case that can return ids; an empty set from the others does not tell whether
    // anything ran.
    case CommandID::archive: return app.archiveAll(threads);
    default: return {};
  }
}

}  // namespace quillmere
