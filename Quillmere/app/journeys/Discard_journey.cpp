// A reply written, saved to Drafts, then thrown away with the composer's
// trash button and "Discard Message": the local copy goes at once with
// the discard, from the Drafts count, the conversation's count and search.
#include <QQuickItem>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class DiscardJourney : public Journey {
 protected:
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  int drafts() const {
    const auto& counts = model().counts().unreadByRole;
    const auto found = counts.find(FolderRole::drafts);
    return found == counts.end() ? 0 : found->second;
  }
  // The open conversation's messages, as its header counts them.
  int messagesInConversation() const { return static_cast<int>(model().messages().size()); }
};

TEST_F(DiscardJourney, TheDiscardedDraftLeavesEveryListAtOnce) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
  ASSERT_TRUE(waitFor([&] { return model().openThread().has_value() && !model().messages().empty(); }));
  key("r");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return focusedItem() && focusedItem()->objectName() == QLatin1String("messageTextArea"); }));
  type("A reply to throw away.");

  // Saved: in Drafts and in the conversation.
  ASSERT_TRUE(waitFor([&] { return composer()->discardMessage().contains(QLatin1String("Drafts")); }, 20s))
      << "the reply was never saved";
  ASSERT_TRUE(waitFor([&] { return drafts() == 1 && messagesInConversation() == 2; }, 20s))
      << drafts() << " drafts, " << messagesInConversation() << " messages in the conversation";

  click(item(QStringLiteral("discardButton")));
  QQuickItem* confirm = item(QStringLiteral("discardConfirm"), 3s);
  ASSERT_TRUE(confirm) << "no confirmation";
  click(confirm);
  ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }, 3s)) << "the composer stayed";

  // Gone at once, not at the next sync.
  EXPECT_TRUE(waitFor([&] { return drafts() == 0; }, 2s)) << drafts() << " drafts";
  EXPECT_TRUE(waitFor([&] { return messagesInConversation() == 1; }, 2s))
      << messagesInConversation() << " messages in the conversation";
  click(item(QStringLiteral("searchField")));
  type("throw away");
  EXPECT_TRUE(waitFor([&] { return model().searchText() == "throw away" && model().threads().empty(); }, 3s))
      << model().threads().size() << " found";
  expectTableShowsItsRows("the search for the discarded text");
}

}  // namespace
}  // namespace quillmere::testing
