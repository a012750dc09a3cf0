// Where the keyboard lands, by the keyboard alone: the assistants' fields
// that Tab leaves as every other field, a palette command after which the
// list's keys work at once, the conversation's assistant that takes what is
// typed into its own field (and gives the keyboard back to the list when it
// goes), and Bold from the composer's bar on the words the body selected.
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <string>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class KeyboardFocusJourney : public Journey {
 protected:
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  // The text of the field with the keyboard, "" when it is no field.
  std::string focusedText() const {
    QQuickItem* focused = focusedItem();
    return isField(focused) ? focused->property("text").toString().toStdString() : "";
  }
  // Expects the person to see where the keyboard is.
  void expectFocusSeen(const std::string& step) {
    std::string unseen;
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen()).empty(); }, 2s)) << step << ": " << unseen;
  }
};

// Both assistants' question fields, reached by a click: what is typed goes
// in, Tab and Shift+Tab each leave the field for a stop the person can see,
// and neither types a tab character into the question.
TEST_F(KeyboardFocusJourney, TabLeavesTheAssistantsFields) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details")});
  struct Field {
    const char* name;
    std::function<void()> show;  // brings the field on screen
    const char* field;
  };
  const Field fields[] = {
      {"the assistant's question box", [&] { key("ctrl+j"); }, "questionField"},
      {"the conversation's ask field",
       [&] {
         click(item(QStringLiteral("mailbox-inbox")));
         click(tableRow("Flight details"));
         ASSERT_TRUE(waitFor([&] { return openSubject() == "Flight details"; }));
         click(item(QStringLiteral("assistantButton")));
       },
       "askField"},
  };
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    ASSERT_NO_FATAL_FAILURE(field.show());
    QQuickItem* box = item(QString::fromLatin1(field.field), 10s);
    ASSERT_TRUE(box) << field.field << " is not on screen";
    // Clicked into and typed in, Tab goes on, Shift+Tab comes back, and
    // Shift+Tab again goes on the other way.
    click(box, QPointF(8, box->height() / 2));
    ASSERT_TRUE(waitFor([&] { return focusedItem() == box; }, 3s)) << "a click left the keyboard on " << focusedName();
    type("when is it");
    struct Step {
      const char* keys;
      std::function<bool()> done;
    };
    const Step steps[] = {
        {"Tab", [&] { return focusedItem() != box; }},
        {"shift+Tab", [&] { return focusedItem() == box; }},
        {"shift+Tab", [&] { return focusedItem() != box; }},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.keys);
      key(step.keys);
      EXPECT_TRUE(waitFor(step.done, 3s)) << "the keyboard is on " << focusedName();
      expectFocusSeen(step.keys);
      EXPECT_EQ(box->property("text").toString().toStdString(), "when is it") << "a tab was typed into the field";
    }
  }
}

// A command run from the palette leaves the keyboard where its keys work:
// in the list it shows (j opens a conversation, Return keeps it, Tab goes
// on into the list's own rows rather than back to the window's first
// control), or in the pane it shows where no list shows. A mailbox chosen
// in the sidebar by its key leaves the keyboard in the sidebar.
TEST_F(KeyboardFocusJourney, PaletteCommandsLeaveTheKeyboardWhereTheirKeysWork) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details")});
  dovecot().seed("alice", "Sent",
                 {message(3, "Alice <alice@example.com>", "Chairs for Friday"),
                  message(4, "Alice <alice@example.com>", "Tickets booked")});
  click(tableRow("Flight details"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Flight details" && inList(); }));

  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
  };
  auto command = [&](const char* query) {
    return [this, query] {
      key("ctrl+k");
      ASSERT_TRUE(waitFor([&] { return model().isPaletteOpen() && isField(focusedItem()); }, 5s)) << "no palette";
      type(query);
      key("Return");
      ASSERT_TRUE(waitFor([&] { return !model().isPaletteOpen(); }, 5s)) << "the palette stayed";
    };
  };
  auto listed = [&](const char* title) {
    return [this, title] { return model().listTitleText() == QLatin1String(title) && !model().threads().empty(); };
  };
  const Step steps[] = {
      {"Go to Sent from the palette", command("Go to Sent"), listed("Sent")},
      {"the list has the keyboard", [] {}, [&] { return inList(); }},
      {"j opens a conversation", [&] { key("j"); }, [&] { return !openSubject().empty(); }},
      {"Return keeps it open", [&] { key("Return"); }, [&] { return !openSubject().empty() && inList(); }},
      {"Go to Inbox from the palette", command("Go to Inbox"), listed("Inbox")},
      {"the list has the keyboard again", [] {}, [&] { return inList(); }},
      {"j opens one there", [&] { key("j"); }, [&] { return !openSubject().empty() && inList(); }},
      {"Tab goes on into the selected row's buttons", [&] { key("Tab"); },
       [&] {
         for (QQuickItem* up = focusedItem(); up; up = up->parentItem())
           if (up->objectName() == QLatin1String("threadTable")) return up != focusedItem();
         return false;
       }},
      {"Escape brings it back to the list", [&] { key("Escape"); }, [&] { return inList(); }},
      {"back to the sidebar's Sent", [&] { keyTo("shift+Tab", "mailbox-sent"); }, [] { return true; }},
      {"its key shows Sent and leaves the keyboard on it", [&] { key("space"); },
       [&] { return listed("Sent")() && focusedName() == "mailbox-sent"; }},
      {"the assistant from the palette", command("Ask the assistant"), [&] { return model().showsAssistant(); }},
      {"its question box has the keyboard", [] {}, [&] { return focusedName() == "questionField"; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.act());
    EXPECT_TRUE(waitFor(step.done, 10s)) << "the keyboard is on " << focusedName() << ", the list "
                                         << model().listTitleText().toStdString() << ", open: " << openSubject();
    expectFocusSeen(step.name);
  }

}

// The conversation's assistant opened by its key takes what is typed into
// its ask field, never into the list's single keys; closed by the same key,
// it gives the keyboard back to the list. Opened by its button it takes the
// keyboard too.
TEST_F(KeyboardFocusJourney, TheConversationsAssistantTakesWhatIsTyped) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details"),
         message(3, "Chloe Park <chloe@example.com>", "Quarterly report")});
  click(tableRow("Flight details"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Flight details" && inList(); }));
  const std::vector<std::string> rows = tableRows();

  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {"Ctrl+Alt+J opens the panel with the keyboard in its ask field", [&] { key("ctrl+alt+j"); },
       [&] { return model().showsThreadAssistant() && focusedName() == "askField"; }},
      // Each of these letters is one of the list's single keys: archive,
      // star, reply all, and so on.
      {"the question goes into the field", [&] { type("when is the deadline"); },
       [&] { return focusedText() == "when is the deadline"; }},
      {"Ctrl+Alt+J closes it and the list has the keyboard", [&] { key("ctrl+alt+j"); },
       [&] { return !model().showsThreadAssistant() && inList(); }},
      {"the list's keys work", [&] { key("j"); }, [&] { return openSubject() == "Lunch on Friday"; }},
      {"its button opens it with the keyboard in its ask field",
       [&] { click(item(QStringLiteral("assistantButton"))); },
       [&] { return model().showsThreadAssistant() && focusedName() == "askField"; }},
      {"typed into again", [&] { type("who"); }, [&] { return focusedText() == "who"; }},
      {"Escape gives the list the keyboard", [&] { key("Escape"); }, [&] { return inList(); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.act());
    EXPECT_TRUE(waitFor(step.done, 5s)) << "the keyboard is on " << focusedName();
    expectFocusSeen(step.name);
    EXPECT_EQ(tableRows(), rows) << "typing changed the list";
    EXPECT_EQ(composer(), nullptr) << "typing opened a reply";
  }
}

// A word of the body selected by Shift and the arrows, Tab along the bar
// to Bold and its key: the word is bold in the message that goes out, the
// rest of the body is not.
TEST_F(KeyboardFocusJourney, BoldFromTheBarOnTheBodysSelection) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  model().setUndoSendDelay(0);
  key("c");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr && focusedName() == "toField"; })) << focusedName();
  type("bob@example.org");
  keyTo("Tab", "subjectField");
  type("The plan");
  keyTo("Tab", "messageTextArea");
  type("Doors open at seven");
  for (int letter = 0; letter < 5; ++letter) key("shift+Left");

  keyTo("Tab", "boldButton");
  key("space");
  auto html = [&] { return composer()->draftWithHTML().html.value_or(""); };
  EXPECT_TRUE(waitFor([&] { return html().find("<b>seven</b>") != std::string::npos; }, 3s))
      << "Bold's key made nothing bold: " << html();
  keyTo("shift+Tab", "sendButton");
  key("Return");
  ASSERT_TRUE(waitFor([&] { return !smtp().received().empty(); }, 30s)) << "not sent";
  const std::string data = smtp().received().front().data;
  EXPECT_NE(data.find("<b>seven</b>"), std::string::npos) << data;
  EXPECT_EQ(data.find("<b>Doors"), std::string::npos) << "more than the selection is bold: " << data;
}

}  // namespace
}  // namespace quillmere::testing
