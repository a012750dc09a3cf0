/*
 * Builds the palette's rows from a PaletteState snapshot and narrows them by the typed text. build
 * adds the rows in a fixed order; filter keeps the ones whose lower-cased titles match, in that
 * order, and puts one search entry before or after them. A caller that keeps the list between
 * keystrokes can use foldedTitles, matching and searchEntry directly. The rows' actions share one
 * context and look at its model pointer when they run, so a model that has gone by then leaves
 * them without effect.
 */
#include "models/palette/CommandPalette.h"

#include <algorithm>
#include <utility>

#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/commands/Commands.h"
#include "text/SearchQuery.h"

namespace quillmere {

namespace {

// Both fields must match, because two accounts can hold the same thread key: a follow-up for
// "home" and "t1" does not count for "work" and "t1". A follow-up without a key matches no
// conversation that has one.
bool hasFollowUp(const PaletteState& state, const ThreadSummary& thread) {
  return std::any_of(state.followUps.begin(), state.followUps.end(), [&](const FollowUp& followUp) {
    return followUp.accountID == thread.accountID && followUp.threadKey == thread.threadKey;
  });
}

}  // namespace

// A new field that build reads has to be filled here, and its change signal connected in
// CommandPaletteModel::setApp, or the list kept there would not follow it.
PaletteState PaletteState::of(const AppModel& model) {
  PaletteState state;
  state.openThread = model.openThread();
  state.userFolders = model.userFolders();
  state.accounts = model.accounts();
  state.accountFilter = model.accountFilter();
  state.unreadOnly = model.unreadOnly();
  state.isTriaging = model.isTriaging();
  state.pinnedIDs = model.pinnedIDs();
  state.followUps = model.followUps();
  state.now = model.now();
  state.calendar = model.calendar();
  return state;
}

// The filters the search grammar read: "Search: " and its chips, first in
// the list; or the free text, searched as typed, last.
PaletteCommand CommandPalette::searchEntry(const PaletteState& state, const std::string& text,
                                           const std::shared_ptr<const PaletteContext>& context, bool& first) {
  const SearchQuery query = SearchQuery::parse(text, state.now, state.calendar);
  const std::vector<std::string> summary = query.summary(state.calendar);
  // Free terms take one part of the summary, so they need a second part to count as filters:
  // "from:anna budget" gives two parts and leads, "budget" gives one and goes last. Without terms
  // a single part is enough, as for "from:anna".
  first = query.terms.empty() ? !summary.empty() : summary.size() > 1;
  PaletteCommand entry{kSearchID, "", "magnifyingglass", PaletteCommand::kSearch, std::nullopt, [context, text] {
                         if (context->app) context->app->setSearchText(text);
                       }};
  if (first) {
    entry.title = "Search: ";
    for (size_t i = 0; i < summary.size(); ++i) entry.title += (i ? " \u00B7 " : "") + summary[i];
  } else {
    entry.title = "Search mail for \u201C" + text + "\u201D";
  }
  return entry;
}

std::vector<PaletteCommand> CommandPalette::build(const PaletteState& state,
                                                  const std::shared_ptr<const PaletteContext>& context) {
  std::vector<PaletteCommand> list;
  list.reserve(40 + state.userFolders.size() + state.accounts.size());
  auto add = [&](std::string id, std::string title, std::string symbol, std::optional<std::string> shortcut,
                 std::function<void()> run) {
    list.push_back({std::move(id), std::move(title), std::move(symbol), PaletteCommand::kActions, std::move(shortcut),
                    std::move(run)});
  };
  // Each command holds the context: one may run after the palette is gone.
  const std::shared_ptr<const PaletteContext>& c = context;
  // Wraps an action so that it is skipped once the model is destroyed; the QPointer in the context
  // is null by then.
  auto onModel = [c](std::function<void(AppModel&)> action) {
    return [c, action = std::move(action)] {
      if (c->app) action(*c->app);
    };
  };
  // Every conversation command acts on this copy, whatever opens later.
  const std::optional<ThreadSummary> open = state.openThread;
  // The scope points into the local copy, so it is good only during this call; the registry
  // actions below capture their own copy of the conversation instead.
  CommandScope scope{open ? &*open : nullptr, open && state.pinnedIDs.count(open->id()) > 0};
  scope.isTriaging = state.isTriaging;
  scope.hasFollowUp = open && hasFollowUp(state, *open);
  // A command of the registry as the palette shows it, offered only while
  // the registry enables it.
  auto addCommand = [&](CommandCall call) {
    if (!Commands::enabled(call.id, Surface::palette, scope)) return;
    const ShownCommand shown = Commands::shown(call.id, Surface::palette, scope);
    std::string id = shown.id;
    std::string title = shown.title;
    // Snooze is one command with several rows, so the option joins the id to keep the rows apart,
    // as in snooze.laterToday, and gives each its title.
    if (call.id == CommandID::snooze) {
      id += "." + std::string(rawValue(call.snoozeOption));
      title = Commands::snoozeTitle(call.snoozeOption, Surface::palette);
    }
    add(std::move(id), std::move(title), shown.symbol,
        shown.shortcut.empty() ? std::nullopt : std::optional<std::string>(shown.shortcut),
        [c, call, open] {
          if (c->app) Commands::run(*c->app, call, open, c->openSettings);
        });
  };

  // With no conversation open the registry lets only compose through here.
  for (CommandID id : {CommandID::compose, CommandID::reply, CommandID::replyAll, CommandID::forward,
                       CommandID::archive, CommandID::trash, CommandID::toggleStar, CommandID::toggleUnread})
    addCommand(CommandCall::plain(id));
  for (SnoozeOption option : EnumCases<SnoozeOption>::all) addCommand(CommandCall::snooze(option));
  for (Mailbox mailbox : EnumCases<Mailbox>::all) {
    add("go." + std::string(rawValue(mailbox)), "Go to " + std::string(title(mailbox)),
        std::string(outlineSymbol(mailbox)), std::nullopt, onModel([mailbox](AppModel& app) {
          // Out of any search and user folder first, so the list shows the mailbox whole.
          app.setSearchText("");
          app.setFolder(std::nullopt);
          app.setMailbox(mailbox);
        }));
  }
  for (const FolderRecord& folder : state.userFolders) {
    // The action holds a copy of the record, so it does not depend on the state's list staying
    // alive.
    add("folder." + std::to_string(folder.id), "Go to " + folder.displayPath(), "folder", std::nullopt,
        onModel([folder](AppModel& app) { app.showFolder(folder); }));
  }
  add("markAllRead", "Mark all as read", "envelope.open", std::nullopt,
      onModel([](AppModel& app) { app.markAllRead(); }));
  for (const Account& account : state.accounts) {
    add("account." + account.id, "Show only " + account.name, "person.crop.circle", std::nullopt,
        onModel([id = account.id](AppModel& app) { app.setAccountFilter(id); }));
  }
  if (state.accountFilter) {
    add("account.all", "Show all accounts", "person.2", std::nullopt,
        onModel([](AppModel& app) { app.setAccountFilter(std::nullopt); }));
  }
  // The title comes from the snapshot but the action flips the model's value at run time, so
  // running it twice turns the setting on and off again.
  add("unreadOnly", state.unreadOnly ? "Show all mail" : "Show unread only", "line.3.horizontal.decrease.circle",
      std::nullopt, onModel([](AppModel& app) { app.setUnreadOnly(!app.unreadOnly()); }));
  for (CommandID id : {CommandID::checkMail, CommandID::addAccount, CommandID::settings, CommandID::assistant,
                       CommandID::triage, CommandID::darkMode, CommandID::togglePin, CommandID::reminders,
                       CommandID::followUp})
    addCommand(CommandCall::plain(id));
  return list;
}

// Position i here belongs to commands[i], so the titles must be made again whenever the list or
// the locale changes.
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
                                                   const std::shared_ptr<const PaletteContext>& context) {
  const std::string text = Unicode::trimmingSpaces(query);
  if (text.empty()) return commands;
  const std::string& locale = state.calendar.localeID();
  std::vector<PaletteCommand> kept;
  // Each position occurs once, so no command is moved out twice, and the list passed in is not
  // read again afterwards.
  for (size_t i : matching(foldedTitles(commands, locale), text, locale)) kept.push_back(std::move(commands[i]));
  bool first = false;
  PaletteCommand entry = searchEntry(state, text, context, first);
  if (first) {
    kept.insert(kept.begin(), std::move(entry));
  } else {
    kept.push_back(std::move(entry));
  }
  return kept;
}

std::vector<PaletteCommand> CommandPalette::commands(const PaletteState& state, std::string_view query,
                                                     const std::shared_ptr<const PaletteContext>& context) {
  return filter(build(state, context), state, query, context);
}

}  // namespace quillmere
