/*
 * Drives the agents pane with a test home, a fake desktop and real background jobs, and checks
 * rows, clipboard texts and the files written. The fixture's column() and row() reload before they
 * read, so files changed by a test are seen, and actAndWait() watches the refresh counter that
 * finished() raises. Two tests do without the fixture: one sets up every agent under awkward
 * program paths, the other starts a copy of this test program, replaces its file while it runs and
 * checks what a set-up then writes.
 */
#include "models/settings/ConnectionSettings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstdlib>
#include <iostream>

#include "agent/AgentTesting.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/qt/FakeDesktop.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::AgentHome;
using testing::fileText;
using testing::writeFile;

class ConnectionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindings = std::make_unique<SettingsBindings>(home.environment().settings);
    pane = std::make_unique<ConnectionSettings>(home.environment(), desktop);
    pane->setBindings(bindings.get());
  }
  void TearDown() override {
    // The pane goes before the bindings it points to. Jobs still running then get up to ten
    // seconds to end while the home they write to exists.
    pane.reset();
    Background::waitUntilIdle(std::chrono::seconds(10));
  }

  // One field of every row as text, in row order. Booleans come out as "true" and "false", which
  // is why the expected lists hold strings.
  QStringList column(const char* field) const {
    pane->reload();
    QStringList values;
    for (const QVariant& row : pane->rows()) values.append(row.toMap().value(field).toString());
    return values;
  }
  // Gives an empty map when no row has the kind, so a lookup in the result then yields an invalid
  // value and the comparison fails.
  QVariantMap row(const QString& kind) const {
    pane->reload();
    for (const QVariant& row : pane->rows())
      if (row.toMap().value("kind") == kind) return row.toMap();
    return {};
  }
  // Runs the row's button and waits for the action to end.
  void actAndWait(const QString& kind) {
    // Taken before the click, so the end shows as a higher count however many actions the test ran
    // earlier.
    int before = pane->refresh();
    pane->act(kind);
    ASSERT_TRUE(testing::waitUntil([&] { return pane->refresh() > before; }));
  }

  // Declared first and so destroyed last, after the bindings made over its settings and the pane.
  AgentHome home{AgentHome::WithProgram{}};
  std::shared_ptr<testing::FakeDesktop> desktop = std::make_shared<testing::FakeDesktop>();
  std::unique_ptr<SettingsBindings> bindings;
  std::unique_ptr<ConnectionSettings> pane;
};

TEST_F(ConnectionSettingsTest, NothingInstalledListsAllInTheirOrder) {
  // With no agent installed the first group of sortedKinds() is empty, so this is the plain order
  // of agent::allKinds().
  EXPECT_EQ(column("kind"),
            QStringList({"claudeCode", "codex", "claudeDesktop", "cursor", "vscode", "windsurf", "gemini"}));
  EXPECT_EQ(column("name"), QStringList({"Claude Code", "Codex CLI", "Claude for Desktop", "Cursor", "VS Code",
                                         "Windsurf", "Gemini CLI"}));
  EXPECT_EQ(column("status"), QStringList(7, "Not installed"));
  EXPECT_EQ(column("tone"), QStringList(7, "secondaryText"));
  EXPECT_EQ(column("actionTitle"), QStringList(7, "Set Up"));
  EXPECT_EQ(column("logoTinted"), QStringList({"false", "true", "false", "true", "false", "true", "false"}));
}

TEST_F(ConnectionSettingsTest, InstalledFirstWithKindLinesAndRegistrations) {
  // A folder marks Cursor and Gemini as installed, a launcher file VS Code. They stand fourth,
  // seventh and fifth in declaration order, so they come first as cursor, vscode, gemini, and the
  // other four follow in their own order.
  std::filesystem::create_directories(home / ".cursor");
  std::filesystem::create_directories(home / ".gemini");
  writeFile(home / ".local/share/applications/code.desktop", "");
  EXPECT_EQ(column("kind"),
            QStringList({"cursor", "vscode", "gemini", "claudeCode", "codex", "claudeDesktop", "windsurf"}));
  EXPECT_EQ(column("status").mid(0, 3),
            QStringList({"Editor", "Editor \u00B7 Copilot agent mode", "Terminal"}));

  // Changes made outside show on the next read.
  writeFile(home.file(AgentKind::gemini), R"({"mcpServers":{"quillmere":{"command":")" + home.program() + "\"}}}");
  // The command is a different path from home.program(), so the registration counts as otherCopy
  // and the row offers an update.
  writeFile(home.file(AgentKind::cursor), R"({"mcpServers":{"quillmere":{"command":"/Applications/Old/quillmere"}}})");
  auto gemini = row("gemini");
  EXPECT_EQ(gemini["status"], "Connected");
  EXPECT_EQ(gemini["tone"], "success");
  EXPECT_EQ(gemini["actionTitle"], "Remove");
  auto cursor = row("cursor");
  EXPECT_EQ(cursor["status"], "Set up for another copy of Quillmere");
  EXPECT_EQ(cursor["tone"], "warning");
  EXPECT_EQ(cursor["actionTitle"], "Update");

  // Update rewrites the entry with this copy's path.
  actAndWait("cursor");
  EXPECT_EQ(row("cursor")["status"], "Connected");
  // Asks the registration directly, so the result doesn't rest on the pane's rows.
  EXPECT_EQ(agent::registration(AgentKind::cursor, home.environment()).state, AgentRegistration::State::thisCopy);
}

TEST_F(ConnectionSettingsTest, SetUpSwitchesSharingOnAndRemovalLeavesIt) {
  bindings->setMcpEnabled(false);
  const std::string before = R"({"theme":"Dracula"})";
  writeFile(home.file(AgentKind::gemini), before);
  int finished = 0;
  QObject::connect(pane.get(), &ConnectionSettings::actionFinished, [&] { ++finished; });

  pane->act("gemini");
  // No events have been processed since act(), so the queued finished() can't have run yet,
  // however quickly the job ended. The row is sure to say "working".
  EXPECT_EQ(row("gemini")["action"], "working");
  pane->act("gemini");  // a double click
  pane->perform(AgentKind::gemini, true);
  ASSERT_TRUE(testing::waitUntil([&] { return finished == 1; }));
  // Leaves time for a second action, had one been started, to end and be counted.
  testing::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(pane->refresh(), 1);
  EXPECT_EQ(fileText(home.backup(AgentKind::gemini)), before);  // one set-up ran, not two
  EXPECT_TRUE(pane->enabled());
  EXPECT_TRUE(home.environment().settings.boolean("mcpEnabled", false));
  EXPECT_EQ(row("gemini")["status"], "Connected");

  // Switched off by hand, so that the check after the removal can tell whether finished() turned
  // it on again; only a set-up may do that.
  bindings->setMcpEnabled(false);
  actAndWait("gemini");
  EXPECT_FALSE(pane->enabled());
  EXPECT_EQ(row("gemini")["status"], "Terminal");  // its folder is there now
  EXPECT_EQ(row("gemini")["actionTitle"], "Set Up");
}

TEST_F(ConnectionSettingsTest, FailureShowsUntilTheNextClick) {
  // The comment line makes this something other than plain JSON, so the set-up has to fail and
  // leave the text exactly as it is.
  const std::string commented = "{\n  // my servers\n  \"mcpServers\": {}\n}\n";
  writeFile(home.file(AgentKind::windsurf), commented);
  actAndWait("windsurf");
  auto windsurf = row("windsurf");
  EXPECT_EQ(windsurf["status"],
            "Windsurf's settings file has comments or isn't plain JSON, so Quillmere left it alone. Copy the setup "
            "below into it instead.");
  EXPECT_EQ(windsurf["tone"], "danger");
  EXPECT_EQ(windsurf["actionTitle"], "Set Up");
  // finished() turns sharing on only for a set-up that succeeded.
  EXPECT_FALSE(pane->enabled());
  EXPECT_EQ(fileText(home.file(AgentKind::windsurf)), commented);

  pane->act("windsurf");
  EXPECT_EQ(row("windsurf")["status"], "Editor");  // cleared at once, while it runs
  EXPECT_EQ(row("windsurf")["action"], "working");
  ASSERT_TRUE(testing::waitUntil([&] { return !pane->isWorking(AgentKind::windsurf); }));
  // The second attempt meets the same file, so the message is back once it ends.
  EXPECT_EQ(row("windsurf")["tone"], "danger");
}

TEST_F(ConnectionSettingsTest, NothingArrivesAfterThePaneIsGone) {
  pane->act("cursor");
  // Destroying the pane doesn't cancel the job: the registration is still written, while the
  // queued call finds its QPointer null and does nothing.
  pane.reset();
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_EQ(agent::registration(AgentKind::cursor, home.environment()).state, AgentRegistration::State::thisCopy);
}

TEST_F(ConnectionSettingsTest, MenusAndClipboard) {
  // In declaration order, so the agents with a command line are Claude Code, Codex and Gemini, at
  // places 1, 2 and 7.
  EXPECT_EQ(column("hasCommandLine"), QStringList({"true", "true", "false", "false", "false", "false", "true"}));
  EXPECT_EQ(column("settingsFileExists"), QStringList(7, "false"));
  // No settings file exists yet, so the call must not reach the desktop.
  pane->showSettingsFile("cursor");
  EXPECT_TRUE(desktop->shownInFolder.empty());
  writeFile(home.file(AgentKind::claudeCode), "{}");
  EXPECT_EQ(row("claudeCode")["settingsFileExists"], true);
  pane->showSettingsFile("claudeCode");
  EXPECT_EQ(desktop->shownInFolder, std::vector<std::filesystem::path>{home.file(AgentKind::claudeCode)});

  pane->copyCommandLine("cursor");  // none to copy
  pane->copyCommandLine("gemini");
  pane->copyConfiguration("vscode");
  pane->copyConfiguration("codex");
  pane->copyAnotherAgent();
  // Five copy calls were made, but Cursor has no command line and leaves the clipboard alone, so
  // four texts arrive.
  ASSERT_EQ(desktop->copied.size(), 4u);
  const std::string program = home.program();
  EXPECT_EQ(desktop->copied[0], "gemini mcp add --scope user quillmere " + program + " --mcp");
  EXPECT_EQ(desktop->copied[1], agent::configurationSnippet(AgentKind::vscode, program));
  // VS Code's form names its list "servers", unlike the "mcpServers" of the last text.
  EXPECT_NE(desktop->copied[1].find("\"servers\""), std::string::npos);
  EXPECT_EQ(desktop->copied[2], agent::configurationSnippet(AgentKind::codex, program));
  EXPECT_EQ(desktop->copied[3],
            "{\n  \"mcpServers\": {\n    \"quillmere\": {\n      \"command\": \"" + program + "\",\n"
            "      \"args\": [\"--mcp\"]\n    }\n  }\n}");
}

// Each agent's file holds the path in its own escaping; read back, it is
// this copy again.
TEST(ConnectionSettingsPaths, SetUpShowsConnectedWhateverThePathHolds) {
  // The paths hold double quotes, a backslash, and in the third case an apostrophe with real
  // backslashes before the double quotes, so escaping one character must not spoil the other.
  for (const char* path : {"bin/My \"Apps\"/quillmere", "bin/back\\slash/quillmere", "bin/it's \\\"both\\\"/quillmere"}) {
    AgentHome home{AgentHome::WithProgram{path}};
    SettingsBindings bindings(home.environment().settings);
    ConnectionSettings pane(home.environment(), std::make_shared<testing::FakeDesktop>());
    pane.setBindings(&bindings);
    for (AgentKind kind : agent::allKinds()) {
      // One pane sets up all the agents in turn, so each wait compares with the count just before
      // its own action.
      int before = pane.refresh();
      pane.perform(kind, true);
      ASSERT_TRUE(testing::waitUntil([&] { return pane.refresh() > before; }));
      EXPECT_EQ(pane.statusLine(kind), "Connected") << path << ": " << agent::rawValue(kind);
    }
    // The home is made anew for each path, so jobs must end before it is destroyed.
    Background::waitUntilIdle(std::chrono::seconds(10));
  }
}

TEST_F(ConnectionSettingsTest, SharingSwitchWritesTheSetting) {
  QSignalSpy spy(pane.get(), &ConnectionSettings::enabledChanged);
  pane->setEnabled(true);
  EXPECT_TRUE(home.environment().settings.boolean("mcpEnabled", false));
  // The one signal is passed on from the bindings; setEnabled() emits nothing itself.
  EXPECT_EQ(spy.count(), 1);
  pane->setEnabled(false);
  EXPECT_EQ(home.environment().settings.boolean("mcpEnabled"), false);
}

