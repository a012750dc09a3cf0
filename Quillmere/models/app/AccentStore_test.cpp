/*
 * Checks AccentStore against a settings file in a temporary folder: how stored values are read,
 * what an assignment writes and signals, when the desktop's colour is drawn, and what happens if
 * the file cannot be written. Signals are counted by lambdas connected to a store local to each
 * test, so the counts start at 0 and shared() is not involved.
 */
#include "models/app/AccentStore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/SettingsWriter.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using Kind = AccentChoice::Kind;

class AccentStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in order of
  // declaration.
  Settings settings_{dir_ / "settings.json"};
};

TEST_F(AccentStoreTest, LoadsFromTheSettingsFile) {
  struct Case {
    nlohmann::json accent;  // null: absent
    nlohmann::json follow;
    AccentChoice expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, {}},
      {nullptr, true, AccentChoice::named(Kind::system)},
      {nullptr, false, {}},
      {nullptr, 1, AccentChoice::named(Kind::system)},
      {nullptr, "yes", {}},
      {"teal", true, AccentChoice::named(Kind::teal)},  // the follow flag counts only without a choice
      {"#3b8bff", nullptr, AccentChoice::custom(0x3B8BFF)},
      // Values of the wrong type or form give ember, whatever the follow flag says.
      {12, true, {}},
      {nlohmann::json::array({"blue"}), true, {}},
      {nlohmann::json::object({{"blue", 1}}), true, {}},
      {"#123456789ABCDEF0", true, {}},
      {"Teal", true, {}},
  };
  for (const auto& c : cases) {
    // Both keys are set in every round, so nothing carries over from the case before.
    settings_.set(AccentStore::kKey, c.accent);
    settings_.set(AccentStore::kFollowSystemKey, c.follow);
    // Loading happens in the constructor alone, so each case needs a store of its own.
    AccentStore store(settings_);
    EXPECT_EQ(store.choice(), c.expected) << c.accent.dump() << " / " << c.follow.dump();
  }
}

TEST_F(AccentStoreTest, AssigningSavesAndSignalsEveryTime) {
  settings_.set(AccentStore::kKey, "#3b8bff");
  AccentStore store(settings_);
  int changed = 0;
  QObject::connect(&store, &AccentStore::choiceChanged, [&] { ++changed; });
  int saved = 0;
  QObject::connect(&store, &AccentStore::didChange, [&] { ++saved; });

  // The same choice again: written back in the canonical form and announced,
  // but no change for the views.
  store.setChoice(AccentChoice::custom(0x3B8BFF));
  EXPECT_EQ(settings_.string(AccentStore::kKey), "#3B8BFF");
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(saved, 1);

  store.setChoice(AccentChoice::named(Kind::green));
  EXPECT_EQ(settings_.string(AccentStore::kKey), "green");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(saved, 2);
  EXPECT_FALSE(settings_.boolean(AccentStore::kFollowSystemKey).has_value());  // never written

  store.setStoredValue("same-as-my-mac");
  // Reading through a second store shows that the text was saved by setStoredValue and that its
  // stored form loads as `system`.
  EXPECT_EQ(AccentStore(settings_).choice(), AccentChoice::named(Kind::system));
}

TEST_F(AccentStoreTest, FollowsTheDesktopAccentOnlyForSystem) {
  AccentStore store(settings_);
  store.setSystemAccent(QColor(10, 20, 30));
  // The desktop colour is held but not drawn: the default choice has a colour of its own.
  EXPECT_EQ(store.accent(false), QColor(0xE8, 0x64, 0x36));
  store.setChoice(AccentChoice::named(Kind::system));
  EXPECT_EQ(store.accent(false), QColor(10, 20, 30));
  EXPECT_EQ(store.accent(true), QColor(10, 20, 30));

  int systemChanged = 0;
  QObject::connect(&store, &AccentStore::systemAccentChanged, [&] { ++systemChanged; });
  // Repeats the colour set before the counter was connected, so setSystemAccent returns early;
  // only the next call emits, which makes the count 1.
  store.setSystemAccent(QColor(10, 20, 30));
  store.setSystemAccent(QColor(40, 50, 60));
  EXPECT_EQ(systemChanged, 1);
  EXPECT_EQ(store.accent(true), QColor(40, 50, 60));
}

TEST_F(AccentStoreTest, AnUnwritableFileKeepsTheChoiceForTheRun) {
  Settings unwritable(dir_ / "missing-folder-is-a-file" / "settings.json");
  // Puts a plain file where the settings path needs a folder, so settings.json cannot be created
  // beneath it.
  std::ofstream(dir_ / "missing-folder-is-a-file") << "x";
  AccentStore store(unwritable);
  int saved = 0;
  QObject::connect(&store, &AccentStore::didChange, [&] { ++saved; });
  store.setChoice(AccentChoice::named(Kind::pink));
  EXPECT_EQ(store.choice(), AccentChoice::named(Kind::pink));
  // didChange is emitted once the value is handed to the writer, so it counts 1 even though the
  // write fails.
  EXPECT_EQ(saved, 1);
  std::string error;
  EXPECT_FALSE(SettingsWriter::shared().flush(unwritable.file(), &error));  // the failure is not taken for a save
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillmere
