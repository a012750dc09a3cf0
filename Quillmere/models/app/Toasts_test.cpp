// Toasts: one on screen, the protected toast and its held-back slot, the
// timers, and Undo of list actions.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

using ToastTest = AppModelFixture;

Toast named(const char* message) {
  Toast made;
  made.message = message;
  made.symbol = "checkmark";
  return made;
}

std::string shown(const AppModel& model) { return model.toast() ? model.toast()->message : ""; }

// The key the toast's button shows runs it from wherever the keyboard is,
// and only while a toast with a button is on screen.
TEST_F(ToastTest, TheToastsKeyRunsItsButton) {
  int runs = 0;
  Toast undo = named("Archived");
  undo.actionTitle = "Undo";
  struct Case {
    const char* name;
    std::optional<Toast> toast;
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool runs;
  };
  const Case cases[] = {
      {"z", undo, "z", Qt::NoModifier, true},
      {"Shift+Z", undo, "Z", Qt::ShiftModifier, true},
      {"Ctrl+Z is the undo shortcut's", undo, "\x1a", Qt::ControlModifier, false},
      {"Alt+Z", undo, "z", Qt::AltModifier, false},
      {"another key", undo, "e", Qt::NoModifier, false},
      {"a toast without a button", named("Saved"), "z", Qt::NoModifier, false},
      {"no toast", std::nullopt, "z", Qt::NoModifier, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->dismissToast();
    runs = 0;
    if (c.toast) model->offerToast(*c.toast, [&] { ++runs; });
    EXPECT_EQ(model->runToastActionForKey(c.text, c.modifiers), c.runs);
    EXPECT_EQ(runs, c.runs ? 1 : 0);
    EXPECT_EQ(model->toast().has_value(), c.toast.has_value() && !c.runs);
  }
}

TEST_F(ToastTest, ANewToastReplacesTheOldOneAndItsTimer) {
  int firstRuns = 0, secondRuns = 0;
  model->offerToast(named("First"), [&] { ++firstRuns; });
  timers->advance(4);
  model->offerToast(named("Second"), [&] { ++secondRuns; }, 3);
  EXPECT_EQ(shown(*model), "Second");
  EXPECT_EQ(model->toast()->duration, 3);
  timers->advance(2.5);  // past the first toast's end: its timer is gone
  EXPECT_EQ(shown(*model), "Second");
  model->runToastAction();
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(secondRuns, 1);
  EXPECT_EQ(model->toast(), std::nullopt);
  model->runToastAction();  // nothing on screen: nothing runs again
  EXPECT_EQ(secondRuns, 1);

  model->showToast("Plain", "info", Tone::success);
  EXPECT_FALSE(model->hasToastAction());
  EXPECT_EQ(model->toast()->actionTitle, std::nullopt);
  timers->advance(5.9);
  EXPECT_EQ(shown(*model), "Plain");
  timers->advance(0.1);
  EXPECT_EQ(model->toast(), std::nullopt);
}

TEST_F(ToastTest, AProtectedToastHoldsBackTheNewestOrdinaryOne) {
  int sendUndo = 0, heldRuns = 0;
  model->presentToast(named("Sending"), /*isProtected=*/true, [&] { ++sendUndo; }, 8);
  model->offerToast(named("Archived"), [&] { ADD_FAILURE() << "replaced held-back toast ran"; });
  model->offerToast(named("Moved"), [&] { ++heldRuns; }, 4);
  EXPECT_EQ(shown(*model), "Sending");
  ASSERT_TRUE(model->deferredToast());
  EXPECT_EQ(model->deferredToast()->toast.message, "Moved");

  // Another protected toast replaces the first at once and the slot stays.
  model->presentToast(named("Sending again"), /*isProtected=*/true, [&] { ++sendUndo; }, 8);
  EXPECT_EQ(shown(*model), "Sending again");
  EXPECT_TRUE(model->deferredToast());

  timers->advance(8);  // its time ends: the held-back toast shows, unprotected, for its own time
  EXPECT_EQ(shown(*model), "Moved");
  EXPECT_FALSE(model->toastIsProtected());
  EXPECT_EQ(model->toast()->duration, 4);
  EXPECT_FALSE(model->deferredToast());
  model->runToastAction();
  EXPECT_EQ(heldRuns, 1);
  EXPECT_EQ(sendUndo, 0);
}

TEST_F(ToastTest, RunningTheActionShowsTheHeldBackToastUnlessTheActionShowedOne) {
  model->presentToast(named("Sending"), true, [] {}, 8);
  model->offerToast(named("Held"));
  model->runToastAction();
  EXPECT_EQ(shown(*model), "Held");
  EXPECT_FALSE(model->toastIsProtected());

  model->presentToast(named("Sending"), true, [&] { model->showToast("From the action", "info", Tone::neutral); }, 8);
  model->offerToast(named("Held"));
  model->runToastAction();
  EXPECT_EQ(shown(*model), "From the action");
  EXPECT_FALSE(model->deferredToast());  // dropped for good
  timers->advance(6);
  EXPECT_EQ(model->toast(), std::nullopt);
}

TEST_F(ToastTest, TheToastReachesTheViewWithItsId) {
  Toast toast = named("Archived");
  toast.actionTitle = "Undo";
  toast.tone = Tone::accent;
  model->offerToast(toast, [] {});
  auto value = model->toastValue().toMap();
  EXPECT_EQ(value["id"].toString().toStdString(), toast.id.uuidString());
  EXPECT_EQ(value["message"].toString(), "Archived");
  EXPECT_EQ(value["actionTitle"].toString(), "Undo");
  EXPECT_EQ(value["tone"].toInt(), static_cast<int>(Tone::accent));
  EXPECT_EQ(value["duration"].toDouble(), 6);
  EXPECT_NE(named("Archived"), named("Archived"));  // a new id each time
  model->dismissToast();
  EXPECT_FALSE(model->toastValue().isValid());
}

TEST_F(ToastTest, AMoveOffersUndoOfExactlyWhatMoved) {
  auto a = message(inbox, "a");
  auto b = message(inbox, "b");
  auto c = message(archive, "c");
  model->moves().run({{}, FolderRole::archive, "Couldn't move these conversations.", std::nullopt,
                      [](const ConversationMoves::Outcome&) { return Toast{.message = "Archived"}; }});
  EXPECT_EQ(model->toast(), std::nullopt);  // nothing moved, nothing failed

  auto outcome = model->moves().run({{std::vector<std::int64_t>{a, b, c}}, FolderRole::archive, "Couldn't move.",
                                     std::nullopt, [](const ConversationMoves::Outcome& outcome) {
                                       return Toast{.message = "Archived " + std::to_string(outcome.record.size()),
                                                    .symbol = "archivebox.fill",
                                                    .tone = Tone::accent};
                                     }});
  ASSERT_EQ(outcome.record.size(), 2u);  // c was there already
  EXPECT_EQ(outcome.moved, 1u);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Archived 2");
  EXPECT_EQ(model->toast()->actionTitle, "Undo");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  EXPECT_EQ(model->toast()->symbol, "archivebox.fill");
  store().move(std::vector<std::int64_t>{c}, inbox);  // moved since: not the Undo's to take back
  model->runToastAction();
  EXPECT_EQ(model->toast(), std::nullopt);
  for (auto row : {a, b, c}) EXPECT_EQ(folderOf(row), inbox) << row;
}

}  // namespace
}  // namespace quillmere
