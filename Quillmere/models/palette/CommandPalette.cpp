#include "models/palette/CommandPalette.h"

#include <algorithm>
#include <utility>

#include "base/Unicode.h"
#include "models/palette/MenuCommands.h"
#include "text/SearchQuery.h"

namespace quillmere {

namespace {

bool hasFollowUp(const PaletteState& state, const ThreadSummary& thread) {
  return std::any_of(state.followUps.begin(), state.followUps.end(), [&](const FollowUp& followUp) {
    return followUp.accountID == thread.accountID && followUp.threadKey == thread.threadKey;
  });
}

}  // namespace

// The filters the search grammar read: "Search: " and its chips, first in
// the list; or the free text, searched as typed, last.
PaletteCommand CommandPalette::searchEntry(const PaletteState& state, const std::string& text,
                                           const std::shared_ptr<PaletteTarget>& target, bool& first) {
  const SearchQuery query = SearchQuery::parse(text, state.now, state.calendar);
  const std::vector<std::string> summary = query.summary(state.calendar);
  first = query.terms.empty() ? !summary.empty() : summary.size() > 1;
  PaletteCommand entry{kSearchID, "", "magnifyingglass", PaletteCommand::kSearch, std::nullopt,
                       [target, text] { target->setSearchText(text); }};
  if (first) {
    entry.title = "Search: ";
    for (size_t i = 0; i < summary.size(); ++i) entry.title += (i ? " \u00B7 " : "") + summary[i];
  } else {
    entry.title = "Search mail for \u201C" + text + "\u201D";
  }
  return entry;
}

void CommandPalette::archiveThread(PaletteTarget& target, const ThreadSummary& thread) {
  target.move(thread, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
}

void CommandPalette::trashThread(PaletteTarget& target, const ThreadSummary& thread) {
  target.move(thread, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger);
}

std::vector<PaletteCommand> CommandPalette::build(const PaletteState& state,
                                                  const std::shared_ptr<PaletteTarget>& target) {
  std::vector<PaletteCommand> list;
  list.reserve(40 + state.userFolders.size() + state.accounts.size());
  auto add = [&](std::string id, std::string title, std::string symbol, std::optional<std::string> shortcut,
                 std::function<void()> run) {
    list.push_back({std::move(id), std::move(title), std::move(symbol), PaletteCommand::kActions, std::move(shortcut),
                    std::move(run)});
  };
  // Each command holds the target: one may run after the palette is gone.
  const std::shared_ptr<PaletteTarget>& t = target;
  // Every conversation command acts on this copy, whatever opens later.
  const std::optional<ThreadSummary> open = state.openThread;

  add("compose", "New message", "square.and.pencil", "C", [t] { t->newMessage(); });
  if (open) {
    const ThreadSummary thread = *open;
    add("reply", "Reply", "arrowshape.turn.up.left", "R", [t] { t->reply(false); });
    add("replyAll", "Reply all", "arrowshape.turn.up.left.2", "A", [t] { t->reply(true); });
    add("forward", "Forward", "arrowshape.turn.up.right", "F", [t] { t->forward(); });
    add("archive", "Archive conversation", "archivebox", "E", [t, thread] { archiveThread(*t, thread); });
    add("trash", "Delete conversation", "trash", "#", [t, thread] { trashThread(*t, thread); });
    add("star", thread.isStarred ? "Remove star" : "Star conversation", "star", "S",
        [t, thread] { t->toggleStar(thread); });
    add("unread", thread.isUnread ? "Mark as read" : "Mark as unread", "envelope.badge", "U",
        [t, thread] { t->toggleRead(thread); });
    for (SnoozeOption option : EnumCases<SnoozeOption>::all) {
      add("snooze." + std::string(rawValue(option)), "Snooze until " + Unicode::lowercased(title(option)), "clock",
          std::nullopt, [t, thread, option] { t->snooze(thread, option); });
    }
  }
  for (Mailbox mailbox : EnumCases<Mailbox>::all) {
    add("go." + std::string(rawValue(mailbox)), "Go to " + std::string(title(mailbox)),
        std::string(outlineSymbol(mailbox)), std::nullopt, [t, mailbox] {
          // Out of any search and user folder first, so the list shows the mailbox whole.
          t->setSearchText("");
          t->setFolder(std::nullopt);
          t->setMailbox(mailbox);
        });
  }
  for (const FolderRecord& folder : state.userFolders) {
    add("folder." + std::to_string(folder.id), "Go to " + folder.displayPath(), "folder", std::nullopt,
        [t, folder] { t->showFolder(folder); });
  }
  add("markAllRead", "Mark all as read", "envelope.open", std::nullopt, [t] { t->markAllRead(); });
  for (const Account& account : state.accounts) {
    add("account." + account.id, "Show only " + account.name, "person.crop.circle", std::nullopt,
        [t, id = account.id] { t->setAccountFilter(id); });
  }
  if (state.accountFilter) {
    add("account.all", "Show all accounts", "person.2", std::nullopt, [t] { t->setAccountFilter(std::nullopt); });
  }
  add("unreadOnly", state.unreadOnly ? "Show all mail" : "Show unread only", "line.3.horizontal.decrease.circle",
      std::nullopt, [t] { t->setUnreadOnly(!t->unreadOnly()); });
  add("sync", "Check for new mail", "arrow.clockwise", std::nullopt, [t] { t->checkForNewMail(); });
  add("addAccount", "Add account", "plus.circle", std::nullopt, [t] { t->startAddingAccount(); });
  add("settings", "Open settings", "gearshape", MenuCommands::kSettingsKey, [t] { t->openSettings(); });
  add("assistant", "Ask the assistant", "sparkles", MenuCommands::kAssistantKey, [t] { t->setShowsAssistant(true); });
  add("triage", state.isTriaging ? "Leave triage" : "Triage this list, one at a time", "rectangle.stack",
      MenuCommands::kTriageKey, [t] {
        if (t->isTriaging()) {
          t->setIsTriaging(false);
        } else {
          t->startTriage();
        }
      });
  add("dark", "Toggle dark mode", "circle.lefthalf.filled", std::nullopt, [t] { t->toggleDarkMode(); });
  if (open) {
    const ThreadSummary thread = *open;
    add("pin", state.pinnedIDs.count(thread.id()) ? "Unpin conversation" : "Pin conversation to top", "pin",
        std::nullopt, [t, thread] { t->togglePin(thread); });
    add("reminders", "Add conversation to Reminders", "checklist", std::nullopt,
        [t, thread] { t->addToReminders(thread); });
    if (!hasFollowUp(state, thread)) {
      add("followup", "Remind me in 3 days if no reply", "bell", std::nullopt,
          [t, thread] { t->setFollowUp(thread, FollowUpOption::threeDays); });
    }
  }
  return list;
}

std::vector<std::string> CommandPalette::foldedTitles(const std::vector<PaletteCommand>& commands,
                                                      const std::string& locale) {
  std::vector<std::string> folded;
  folded.reserve(commands.size());
  for (const auto& command : commands) folded.push_back(Unicode::lowercased(command.title, locale));
  return folded;
}

std::vector<size_t> CommandPalette::matching(const std::vector<std::string>& foldedTitles, std::string_view text,
                                             const std::string& locale) {
  const std::string needle = Unicode::lowercased(text, locale);
  std::vector<size_t> positions;
  for (size_t i = 0; i < foldedTitles.size(); ++i)
    if (foldedTitles[i].find(needle) != std::string::npos) positions.push_back(i);
  return positions;
}

std::vector<PaletteCommand> CommandPalette::filter(std::vector<PaletteCommand> commands, const PaletteState& state,
                                                   std::string_view query,
                                                   const std::shared_ptr<PaletteTarget>& target) {
  const std::string text = Unicode::trimmingSpaces(query);
  if (text.empty()) return commands;
  const std::string& locale = state.calendar.localeID();
  std::vector<PaletteCommand> kept;
  for (size_t i : matching(foldedTitles(commands, locale), text, locale)) kept.push_back(std::move(commands[i]));
  bool first = false;
  PaletteCommand entry = searchEntry(state, text, target, first);
  if (first) {
    kept.insert(kept.begin(), std::move(entry));
  } else {
    kept.push_back(std::move(entry));
  }
  return kept;
}

std::vector<PaletteCommand> CommandPalette::commands(const PaletteState& state, std::string_view query,
                                                     const std::shared_ptr<PaletteTarget>& target) {
  return filter(build(state, target), state, query, target);
}

}  // namespace quillmere
