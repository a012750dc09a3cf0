// Drafts reopened and sent, one after the other: once a draft goes, the
// reader shows the conversation the list selects next, or the list's empty
// state; never a loading placeholder of the sent message with its actions.
#include <QQuickItem>

#include <string>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class DraftSentJourney : public Journey {
 protected:
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  // A draft of Alice's to Ben.
  static std::string draft(int n, const std::string& subject) {
    return "From: Alice <alice@example.com>\r\nTo: Ben Ode <ben@example.com>\r\nSubject: " + subject +
           "\r\nDate: Sun, 13 Dec 2026 0" + std::to_string(n) + ":00:00 +0000\r\nMessage-ID: <journey-draft-" +
           std::to_string(n) + "@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
           "Draft " + std::to_string(n) + ".\r\n";
  }
};

TEST_F(DraftSentJourney, TheReaderMovesOnFromEachSentDraft) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")}, [&](Account&, AppModel::Options&) {
    dovecot().seed("alice", "Drafts", {draft(1, "Older plan"), draft(2, "Newer plan")});
  });
  model().setUndoSendDelay(0);
  click(item(QStringLiteral("mailbox-drafts")));
  ASSERT_TRUE(waitFor([&] { return model().threads().size() == 2; }, 30s)) << model().threads().size() << " drafts";

  struct Step {
    const char* sent;
    const char* opensNext;  // "" for the list's empty state
  } steps[] = {{"Newer plan", "Older plan"}, {"Older plan", ""}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.sent);
    click(tableRow(step.sent));
    ASSERT_TRUE(waitFor([&] { return openSubject() == step.sent && !model().messages().empty(); }));
    click(item(QStringLiteral("editDraftButton"), 10s));
    ASSERT_TRUE(waitFor([&] { return composer() != nullptr; })) << "Edit Draft opened no composer";
    click(item(QStringLiteral("sendButton"), 5s));
    ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }, 5s)) << "Send left the composer open";

    // At once, not after the next sync.
    EXPECT_TRUE(waitFor([&] { return openSubject() == step.opensNext; }, 3s))
        << "the reader shows " << (openSubject().empty() ? "nothing" : openSubject()) << " with "
        << model().messages().size() << " messages";
    if (*step.opensNext) {
      EXPECT_TRUE(waitFor([&] { return !model().messages().empty(); }, 3s)) << "its messages never came";
    } else {
      EXPECT_FALSE(model().selectedThreadID());
      EXPECT_TRUE(item(QStringLiteral("emptyList"), 3s) || item(QStringLiteral("readerEmptyState"), 0s))
          << "no empty state shows";
    }
    EXPECT_FALSE(item(QStringLiteral("readerLoading"), 0s)) << "a loading placeholder shows";
  }
  EXPECT_TRUE(waitFor([&] { return smtp().received().size() == 2; }, 30s)) << smtp().received().size() << " sent";
}

}  // namespace
}  // namespace quillmere::testing
