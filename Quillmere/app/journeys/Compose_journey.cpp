// Writing with the keyboard: a new message whose fields are reached with
// Tab in the order they show (To, the Cc / Bcc button until Cc and Bcc
// show, Subject, the body) and sent; and replies opened with `r`, whose body gets only what
// is typed after it.
#include <QQuickItem>

#include <functional>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class ComposeJourney : public Journey {
 protected:
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  QString focusedName() const { return focusedItem() ? focusedItem()->objectName() : QStringLiteral("(nothing)"); }
  // Waits for the keyboard to reach the item named `name`.
  void expectFocusOn(const char* name, const std::string& after) {
    EXPECT_TRUE(waitFor([&] { return focusedName() == QLatin1String(name); }, 3s))
        << "after " << after << " the keyboard is on " << focusedName().toStdString() << ", not " << name;
  }
};

TEST_F(ComposeJourney, TabFollowsTheFieldsOnScreenAndTheMessageGoes) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  key("c");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr; }));
  expectFocusOn("toField", "c");

  // Without Cc and Bcc: To, the button that shows them, Subject, body;
  // Shift+Tab goes back.
  struct Step {
    const char* keys;
    const char* typed;  // then typed in the field reached, or none
    const char* reached;
  };
  const Step steps[] = {
      {nullptr, "Bob <bob@example.org>", "toField"},
      {"Tab", nullptr, "ccBccButton"},
      {"Tab", "Tabbed through", "subjectField"},
      {"shift+Tab", nullptr, "ccBccButton"},
      {"shift+Tab", nullptr, "toField"},
      {"Tab", nullptr, "ccBccButton"},
      {"Tab", nullptr, "subjectField"},
      {"Tab", "Typed in the body, spaces and all.", "messageTextArea"},
  };
  for (const auto& step : steps) {
    const std::string name = step.keys ? step.keys : "nothing";
    SCOPED_TRACE(name);
    if (step.keys) key(step.keys);
    expectFocusOn(step.reached, name);
    if (step.typed) type(step.typed);
  }
  EXPECT_EQ(composer()->to(), QStringLiteral("Bob <bob@example.org>"));
  EXPECT_EQ(composer()->subject(), QStringLiteral("Tabbed through"));
  EXPECT_TRUE(composer()->body().startsWith(QStringLiteral("Typed in the body, spaces and all.")))
      << composer()->body().toStdString();
  EXPECT_FALSE(composer()->showsCc()) << "a key reached the hidden Cc / Bcc button";

  // Cc and Bcc shown: they come between To and Subject.
  click(item(QStringLiteral("ccBccButton")));
  expectFocusOn("ccField", "Cc / Bcc");
  const Step withCc[] = {
      {"Tab", nullptr, "bccField"},
      {"Tab", nullptr, "subjectField"},
      {"shift+Tab", nullptr, "bccField"},
      {"shift+Tab", nullptr, "ccField"},
      {"shift+Tab", nullptr, "toField"},
  };
  for (const auto& step : withCc) {
    SCOPED_TRACE(step.keys);
    key(step.keys);
    expectFocusOn(step.reached, step.keys);
  }

  model().setUndoSendDelay(0);
  key("ctrl+Return");
  ASSERT_TRUE(waitFor([&] { return !smtp().received().empty(); }, 30s)) << "not sent";
  const auto sent = smtp().received().front();
  EXPECT_EQ(sent.recipients, std::vector<std::string>{"bob@example.org"});
  EXPECT_NE(sent.data.find("Subject: Tabbed through"), std::string::npos) << sent.data;
  EXPECT_NE(sent.data.find("Typed in the body, spaces and all."), std::string::npos) << sent.data;
}

// The key that opens a reply is never typed into it, however soon the
// reply takes the keyboard and however long the key stays down (held past
// the repeat delay, as a busy moment can make a quick press look); what
// follows is.
TEST_F(ComposeJourney, TheReplyKeyIsNotTypedIntoTheReply) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
  ASSERT_TRUE(waitFor([&] { return model().openThread().has_value() && !model().messages().empty(); }));
  struct Press {
    const char* name;
    std::function<void()> press;
  };
  const Press presses[] = {
      {"tapped", [&] { key("r"); }},
      {"tapped again", [&] { key("r"); }},
      {"tapped a third time", [&] { key("r"); }},
      {"held", [&] { hold("r", 1200ms); }},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    item(QStringLiteral("threadTable"))->forceActiveFocus();
    press.press();
    ASSERT_TRUE(waitFor([&] { return composer() != nullptr; }));
    expectFocusOn("messageTextArea", "r");
    type("abc");
    EXPECT_TRUE(composer()->body().startsWith(QStringLiteral("abc"))) << composer()->body().toStdString();
    model().setComposer(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }));
  }
}

}  // namespace
}  // namespace quillmere::testing
