// Triage with its keys: started with its shortcut, conversations archived
// with `e` and skipped with `j`; the bar's count is the number really left
// in the list and goes down with each archive; Escape leaves.
#include <QQuickItem>

#include "app/journeys/Journey.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class TriageJourney : public Journey {
 protected:
  int barCount() const {
    QQuickItem* count = item(QStringLiteral("triageLeftCount"), 1s);
    return count ? count->property("value").toInt() : -1;
  }
};

TEST_F(TriageJourney, ArchivingCountsDown) {
  std::vector<std::string> inbox;
  for (int n = 1; n <= 5; ++n)
    inbox.push_back(message(n, "Sender " + std::to_string(n) + " <s" + std::to_string(n) + "@example.com>",
                            "Question " + std::to_string(n)));
  start(inbox);
  item(QStringLiteral("threadTable"))->forceActiveFocus();
  key("ctrl+shift+t");
  ASSERT_TRUE(waitFor([&] { return model().isTriaging() && model().openThread().has_value(); }))
      << "triage did not start on a conversation";
  ASSERT_TRUE(item(QStringLiteral("triageBar")));

  struct Step {
    const char* keys;
    size_t listed;  // conversations in the list after the key
  };
  const Step steps[] = {{nullptr, 5}, {"e", 4}, {"j", 4}, {"e", 3}, {"e", 2}};
  for (const auto& step : steps) {
    const std::string name = step.keys ? step.keys : "start";
    SCOPED_TRACE(name);
    if (step.keys) {
      const auto open = model().openThread();
      key(step.keys);
      EXPECT_TRUE(waitFor([&] { return model().openThread() && model().openThread()->id() != open->id(); }))
          << "the next conversation did not open";
    }
    EXPECT_TRUE(waitFor([&] { return model().threads().size() == step.listed; }))
        << model().threads().size() << " listed";
    EXPECT_TRUE(waitFor([&] { return barCount() == static_cast<int>(step.listed); }))
        << "the bar says " << barCount() << " left";
  }
  key("Escape");
  EXPECT_TRUE(waitFor([&] { return !model().isTriaging(); })) << "Escape did not leave triage";
}

}  // namespace
}  // namespace quillmere::testing
