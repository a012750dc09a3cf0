// The inbox's People and Updates tabs switched quickly, one click after the
// other without waiting for the list, while new mail arrives: each switch
// replaces the list while the last one may still be animating, and after
// each run of switches the table draws exactly its rows, which are the
// chosen tab's.
#include <algorithm>
#include <string>

#include "app/journeys/Journey.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class SplitTabsJourney : public Journey {
 protected:
  static bool isUpdate(const ThreadSummary& thread) { return thread.sender.email == "noreply@shop.example"; }
};

TEST_F(SplitTabsJourney, SwitchedQuicklyWhileMailArrives) {
  std::vector<std::string> inbox;
  int n = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string name = std::to_string(++n);
    inbox.push_back(message(n, "Colleague " + name + " <c" + name + "@example.com>", "Question " + name));
  }
  for (int i = 0; i < 8; ++i) inbox.push_back(message(++n, "Shop <noreply@shop.example>", "Your order " + std::to_string(i)));
  start(inbox);

  const struct {
    const char* clicks[3];
  } rounds[] = {{{"People", "Updates", "People"}},
                {{"Updates", "People", "Updates"}},
                {{"People", "Updates", "People"}},
                {{"Updates", "People", "Updates"}}};
  size_t delivered = inbox.size();
  for (const auto& round : rounds) {
    const std::string last = round.clicks[2];
    SCOPED_TRACE(std::string(round.clicks[0]) + ", " + round.clicks[1] + ", " + last);
    const int friendN = ++n, shopN = ++n;
    const std::string name = std::to_string(friendN);
    deliver({message(friendN, "Friend " + name + " <f" + name + "@example.com>", "Hello " + name),
             message(shopN, "Shop <noreply@shop.example>", "Your order " + std::to_string(shopN))});
    delivered += 2;
    for (const char* title : round.clicks) click(splitTab(title));
    // A click that new mail made miss is made again.
    ASSERT_NO_FATAL_FAILURE(chooseSplitTab(last));
    expectTableShowsItsRows("switching to " + last);
    const bool updates = last == "Updates";
    EXPECT_TRUE(std::all_of(model().threads().begin(), model().threads().end(),
                            [&](const ThreadSummary& thread) { return isUpdate(thread) == updates; }))
        << "the " << last << " tab lists another tab's conversations";
  }

  // Everything delivered is listed once the engine's next pass is done.
  ASSERT_NO_FATAL_FAILURE(chooseSplitTab("All"));
  EXPECT_TRUE(waitFor([&] { return model().threads().size() == delivered; }, 30s))
      << model().threads().size() << " of " << delivered << " listed";
  expectTableShowsItsRows("all the mail came");
}

}  // namespace
}  // namespace quillmere::testing
