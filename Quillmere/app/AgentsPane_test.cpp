// The Agents pane in the settings window, end to end: a click on Set Up
// registers the executable with an agent, and the agent's way of starting
// it gets answers.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include <nlohmann/json.hpp>

#include "agent/AgentTesting.h"
#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/settings/ConnectionSettings.h"
#include "platform/Paths.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"

namespace quillmere {
namespace {

using nlohmann::json;

using testing::itemNamed;

// The click writes the agent's entry under the scratch home, and the second half runs exactly that
// entry, so the two halves share only files on disk.
TEST(AgentsPane, SetUpInThePaneThenTheAgentGetsAnswers) {
  testing::ScopedHome home;
  AppModelOptions options;
  options.demo = true;
  options.directory = home.home() / "data";
  QuillmereApp app(options, LaunchSteps{}, false);
  app.showSettings();
  QQuickWindow* window = app.settingsWindow();
  ASSERT_NE(window, nullptr);
  // Selects the tab by position, so a new order of the settings tabs must be followed here.
  window->setProperty("currentIndex", 3);
  auto* pane = window->findChild<ConnectionSettings*>();
  ASSERT_NE(pane, nullptr);
  auto environment = AgentEnvironment::standard();
  // The running process is the test program, so the path to register is replaced by the built
  // application's before the click.
  environment.executablePath = QUILLMERE_EXECUTABLE;
  pane->setEnvironment(environment);
  ASSERT_FALSE(pane->enabled());

  QQuickItem* row = nullptr;
  ASSERT_TRUE(testing::waitUntil([&] { return (row = itemNamed(window->contentItem(), "agentRow-gemini")) != nullptr; }));
  auto* button = itemNamed(row, "agentAction");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->property("text").toString(), "Set Up");
  QMetaObject::invokeMethod(button, "clicked");
  ASSERT_TRUE(testing::waitUntil([&] { return pane->refresh() == 1; }));
  EXPECT_TRUE(pane->enabled());
  ASSERT_TRUE(testing::waitUntil([&] {
    // Looked up afresh on each try, since the earlier pointer would dangle if the list rebuilt its
    // rows.
    auto* status = (row = itemNamed(window->contentItem(), "agentRow-gemini")) ? itemNamed(row, "agentStatus") : nullptr;
    return status && status->property("text").toString() == "Connected";
  }));

  // Start the server as Gemini CLI would: its entry's command and arguments,
  // with almost no environment.
  { Store created(Paths::mailDatabase()); }
  // If the entry or its args are absent, the lookup yields null and the conversion to a vector
  // throws, which fails the test.
  auto entry = json::parse(testing::fileText(home.home() / ".gemini/settings.json"))["mcpServers"]["quillmere"];
  std::vector<std::string> arguments = entry["args"].get<std::vector<std::string>>();
  // HOME must be the same scratch home, or the server would look elsewhere for the settings and
  // mail.
  std::map<std::string, std::string> sparse = {{"HOME", home.home().string()}, {"PATH", "/usr/bin:/bin"}};
  // The stdio transport takes one message per line: dump() without an indent adds no line breaks,
  // and the newline ends the request.
  std::string input =
      json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
           {"params", {{"name", "search_mail"}, {"arguments", {{"query", "invoice"}}}}}}.dump() + "\n";
  auto finished = testing::runProgram(entry["command"].get<std::string>(), arguments, sparse, input);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exitStatus, 0);
  // Parses the whole output, so anything printed besides the single reply throws here.
  auto answer = json::parse(finished->output);
  std::string text = answer["result"]["content"][0]["text"].get<std::string>();
  EXPECT_FALSE(answer["result"]["isError"].get<bool>()) << text;
  // Catches a refusal that comes as ordinary text without isError set.
  EXPECT_EQ(text.find("isn't sharing mail"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillmere
