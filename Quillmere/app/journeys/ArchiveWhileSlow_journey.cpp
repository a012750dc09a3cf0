// Archive on a slow server: the person archives a conversation with `e`
// while the server holds the answer to the move for 4 s, opens Archive about
// a second later (from the sidebar or the command palette), and sees the
// conversation there at once, not only once the answer came. Also on a
// server laid out under "INBOX." with ".", on one without MOVE (the COPY's
// answer held), and after the application was closed while the move was on
// its way and started again. Each run prints its figures (the load, and
// when the conversation showed) on a line starting with ARCHIVE-FIGURES.
#include <QQuickItem>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/journeys/Journey.h"
#include "net/imap/ImapClient.h"
#include "store/Store.h"
#include "tests/support/ImapTap.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double loadAverage() {
  std::ifstream file("/proc/loadavg");
  double one = 0;
  file >> one;
  return one;
}

long long millisecondsSince(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

struct ArchiveCase {
  const char* name;
  bool byPalette;         // else the sidebar's Archive row
  char separator;
  const char* prefix;
  bool withoutMove;       // the server copies, marks and expunges
  bool restarted;         // closed while the move is on its way, started again
};

class ArchiveJourney : public Journey {
 protected:
  // The list pane shows its empty state instead of the table.
  bool emptyStateShows() const {
    return findVisible(window()->contentItem(),
                       [](QQuickItem* item) { return item->objectName() == QLatin1String("emptyList"); });
  }
};

class ArchiveWhileSlowJourney : public ArchiveJourney, public ::testing::WithParamInterface<ArchiveCase> {
 protected:
  ~ArchiveWhileSlowJourney() override {
    if (tap) tap->holdReplies("", 0ms);
  }

  // Starts with the inbox reached through a tap without TLS, so that the
  // answer to the move can be held.
  void startThroughTap(const std::vector<std::string>& inbox) {
    Dovecot::Options server;
    server.separator = GetParam().separator;
    server.prefix = GetParam().prefix;
    if (GetParam().withoutMove) server.removedCapabilities = {"MOVE"};
    start(inbox,
          [&](Account& alice, AppModel::Options&) {
            tap = std::make_unique<ImapTap>(dovecot().imapPort());
            alice.imapPort = tap->port();
            alice.imapSecurity = ConnectionSecurity::plain;
          },
          server);
  }
  const char* heldVerb() const { return GetParam().withoutMove ? "UID COPY" : "UID MOVE"; }

  bool listsInModel(const std::string& subject) const {
    for (const auto& thread : model().threads())
      if (thread.subject == subject) return true;
    return false;
  }
  // The conversation's row drawn in the table, and no empty state beside it.
  bool onScreen(const std::string& subject) const {
    if (emptyStateShows()) return false;
    QQuickItem* cell = tableRow(subject);
    return cell && cell->isVisible();
  }
  bool moveOnItsWay() const {
    return model().store()->writer().read(
        [](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM op WHERE kind = 'move'").value_or(0) > 0; });
  }
  size_t inServerArchive() {
    auto other = dovecot().signedIn("alice");
    return other->examine(std::string(GetParam().prefix) + "Archive").messageCount;
  }

  void openArchive() {
    if (GetParam().byPalette) {
      key("ctrl+k");
      ASSERT_TRUE(waitFor([&] { return model().isPaletteOpen(); })) << "the palette did not open";
      ASSERT_TRUE(item(QStringLiteral("paletteField"), 3s));
      type("Go to Archive");
      waitFor([] { return false; }, 200ms);
      key("Return");
    } else {
      click(item(QStringLiteral("mailbox-archive")));
    }
  }

  std::unique_ptr<ImapTap> tap;
};

TEST_P(ArchiveWhileSlowJourney, ArchiveOpenedASecondLaterListsTheConversation) {
  const std::string subject = "Lunch on Friday";
  ASSERT_NO_FATAL_FAILURE(startThroughTap({message(1, "Amanda Reyes <amanda@example.com>", subject),
                                           message(2, "Ben Ode <ben@example.com>", "Flight details")}));
  // Archive is under More in the sidebar.
  if (!GetParam().byPalette) {
    click(item(QStringLiteral("moreRow")));
    ASSERT_TRUE(item(QStringLiteral("mailbox-archive")));
  }
  click(tableRow(subject));
  ASSERT_TRUE(waitFor([&] { return model().openThread() && model().openThread()->subject == subject; }));

  // The server turns slow; she archives.
  tap->holdReplies(heldVerb(), GetParam().restarted ? 30s : 4s);
  const double load = loadAverage();
  key("e");
  const auto archived = Clock::now();
  ASSERT_TRUE(waitFor([&] { return !listsInModel(subject); })) << "the conversation did not leave the inbox";
  ASSERT_TRUE(waitFor([&] { return tap->heldCommands() >= 1; }, 30s)) << "the move did not reach the server";
  const long long sentAfter = millisecondsSince(archived);
  if (GetParam().restarted) {
    // The server has carried the move out; its answer never comes.
    if (!GetParam().withoutMove) ASSERT_TRUE(waitFor([&] { return inServerArchive() == 1; }, 10s));
    ASSERT_NO_FATAL_FAILURE(restart());
    if (!GetParam().byPalette) ASSERT_TRUE(item(QStringLiteral("mailbox-archive")));
  }
  const auto ready = Clock::now();
  waitFor([] { return false; }, 1s);

  ASSERT_NO_FATAL_FAILURE(openArchive());
  const auto opened = Clock::now();
  long long inModel = -1, shown = -1, emptyUntil = -1;
  bool onItsWayWhenShown = false;
  waitFor(
      [&] {
        if (inModel < 0 && listsInModel(subject)) inModel = millisecondsSince(opened);
        if (emptyStateShows()) emptyUntil = millisecondsSince(opened);
        if (shown < 0 && onScreen(subject)) {
          shown = millisecondsSince(opened);
          onItsWayWhenShown = moveOnItsWay();
        }
        return shown >= 0;
      },
      10s);
  std::fprintf(stderr,
               "ARCHIVE-FIGURES case=%s load=%.2f moveSentAfter=%lld archiveOpenedAfter=%lld inModelAfter=%lld "
               "onScreenAfter=%lld moveStillOnItsWay=%d emptyStateUntil=%lld list=\"%s\" listed=%zu\n",
               GetParam().name, load, sentAfter,
               static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(opened - ready).count()),
               inModel, shown, onItsWayWhenShown, emptyUntil, model().listTitle().c_str(), model().threads().size());
  EXPECT_EQ(model().listTitle(), "Archive");
  EXPECT_GE(shown, 0) << "Archive never showed the conversation";
  // After a restart the first pass may settle the move before Archive opens.
  if (!GetParam().restarted) EXPECT_TRUE(onItsWayWhenShown) << "shown only once the move was settled";
  // Settled in the end: on the server, once.
  tap->holdReplies("", 0ms);
  EXPECT_TRUE(waitFor([&] { return !moveOnItsWay(); }, 60s)) << "the move never settled";
  EXPECT_EQ(inServerArchive(), 1u);
}

const ArchiveCase kArchiveCases[] = {
    {"Sidebar", false, '/', "", false, false},
    {"Palette", true, '/', "", false, false},
    {"UnderInbox", false, '.', "INBOX.", false, false},
    {"WithoutMove", false, '/', "", true, false},
    {"Restarted", false, '/', "", false, true},
    {"RestartedWithoutMove", false, '/', "", true, true},
};
INSTANTIATE_TEST_SUITE_P(Ways, ArchiveWhileSlowJourney, ::testing::ValuesIn(kArchiveCases),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) { return std::string(info.param.name); });

class ArchiveShownEmptyJourney : public ArchiveJourney {};

// Archive opened when it has nothing to list: its empty state shows, not
// the list shown before; a conversation archived meanwhile (a notification's
// Archive) then takes its place, and leaves again with its Undo.
TEST_F(ArchiveShownEmptyJourney, ListsWhatIsArchivedWhileItIsOpen) {
  const std::string subject = "Lunch on Friday";
  ASSERT_NO_FATAL_FAILURE(start({message(1, "Amanda Reyes <amanda@example.com>", subject),
                                 message(2, "Ben Ode <ben@example.com>", "Flight details")}));
  std::optional<ThreadSummary> lunch;
  for (const auto& thread : model().threads())
    if (thread.subject == subject) lunch = thread;
  ASSERT_TRUE(lunch);
  click(item(QStringLiteral("moreRow")));
  click(item(QStringLiteral("mailbox-archive")));
  EXPECT_TRUE(waitFor([&] { return model().listTitle() == "Archive" && emptyStateShows(); }))
      << "Archive shows " << ::testing::PrintToString(tableRows());
  EXPECT_TRUE(model().threads().empty());

  model().move(*lunch, FolderRole::archive, "Archived", "archivebox.fill", Tone::accent);
  const auto moved = Clock::now();
  long long shown = -1;
  waitFor(
      [&] {
        if (!emptyStateShows() && tableRow(subject)) shown = millisecondsSince(moved);
        return shown >= 0;
      },
      10s);
  std::fprintf(stderr, "ARCHIVE-FIGURES case=ShownEmpty load=%.2f onScreenAfter=%lld\n", loadAverage(), shown);
  EXPECT_GE(shown, 0) << "the archived conversation was not drawn";
  EXPECT_EQ(tableRows().size(), 1u) << ::testing::PrintToString(tableRows());

  click(item(QStringLiteral("toastAction")));
  EXPECT_TRUE(waitFor([&] { return model().threads().empty() && emptyStateShows(); }))
      << "Undo left " << ::testing::PrintToString(tableRows());
}

}  // namespace
}  // namespace quillmere::testing
