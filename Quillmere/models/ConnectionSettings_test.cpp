/*
 * Checks the settings pane that lists agents and writes this program's command into their settings
 * files. Each test gets its own home, a fake desktop that records what is copied or shown, and a
 * pane bound to the home's settings. The row helpers reload the pane before reading, so files a
 * test has just written count. Actions end later, through the event loop, so tests wait on the
 * pane's refresh count, its finished signal or its working state before they look at the result.
 */
#include "models/ConnectionSettings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "agent/AgentTesting.h"
#include "models/Background.h"
#include "tests/support/qt/FakeDesktop.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::AgentHome;
using testing::fileText;
using testing::writeFile;

// The home is built with this path, and a registration counts as this copy's when its command
// matches it.
constexpr const char* kPath = "/opt/quillmere/bin/quillmere";

class ConnectionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindings = std::make_unique<SettingsBindings>(home.environment().settings);
    pane = std::make_unique<ConnectionSettings>(home.environment(), desktop);
    pane->setBindings(bindings.get());
  }
  void TearDown() override {
    // The pane goes first, while the bindings it points to still exist. Background work must then
    // end before the fixture's members, the home among them, are destroyed.
    pane.reset();
    Background::waitUntilIdle(std::chrono::seconds(10));
  }

  // One value per row, in the pane's order. Everything is turned into text, so booleans compare as
  // "true" and "false".
  QStringList column(const char* field) const {
    pane->reload();
    QStringList values;
    for (const QVariant& row : pane->rows()) values.append(row.toMap().value(field).toString());
    return values;
  }
  // An unknown kind gives an empty map, so the comparisons in the test fail rather than the
  // lookup.
  QVariantMap row(const QString& kind) const {
    pane->reload();
    for (const QVariant& row : pane->rows())
      if (row.toMap().value("kind") == kind) return row.toMap();
    return {};
  }
  // Runs the row's button and waits for the action to end.
  void actAndWait(const QString& kind) {
    // The count is read before the click, so that the wait can see it grow. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    int before = pane->refresh();
    pane->act(kind);
    ASSERT_TRUE(testing::waitUntil([&] { return pane->refresh() > before; }));
  }

  AgentHome home{kPath};
  std::shared_ptr<testing::FakeDesktop> desktop = std::make_shared<testing::FakeDesktop>();
  std::unique_ptr<SettingsBindings> bindings;
  std::unique_ptr<ConnectionSettings> pane;
};

TEST_F(ConnectionSettingsTest, NothingInstalledListsAllInTheirOrder) {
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
  // A settings folder marks Cursor and Gemini as installed, a desktop entry marks VS Code. The
  // three move to the front, and both groups keep the order they have when nothing is installed.
  std::filesystem::create_directories(home / ".cursor");
  std::filesystem::create_directories(home / ".gemini");
  writeFile(home / ".local/share/applications/code.desktop", "");
  EXPECT_EQ(column("kind"),
            QStringList({"cursor", "vscode", "gemini", "claudeCode", "codex", "claudeDesktop", "windsurf"}));
  EXPECT_EQ(column("status").mid(0, 3),
            QStringList({"Editor", "Editor \u00B7 Copilot agent mode", "Terminal"}));

  // Changes made outside show on the next read.
  writeFile(home.file(AgentKind::gemini), R"({"mcpServers":{"quillmere":{"command":"/opt/quillmere/bin/quillmere"}}})");
  // The entry has the right name but another path, which must read as a different copy and not as
  // connected.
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
  // Reads the registration from the home itself, so the check does not rest on the pane's own
  // rows.
  EXPECT_EQ(agent::registration(AgentKind::cursor, home.environment()).state, AgentRegistration::State::thisCopy);
}

TEST_F(ConnectionSettingsTest, SetUpSwitchesSharingOnAndRemovalLeavesIt) {
  // Sharing starts switched off, so finding it on later shows that the set-up did it.
  bindings->setMcpEnabled(false);
  const std::string before = R"({"theme":"Dracula"})";
  writeFile(home.file(AgentKind::gemini), before);
  int finished = 0;
  QObject::connect(pane.get(), &ConnectionSettings::actionFinished, [&] { ++finished; });

  pane->act("gemini");
  // The row must show the work as soon as act() has returned, before the test waits for anything.
  EXPECT_EQ(row("gemini")["action"], "working");
  pane->act("gemini");  // a double click
  pane->perform(AgentKind::gemini, true);
  ASSERT_TRUE(testing::waitUntil([&] { return finished == 1; }));
  // The wait above stops at the first signal. This extra time lets a second run show itself, if
  // one had been started.
  testing::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(pane->refresh(), 1);
  EXPECT_EQ(fileText(home.backup(AgentKind::gemini)), before);  // one set-up ran, not two
  EXPECT_TRUE(pane->enabled());
  EXPECT_TRUE(home.environment().settings.boolean("mcpEnabled", false));
  EXPECT_EQ(row("gemini")["status"], "Connected");

  // The agent is connected now, so the next click removes it. With sharing off beforehand, the
  // test sees that removal does not switch it on.
  bindings->setMcpEnabled(false);
  actAndWait("gemini");
  EXPECT_FALSE(pane->enabled());
  EXPECT_EQ(row("gemini")["status"], "Terminal");  // its folder is there now
  EXPECT_EQ(row("gemini")["actionTitle"], "Set Up");
}

