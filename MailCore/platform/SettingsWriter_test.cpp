/*
 * Exercises the queued writing of settings: set() adds a change, pending() shows what is not yet
 * written, and flush() waits for the writes and tells whether they succeeded. The first three
 * tests give the writer a write function of their own that can block, count or throw, so the test
 * decides what happens during a write. The last three use the writer shared by the process
 * together with Settings, and check real files and the order between queued and immediate writes.
 */
#include "platform/SettingsWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "platform/Settings.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

// A missing or malformed file gives a discarded JSON value instead of an exception, so the
// comparison in the test fails as an ordinary expectation.
nlohmann::json fileContents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
}

// Records each write; the first one waits until released.
struct HeldWrites {
  std::mutex mutex;
  std::vector<nlohmann::json> writes;
  std::promise<void> firstStarted;
  std::promise<void> release;
  // A promise hands out its future only once, so it is taken here at construction. This member
  // must stay below release, which its initializer uses.
  std::shared_future<void> released = release.get_future().share();

  SettingsWriter::Write write() {
    // The function keeps a pointer to this object, so HeldWrites must be declared before the
    // writer that uses it and thus be destroyed after it.
    return [this](const std::filesystem::path&, const nlohmann::json& changes) {
      size_t index;
      {
        // The lock covers only the recording and ends before the wait below, so the mutex is not
        // held while the first write is blocked.
        std::lock_guard lock(mutex);
        index = writes.size();
        writes.push_back(changes);
      }
      // Only the first write signals; a second set_value() on the same promise would throw.
      if (index == 0) {
        firstStarted.set_value();
        released.wait();
      }
    };
  }
};

TEST(SettingsWriterTest, ChangesDuringAWriteGoTogetherAndTheLastValueWins) {
  HeldWrites held;
  SettingsWriter writer(held.write());
  const std::filesystem::path file = "settings.json";
  writer.set(file, "accentColor", "blue");
  // Makes sure "blue" is already being written. Without this wait the later values could join the
  // first write, and there would be one write instead of two.
  held.firstStarted.get_future().wait();
  for (const char* accent : {"teal", "pink", "#103050"}) writer.set(file, "accentColor", accent);
  writer.set(file, "inboxSplit", true);
  writer.set(file, "listDensity", "compact");
  writer.set(file, "listDensity", nullptr);  // a removal is a change like any other
  // Still pending, the write under way included: readers of this process see them.
  EXPECT_EQ(writer.pending(file),
            (nlohmann::json{{"accentColor", "#103050"}, {"inboxSplit", true}, {"listDensity", nullptr}}));

  // Must come before flush(), which waits for the write that is blocked on this promise.
  held.release.set_value();
  EXPECT_TRUE(writer.flush(file));
  std::lock_guard lock(held.mutex);
  ASSERT_EQ(held.writes.size(), 2u);
  EXPECT_EQ(held.writes[0], (nlohmann::json{{"accentColor", "blue"}}));
  // Three accents shrink to the last one, and "compact" followed by null leaves null, so six calls
  // to set() give one write with three keys.
  EXPECT_EQ(held.writes[1],
            (nlohmann::json{{"accentColor", "#103050"}, {"inboxSplit", true}, {"listDensity", nullptr}}));
  EXPECT_EQ(writer.pending(file), nlohmann::json::object());
}

