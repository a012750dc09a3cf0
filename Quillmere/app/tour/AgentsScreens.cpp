// The settings window's Agents pane: none set up, every state at once, and
// a row's menu.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <fstream>

#include "agent/AgentKind.h"
#include "app/QuillmereApp.h"
#include "models/settings/ConnectionSettings.h"
#include "models/settings/SettingsPane.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace quillmere::tour {

namespace {

// The agents' files under the tour's home, all removed first.
void resetAgents() {
  // These are the agents' real paths and they are deleted whole, so the home must already be the
  // tour's own. A path that does not exist is no error.
  const auto home = Paths::home();
  for (const char* path : {".claude.json", ".claude", ".codex", ".cursor", ".codeium", ".gemini", ".config/Claude",
                           ".config/Code", "slow-shell"})
    std::filesystem::remove_all(home / path);
  // This mark is kept in the settings, not in a file, so removing the files alone would carry it
  // into the next screen.
  Settings::standard().remove("agentSetUp.claudeCode");
}

// Makes the missing folders first, since a stream does not create them, and replaces a file that
// is already there.
void writeAgentFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

QQuickWindow* agentsPane(QuillmereApp& app, const std::function<void(ConnectionSettings&)>& arrange = {}) {
  QQuickWindow* window = settingsWindow(app, {}, SettingsTabs::indexOf(QStringLiteral("agents")));
  auto* pane = window ? window->findChild<ConnectionSettings*>() : nullptr;
  if (!pane) return window;
  // Set anew each time, because agentStates leaves behind an environment with a slow shell.
  pane->setEnvironment(AgentEnvironment::standard());
  if (arrange) arrange(*pane);
  // Comes after `arrange`, so that the rows are read from the files it has just written.
  pane->reload();
  settle(20);
  return window;
}

// Every state at once: installed, connected, another copy, a failure and
// an action still running.
void agentStates(ConnectionSettings& pane) {
  const auto home = Paths::home();
  const auto& environment = pane.environment();
  writeAgentFile(home / ".claude.json", "{\"numStartups\": 4}");
  // The snippet names this very executable, which makes the row connected; the Cursor file below
  // names another path and so shows another copy.
  writeAgentFile(home / ".codex/config.toml", agent::configurationSnippet(AgentKind::codex,
                                                                                     environment.executablePath));
  writeAgentFile(home / ".cursor/mcp.json", R"({"mcpServers":{"quillmere":{"command":"/opt/Quillmere-old/quillmere"}}})");
  // The `//` line is not strict JSON; this is the file behind the failure that the action on
  // Windsurf below brings out.
  writeAgentFile(home / ".codeium/windsurf/mcp_config.json", "{\n  // mine\n  \"mcpServers\": {}\n}\n");
  std::filesystem::create_directories(home / ".gemini");
  pane.perform(AgentKind::windsurf, true);
  // Waits for that action to end before the environment is exchanged below, for five seconds at
  // most.
  for (QDeadlineTimer deadline(5000); pane.isWorking(AgentKind::windsurf) && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Claude Code's tool in a shell that takes its time: the row keeps its spinner.
  auto slow = environment;
  // Changes a copy; the pane uses it only once it is set below.
  slow.loginShell = (home / "slow-shell").string();
  writeAgentFile(slow.loginShell, "#!/bin/sh\nsleep 8\n");
  // A file written by a stream is not executable, and a shell must be.
  std::filesystem::permissions(slow.loginShell, std::filesystem::perms(0755));
  pane.setEnvironment(slow);
  // Started last and not waited for: the script sleeps eight seconds, and the screen is taken
  // meanwhile.
  pane.perform(AgentKind::claudeCode, true);
}

QQuickWindow* agentMenuOpen(QuillmereApp& app) {
  QQuickWindow* window = agentsPane(app, [](ConnectionSettings& pane) {
    writeAgentFile(Paths::home() / ".claude.json", "{}");
  });
  // The rows are the repeater's: found through the items, not the objects.
  std::function<QQuickItem*(QQuickItem*)> button = [&](QQuickItem* item) -> QQuickItem* {
    if (item->objectName() == QStringLiteral("agentMenuButton")) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = button(child)) return found;
    return nullptr;
  };
  if (QQuickItem* first = window ? button(window->contentItem()) : nullptr) {
    // Emits the button's signal by name, so no pointer position or mouse event is needed.
    QMetaObject::invokeMethod(first, "clicked");
    settle(20);
  }
  return window;
}

}  // namespace

Screens agentsScreens() {
  return {
      {"settings-agents", false, 0, {}, [](QuillmereApp& app) {
         // Each screen resets first, because the files of the one before are still on the disk.
         resetAgents();
         return agentsPane(app);
       }},
      {"settings-agents-states", false, 0, {}, [](QuillmereApp& app) {
         resetAgents();
         return agentsPane(app, agentStates);
       }},
      {"settings-agents-menu", false, 0, {}, [](QuillmereApp& app) {
         resetAgents();
         return agentMenuOpen(app);
       }},
  };
}

}  // namespace quillmere::tour
