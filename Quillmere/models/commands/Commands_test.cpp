// The command registry read alone: every command's name finds it again,
// and the words a surface shows follow the conversation's state.
#include "models/commands/Commands.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(Commands, EveryNameFindsItsCommand) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    // Relies on the ids running from 0 to kCommandCount - 1 without gaps, as the table's index
    // does.
    const auto id = static_cast<CommandID>(i);
    EXPECT_EQ(Commands::of(id).id, id);
    EXPECT_EQ(Commands::named(rawValue(id)), id) << rawValue(id);
  }
  // Names match by exact case, and empty text must not match a row.
  EXPECT_EQ(Commands::named("Archive"), std::nullopt);
  EXPECT_EQ(Commands::named(""), std::nullopt);
}

// A surface's own ids (a notification's "read", the menu bar's "delete")
// find the command it offers under them, and nothing it does not offer.
TEST(Commands, ASurfacesOwnIdFindsItsCommand) {
  struct Case {
    const char* id;
    Surface surface;
    std::optional<CommandID> command;
  };
  // The absent results cover two different reasons. "reply" on a notification and "copy" in the
  // palette name commands those surfaces do not offer, while "trash" in the menu bar is offered
  // but goes by its own id, "delete".
  const Case cases[] = {
      {"archive", Surface::notification, CommandID::archive},
      {"read", Surface::notification, CommandID::toggleUnread},
      {"copy", Surface::notification, CommandID::copyCode},
      {"reply", Surface::notification, std::nullopt},
      {"reply", Surface::answer, CommandID::reply},
      {"archive", Surface::answer, CommandID::archive},
      {"read", Surface::toolbar, CommandID::toggleUnread},
      {"delete", Surface::menuBar, CommandID::trash},
      {"trash", Surface::menuBar, std::nullopt},
      {"copy", Surface::palette, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Commands::onSurface(c.id, c.surface), c.command) << c.id << " on " << static_cast<int>(c.surface);
  // The default scope has no thread. This label has no "on" title either, so the words stay the
  // same whatever the conversation's state.
  EXPECT_EQ(Commands::shown(CommandID::toggleUnread, Surface::notification).title, "Mark as Read");
}

TEST(Commands, WordsFollowTheStateTheyFlip) {
  ThreadSummary thread;
  // Starred but read, so one thread exercises both sides: the star rows expect their "on" words
  // and the unread rows their plain ones.
  thread.isStarred = true;
  thread.isUnread = false;
  struct Case {
    CommandID id;
    Surface surface;
    bool pinned;
    const char* title;
    const char* symbol;
  };
  // The same starred thread gives three different wordings, one for each surface. In the palette
  // the symbol stays "star" because both states name it. Archive has no `isOn`, so its words must
  // not react to the star.
  const Case cases[] = {
      {CommandID::toggleStar, Surface::palette, false, "Remove star", "star"},
      {CommandID::toggleStar, Surface::rowMenu, false, "Remove Star", "star.slash"},
      {CommandID::toggleStar, Surface::hoverBar, false, "Unstar", "star.fill"},
      {CommandID::toggleUnread, Surface::palette, false, "Mark as unread", "envelope.badge"},
      {CommandID::toggleUnread, Surface::swipe, false, "Unread", "envelope.badge.fill"},
      {CommandID::togglePin, Surface::palette, true, "Unpin conversation", "pin"},
      {CommandID::togglePin, Surface::rowMenu, false, "Pin to Top", "pin"},
      {CommandID::archive, Surface::swipe, false, "Archive", "archivebox.fill"},
  };
  for (const auto& c : cases) {
    // The scope keeps a pointer to `thread`, so the thread has to outlive it. Pin state goes in
    // beside the thread because the `pinned` predicate reads the scope.
    const ShownCommand shown = Commands::shown(c.id, c.surface, CommandScope{&thread, c.pinned});
    EXPECT_EQ(shown.title, c.title) << rawValue(c.id);
    EXPECT_EQ(shown.symbol, c.symbol) << rawValue(c.id);
  }
  // The menu bar label sets its own id, which wins over the command's name "trash".
  EXPECT_EQ(Commands::shown(CommandID::trash, Surface::menuBar).id, "delete");
  EXPECT_FALSE(Commands::offers(CommandID::trash, Surface::swipe));
  // The same option in two forms: lowercased after the palette's prefix, and as its bare title
  // elsewhere.
  EXPECT_EQ(Commands::snoozeTitle(SnoozeOption::nextWeek, Surface::palette), "Snooze until next week");
  EXPECT_EQ(Commands::snoozeTitle(SnoozeOption::nextWeek, Surface::menuBar), "Next week");
}

TEST(Commands, EachSurfaceEnablesACommandByItsOneRule) {
  ThreadSummary thread;
  const CommandScope open{&thread};
  const CommandScope none{};
  CommandScope onboarding{};
  // Isolates the main phase rule: commands that need nothing must stay enabled here, and those
  // that need the main phase must not, unless their label is kept enabled.
  onboarding.isMainPhase = false;
  // Has a conversation on purpose, so a refusal can come just from `hasFollowUp` and not from a
  // missing thread.
  CommandScope followedUp{&thread};
  followedUp.hasFollowUp = true;
  struct Case {
    CommandID id;
    Surface surface;
    // Held by reference, so the scopes above must be declared before the cases and outlive them.
    const CommandScope& scope;
    bool enabled;
  };
  // Pairs that differ in one thing show which rule decides. Compose while onboarding is off in the
  // menu bar but on in the palette, whose label is kept enabled; archive without a conversation is
  // the reverse. followUp is refused on both surfaces that offer it once a follow-up exists.
  const Case cases[] = {
      {CommandID::snooze, Surface::menuBar, none, false},
      {CommandID::snooze, Surface::menuBar, open, true},
      {CommandID::archive, Surface::menuBar, none, true},  // kept enabled; does nothing
      {CommandID::archive, Surface::palette, none, false},
      {CommandID::archive, Surface::palette, open, true},
      {CommandID::compose, Surface::menuBar, onboarding, false},
      {CommandID::compose, Surface::palette, onboarding, true},
      {CommandID::triage, Surface::menuBar, onboarding, false},
      {CommandID::assistant, Surface::menuBar, onboarding, false},
      {CommandID::darkMode, Surface::menuBar, onboarding, true},
      {CommandID::addAccount, Surface::menuBar, onboarding, true},
      {CommandID::checkMail, Surface::menuBar, onboarding, true},
      {CommandID::followUp, Surface::palette, open, true},
      {CommandID::followUp, Surface::palette, followedUp, false},
      {CommandID::followUp, Surface::toolbar, followedUp, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Commands::enabled(c.id, c.surface, c.scope), c.enabled)
        << rawValue(c.id) << " on surface " << static_cast<int>(c.surface);
  EXPECT_TRUE(Commands::actsOnConversation(CommandID::archive));
  // Compose needs the main phase and darkMode needs nothing, so these two check both kinds of need
  // that do not involve a conversation.
  EXPECT_FALSE(Commands::actsOnConversation(CommandID::compose));
  EXPECT_FALSE(Commands::actsOnConversation(CommandID::darkMode));
}

}  // namespace
}  // namespace quillmere
