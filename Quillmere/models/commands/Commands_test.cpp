// The command registry read alone: every command's name finds it again,
// and the words a surface shows follow the conversation's state.
#include "models/commands/Commands.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(Commands, EveryNameFindsItsCommand) {
  for (int i = 0; i <= static_cast<int>(CommandID::followUp); ++i) {
    const auto id = static_cast<CommandID>(i);
    EXPECT_EQ(Commands::of(id).id, id);
    EXPECT_EQ(Commands::named(rawValue(id)), id) << rawValue(id);
  }
  EXPECT_EQ(Commands::named("Archive"), std::nullopt);
  EXPECT_EQ(Commands::named(""), std::nullopt);
}

TEST(Commands, WordsFollowTheStateTheyFlip) {
  ThreadSummary thread;
  thread.isStarred = true;
  thread.isUnread = false;
  struct Case {
    CommandID id;
    Surface surface;
    bool pinned;
    const char* title;
    const char* symbol;
  };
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
    const ShownCommand shown = Commands::shown(c.id, c.surface, CommandScope{&thread, c.pinned});
    EXPECT_EQ(shown.title, c.title) << rawValue(c.id);
    EXPECT_EQ(shown.symbol, c.symbol) << rawValue(c.id);
  }
  EXPECT_EQ(Commands::shown(CommandID::trash, Surface::menuBar).id, "delete");
  EXPECT_FALSE(Commands::offers(CommandID::trash, Surface::swipe));
  EXPECT_EQ(Commands::snoozeTitle(SnoozeOption::nextWeek, Surface::palette), "Snooze until next week");
  EXPECT_EQ(Commands::snoozeTitle(SnoozeOption::nextWeek, Surface::menuBar), "Next week");
}

}  // namespace
}  // namespace quillmere
