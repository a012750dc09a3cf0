// Searching the inbox as a person does: a search typed fast, a sender
// filter typed over it, the clear button, typing on after it, a search
// retyped while mail arrives, and the People and Updates tabs switched
// while more comes. After each step the table draws exactly its rows.
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <functional>

#include "app/journeys/Journey.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class SearchJourney : public Journey {};

TEST_F(SearchJourney, TheTableDrawsItsRowsAfterEverySearchAndTab) {
  std::vector<std::string> inbox;
  int n = 0;
  for (const char* subject : {"Quarterly report", "Lunch on Friday", "Report draft", "Flight details", "Weekly report"})
    inbox.push_back(message(++n, "Amanda Reyes <amanda@example.com>", subject));
  for (int i = 0; i < 10; ++i) inbox.push_back(message(++n, "Colleague " + std::to_string(i) + " <c" + std::to_string(i) + "@example.com>", "Question " + std::to_string(i)));
  for (int i = 0; i < 6; ++i) inbox.push_back(message(++n, "Shop <noreply@shop.example>", "Your order " + std::to_string(i)));
  start(inbox);
  expectTableShowsItsRows("the inbox came");

  QQuickItem* field = item(QStringLiteral("searchField"));
  ASSERT_TRUE(field);
  auto searchText = [&] { return model().searchText(); };
  auto listed = [&](size_t count) { return waitFor([&] { return model().threads().size() == count; }); };

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"a search typed fast",
       [&] {
         click(field);
         type("report", 4ms);
         EXPECT_TRUE(listed(3));
       }},
      {"a sender filter typed over it",
       [&] {
         key("ctrl+a");
         type("from:amanda", 4ms);
         EXPECT_TRUE(listed(5));
       }},
      {"the clear button",
       [&] {
         click(item(QStringLiteral("clearSearch")));
         EXPECT_EQ(searchText(), "");
         EXPECT_TRUE(listed(21));
       }},
      {"typing on after clearing, spaces and all",
       [&] {
         type("Second reply, to be undone.");
         EXPECT_EQ(searchText(), "Second reply, to be undone.");
         EXPECT_TRUE(listed(0));
       }},
      {"a search retyped while mail arrives",
       [&] {
         key("ctrl+a");
         type("rep", 4ms);
         deliver({message(++n, "Amanda Reyes <amanda@example.com>", "Report, final"),
                  message(++n, "Shop <noreply@shop.example>", "Your report is ready")});
         type("ort", 4ms);
         EXPECT_TRUE(listed(5));
       }},
      {"Escape clears the search",
       [&] {
         key("Escape");
         EXPECT_EQ(searchText(), "");
         EXPECT_TRUE(listed(23));
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    expectTableShowsItsRows(step.name);
  }

  // People, Updates and People again, with mail arriving between.
  for (const char* title : {"People", "Updates", "People", "Updates", "All"}) {
    SCOPED_TRACE(title);
    const int friendN = ++n, shopN = ++n;
    const std::string name = std::to_string(friendN);
    deliver({message(friendN, "Friend " + name + " <f" + name + "@example.com>", "Hello " + name),
             message(shopN, "Shop <noreply@shop.example>", "Your order " + std::to_string(shopN))});
    ASSERT_NO_FATAL_FAILURE(chooseSplitTab(title));
    expectTableShowsItsRows(std::string("the ") + title + " tab");
  }
  // The last deliveries reach the list at the engine's next pass.
  EXPECT_TRUE(waitFor([&] { return model().threads().size() == 33; }, 30s)) << model().threads().size() << " listed";
  expectTableShowsItsRows("the last mail came");
}

// On a netbook's screen the search's chips and hints run past the list
// pane's edge: Tab from the field along the hints scrolls the row to each
// one it reaches, whole inside the pane, down to the last ("+ in sent").
class NetbookScreenSearchJourney : public SearchJourney {
 protected:
  void SetUp() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size() != QSize(1024, 600)) GTEST_SKIP() << "runs on a 1024x600 screen";
  }
};

TEST_F(NetbookScreenSearchJourney, TabScrollsTheHintsToEachOneItReaches) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Budget for Friday")});
  click(item(QStringLiteral("searchField")));
  type("budget");
  QQuickItem* hints = item(QStringLiteral("searchHints"));
  ASSERT_TRUE(hints);
  ASSERT_TRUE(waitFor([&] { return hints->property("contentWidth").toDouble() > hints->width(); }, 3s))
      << "the hints fit the pane: nothing to scroll";
  const QRectF shown = hints->mapRectToScene(hints->boundingRect());
  int reached = 0;
  for (int stop = 0; stop < 20; ++stop) {
    key("Tab");
    QQuickItem* focused = focusedItem();
    ASSERT_TRUE(focused);
    if (!hints->isAncestorOf(focused)) {
      if (reached > 0) break;
      continue;
    }
    ++reached;
    QRectF at;
    EXPECT_TRUE(waitFor([&] {
      at = focused->mapRectToScene(focused->boundingRect());
      return shown.contains(at);
    }, 2s)) << "hint " << reached << " at " << at.x() << "-" << at.right() << " outside the row at " << shown.x()
            << "-" << shown.right();
  }
  EXPECT_GE(reached, 6) << "Tab did not reach every hint";
}

}  // namespace
}  // namespace quillmere::testing