// A package upgrade while the program runs: a copy of this test program is
// started from a folder of its own, its file is replaced (or removed), and
// then Set Up is pressed in the copy's own pane. The copy is this test again
// in a fresh process; it prints the row's status line.
TEST(ConnectionSettingsUpgrade, SetUpAfterTheRunningProgramsFileWasReplaced) {
  constexpr const char* kCopyVariable = "QUILLMERE_TEST_RUNNING_COPY";
  // Parent and copy run the same test body. The variable tells them apart and keeps the copy from
  // starting copies of its own.
  if (std::getenv(kCopyVariable)) {  // the copy
    // std::endl flushes, which matters because the parent waits for this line before it touches
    // the file.
    std::cout << "started" << std::endl;
    std::string go;
    std::getline(std::cin, go);  // the file is replaced meanwhile
    // Built only after the parent's go, when the file at the program's path has already changed.
    auto environment = AgentEnvironment::standard();
    SettingsBindings bindings(environment.settings);
    ConnectionSettings pane(environment, std::make_shared<testing::FakeDesktop>());
    pane.setBindings(&bindings);
    pane.act("codex");
    // A fresh pane counts from 0, and a failed set-up raises the counter too, so both outcomes end
    // the wait.
    ASSERT_TRUE(testing::waitUntil([&] { return pane.refresh() == 1; }));
    std::cout << "status: " << pane.statusLine(AgentKind::codex).toStdString() << std::endl;
    return;
  }

  auto replaceWith = [](const std::string& text, std::filesystem::perms mode) {
    // Captures by value, because the returned function runs after replaceWith() has returned.
    return [text, mode](const std::filesystem::path& program) {
      // As a package manager does: a new file renamed over the old one.
      auto fresh = program.string() + ".new";
      writeFile(fresh, text);
      std::filesystem::permissions(fresh, mode);
      // Only the directory entry changes; the running copy keeps its old file. Writing into that
      // file instead could reach the test program itself, which may be the same file through a
      // hard link.
      std::filesystem::rename(fresh, program);
    };
  };
  struct Case {
    const char* what;
    bool throughLink;  // started as a symbolic link to the program
    std::function<void(const std::filesystem::path&)> replace;
    // Whether the set-up must succeed: it does with an executable file (0755) at the old path, not
    // with none or with one that lacks the permission (0644).
    bool connected;
  };
  const Case cases[] = {
      {"replaced by the new version", false, replaceWith("#!/bin/sh\n", std::filesystem::perms(0755)), true},
      {"replaced, started through a link", true, replaceWith("#!/bin/sh\n", std::filesystem::perms(0755)), true},
      {"removed", false, [](const std::filesystem::path& program) { std::filesystem::remove(program); }, false},
      {"replaced by a file that does not run", false, replaceWith("text\n", std::filesystem::perms(0644)), false},
  };
  // /proc/self/exe is Linux's link to the running binary, so this test needs Linux.
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Limits the copy to this one test, whatever filter the parent was started with.
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  for (const auto& c : cases) {
    testing::TempDir dir("quillmere-upgrade");
    const auto program = dir / "opt/quillmere";
    std::filesystem::create_directories(program.parent_path());
    std::error_code linked;
    std::filesystem::create_hard_link(self, program, linked);
    // Hard links can't cross file systems, so when the temporary folder is on another one the
    // program is copied.
    if (linked) std::filesystem::copy_file(self, program);
    std::string started = program.string();
    if (c.throughLink) {
      started = (dir / "quillmere").string();
      std::filesystem::create_symlink(program, started);
    }
    std::map<std::string, std::string> environment = {
        {"HOME", (dir / "home").string()}, {"PATH", "/usr/bin:/bin"}, {kCopyVariable, "1"}};
    // Hands the sanitizers' options on to the copy; those not set here are left out rather than
    // passed empty.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) environment[name] = value;

    testing::ChildProcess copy(started, {filter}, environment);
    std::optional<std::string> line;
    // Skips other output, such as GoogleTest's own lines, until the copy reports. An empty result
    // ends the loop as well and fails the assertion below.
    while ((line = copy.readLine(std::chrono::seconds(60))) && *line != "started") {
    }
    ASSERT_TRUE(line) << c.what;
    // The copy has started and waits for input, so the file changes under a live program. The line
    // written next lets it go on.
    c.replace(program);
    copy.write("go\n");
    auto finished = copy.finish(std::chrono::seconds(60));
    ASSERT_TRUE(finished) << c.what;
    EXPECT_EQ(finished->exitStatus, 0) << c.what << "\n" << finished->output << finished->errors;

    const auto file = dir / "home/.codex/config.toml";
    if (c.connected) {
      EXPECT_NE(finished->output.find("status: Connected\n"), std::string::npos) << c.what << "\n" << finished->output;
      // The real program path is expected in every connected case, so a start through the link
      // must not put the link's path into the file.
      EXPECT_EQ(fileText(file), agent::configurationSnippet(AgentKind::codex, program.string()) + "\n") << c.what;
    } else {
      EXPECT_NE(finished->output.find("status: Quillmere can't find its own program file"), std::string::npos)
          << c.what << "\n" << finished->output;
      // A refused set-up must not leave a settings file behind.
      EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
    }
  }
}

}  // namespace
}  // namespace quillmere