TEST_F(ConnectionSettingsTest, FailureShowsUntilTheNextClick) {
  // Valid but for the comment line, which plain JSON does not allow. The set-up must refuse it and
  // leave every byte as it was.
  const std::string commented = "{\n  // my servers\n  \"mcpServers\": {}\n}\n";
  writeFile(home.file(AgentKind::windsurf), commented);
  actAndWait("windsurf");
  auto windsurf = row("windsurf");
  EXPECT_EQ(windsurf["status"],
            "Windsurf's settings file has comments or isn't plain JSON, so Quillmere left it alone. Copy the setup "
            "below into it instead.");
  EXPECT_EQ(windsurf["tone"], "danger");
  EXPECT_EQ(windsurf["actionTitle"], "Set Up");
  // A set-up that failed must not switch sharing on.
  EXPECT_FALSE(pane->enabled());
  EXPECT_EQ(fileText(home.file(AgentKind::windsurf)), commented);

  pane->act("windsurf");
  EXPECT_EQ(row("windsurf")["status"], "Editor");  // cleared at once, while it runs
  EXPECT_EQ(row("windsurf")["action"], "working");
  // The click has already been made, so this waits for the working state to end instead of using
  // actAndWait(), which would click again.
  ASSERT_TRUE(testing::waitUntil([&] { return !pane->isWorking(AgentKind::windsurf); }));
  EXPECT_EQ(row("windsurf")["tone"], "danger");
}

TEST_F(ConnectionSettingsTest, NothingArrivesAfterThePaneIsGone) {
  pane->act("cursor");
  // The pane goes without waiting for its action. The set-up must still reach the settings file,
  // while whatever it reports back finds no pane.
  pane.reset();
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_EQ(agent::registration(AgentKind::cursor, home.environment()).state, AgentRegistration::State::thisCopy);
}

TEST_F(ConnectionSettingsTest, MenusAndClipboard) {
  EXPECT_EQ(column("hasCommandLine"), QStringList({"true", "true", "false", "false", "false", "false", "true"}));
  EXPECT_EQ(column("settingsFileExists"), QStringList(7, "false"));
  pane->showSettingsFile("cursor");
  // Cursor has no settings file yet, so there is nothing to show in a folder.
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
  // Five calls but four texts, since Cursor has no command line to copy.
  ASSERT_EQ(desktop->copied.size(), 4u);
  EXPECT_EQ(desktop->copied[0], "gemini mcp add --scope user quillmere /opt/quillmere/bin/quillmere --mcp");
  EXPECT_EQ(desktop->copied[1], agent::configurationSnippet(AgentKind::vscode, kPath));
  // VS Code's snippet has its own key. The quotes in the search keep "mcpServers" from matching.
  EXPECT_NE(desktop->copied[1].find("\"servers\""), std::string::npos);
  EXPECT_EQ(desktop->copied[2], agent::configurationSnippet(AgentKind::codex, kPath));
  EXPECT_EQ(desktop->copied[3],
            "{\n  \"mcpServers\": {\n    \"quillmere\": {\n      \"command\": \"/opt/quillmere/bin/quillmere\",\n"
            "      \"args\": [\"--mcp\"]\n    }\n  }\n}");
}

TEST_F(ConnectionSettingsTest, SharingSwitchWritesTheSetting) {
  QSignalSpy spy(pane.get(), &ConnectionSettings::enabledChanged);
  pane->setEnabled(true);
  // The fallback is false, so only a stored true passes.
  EXPECT_TRUE(home.environment().settings.boolean("mcpEnabled", false));
  EXPECT_EQ(spy.count(), 1);
  pane->setEnabled(false);
  EXPECT_EQ(home.environment().settings.boolean("mcpEnabled"), false);
}

}  // namespace
}  // namespace quillmere