// Failure texts a handler was told, as "key: message".
struct Reports {
  std::mutex mutex;
  std::vector<std::string> lines;
  SettingsWriter::FailureHandler handler() {
    return [this](const std::string& key, const std::string& message) {
      std::lock_guard lock(mutex);
      lines.push_back(key + ": " + message);
    };
  }
  // Returns a copy made under the lock, so a test can inspect it while the handler may still be
  // adding lines.
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

TEST(SettingsWriterTest, AFailedWriteIsReportedAndTheValueGoesAgain) {
  // Atomic because the write function runs on the writer's side while the test reads the count and
  // switches the failure off.
  std::atomic<bool> fails{true};
  std::atomic<int> writes{0};
  SettingsWriter writer([&](const std::filesystem::path&, const nlohmann::json&) {
    ++writes;
    if (fails) throw std::runtime_error("No space left on device");
  });
  Reports reports;
  writer.set("settings.json", "accentColor", "green", reports.handler());
  std::string error;
  // The text of the exception thrown by the write function reaches both the error argument here
  // and the handler given to set().
  EXPECT_FALSE(writer.flush("settings.json", &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(reports.taken(), (std::vector<std::string>{"accentColor: No space left on device"}));
  EXPECT_FALSE(writer.flush("settings.json"));  // the failed value is tried once more
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(reports.taken().size(), 2u);
  EXPECT_EQ(writer.pending("settings.json"), (nlohmann::json{{"accentColor", "green"}}));

  // The next change takes the failed one along.
  fails = false;
  // One more write settles both keys: the count goes from 2 to 3, nothing stays pending, and no
  // third report is added.
  writer.set("settings.json", "inboxSplit", false);
  EXPECT_TRUE(writer.flush("settings.json"));
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(writer.pending("settings.json"), nlohmann::json::object());
  EXPECT_EQ(reports.taken().size(), 2u);
}

TEST(SettingsWriterTest, WhatIsPendingIsWrittenWhenTheWriterGoes) {
  testing::TempDir dir;
  const auto file = dir / "settings.json";
  {
    // Declared before the writer, so the writer's destructor, which writes what is left, still
    // finds it alive.
    HeldWrites held;
    SettingsWriter writer([&](const std::filesystem::path& path, const nlohmann::json& changes) {
      // Each call builds a new function, but the index comes from the shared list, so only the
      // first write blocks.
      held.write()(path, changes);
      writeSettingsChanges(path, changes);
    });
    writer.set(file, "accentColor", "blue");
    held.firstStarted.get_future().wait();
    writer.set(file, "accentColor", "graphite");
    // Without the release, the writer's destructor at the end of the block would wait on the held
    // write. "blue" is written first, then "graphite", which is what the file must hold
    // afterwards.
    held.release.set_value();
  }
  EXPECT_EQ(fileContents(file), (nlohmann::json{{"accentColor", "graphite"}}));
}

// The process's own writer, seen through Settings: in the file at exit, and
// in order with writes made at once. The exit runs in a fresh process, which
// finds the file through the environment.
TEST(SharedSettingsWriterTest, WrittenBeforeTheProcessExits) {
  // In this style the child process starts the test binary anew and runs this test from its
  // beginning, so it reaches the getenv() branch below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kFileVariable = "QUILLMERE_TEST_EXIT_SETTINGS";
  if (const char* file = std::getenv(kFileVariable)) {  // the fresh process
    // The last round has i = 49, and 10 + 49 = 59 gives "#103059", the value expected both at exit
    // and in the file.
    for (int i = 0; i < 50; ++i) SettingsWriter::shared().set(file, "accentColor", "#1030" + std::to_string(10 + i));
    SettingsWriter::shared().set(file, "inboxSplit", false);
    // There is no flush() before this: the read must already see the last queued value, and
    // leaving through std::exit() lets the work done at exit write the file.
    std::exit(Settings(file).string("accentColor") == "#103059" ? 0 : 1);
  }
  testing::TempDir dir;
  const auto file = dir / "Quillmere/settings.json";
  // Written beforehand to show that the child's changes are merged into the file and do not
  // replace it.
  Settings(file).set("mcpEnabled", true);
  ::setenv(kFileVariable, file.c_str(), 1);
  // The child leaves through the branch above and never reaches std::exit(2), so code 0 proves
  // that the branch ran and read the right value.
  EXPECT_EXIT(std::exit(2), ::testing::ExitedWithCode(0), "");
  ::unsetenv(kFileVariable);
  EXPECT_EQ(fileContents(file), (nlohmann::json{{"mcpEnabled", true}, {"accentColor", "#103059"}, {"inboxSplit", false}}));
}

TEST(SharedSettingsWriterTest, AWriteAtOnceComesAfterEarlierOnesForLater) {
  testing::TempDir dir;
  Settings settings(dir / "settings.json");
  SettingsWriter& writer = SettingsWriter::shared();
  writer.set(settings.file(), "accentColor", "blue");
  writer.set(settings.file(), "listDensity", "compact");
  // This write happens at once, while "blue" may still be queued. The older value must not land on
  // top of "pink" later, yet the queued "listDensity" must not be lost.
  settings.set("accentColor", "pink");
  EXPECT_EQ(settings.string("accentColor"), "pink");
  EXPECT_TRUE(writer.flush(settings.file()));
  EXPECT_EQ(fileContents(dir / "settings.json"), (nlohmann::json{{"accentColor", "pink"}, {"listDensity", "compact"}}));

  // A key removed for later reads as absent at once.
  writer.set(settings.file(), "listDensity", nullptr);
  // Checked before flush(), so the absence comes from the pending removal. After it the key is
  // gone from the file, not stored as null.
  EXPECT_EQ(settings.string("listDensity"), std::nullopt);
  EXPECT_TRUE(writer.flush(settings.file()));
  EXPECT_EQ(fileContents(dir / "settings.json"), (nlohmann::json{{"accentColor", "pink"}}));
}

TEST(SharedSettingsWriterTest, AFileThatCannotBeWrittenIsReported) {
  testing::TempDir dir;
  // A regular file stands where the parent folder would have to be, so the write fails whatever
  // rights the user has.
  std::ofstream(dir / "not-a-folder") << "x";
  Settings settings(dir / "not-a-folder/settings.json");
  Reports reports;
  SettingsWriter::shared().set(settings.file(), "accentColor", "pink", reports.handler());
  EXPECT_EQ(settings.string("accentColor"), "pink");  // kept for this run
  std::string error;
  EXPECT_FALSE(SettingsWriter::shared().flush(settings.file(), &error));
  EXPECT_FALSE(error.empty());
  // Stops the test here if there are no reports, since the next line takes the first element.
  ASSERT_FALSE(reports.taken().empty());
  EXPECT_EQ(reports.taken()[0], "accentColor: " + error);
}

}  // namespace
}  // namespace quillmere
