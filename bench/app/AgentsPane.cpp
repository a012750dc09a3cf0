// What the Agents pane reads each time it is drawn: installation and
// registration of all seven agents, every agent installed and set up, with
// a 1 MB ".claude.json" (Claude Code keeps its history there), and the
// pane's whole list of rows over the same files. Goal: under 20 ms.
//
// Usage: bench_AgentsPane
#include <QCoreApplication>

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/AgentSetup.h"
#include "agent/AgentTesting.h"
#include "bench/BenchTiming.h"
#include "models/settings/ConnectionSettings.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::AgentHome home;
  auto& environment = home.environment();

  // About 1 MB of projects, as Claude Code's file grows to.
  nlohmann::ordered_json claude = nlohmann::ordered_json::object();
  nlohmann::ordered_json projects = nlohmann::ordered_json::object();
  for (int i = 0; projects.dump().size() < (1u << 20); ++i)
    projects["/home/me/src/project-" + std::to_string(i)] = {
        {"allowedTools", nlohmann::ordered_json::array({"Bash", "Edit"})},
        {"history", nlohmann::ordered_json::array({{{"display", std::string(300, 'x')}}})}};
  claude["numStartups"] = 212;
  claude["projects"] = std::move(projects);
  testing::writeFile(home.file(AgentKind::claudeCode), claude.dump());
  for (AgentKind kind : agent::allKinds()) agent::writeSettingsFile(kind, environment);
  std::printf(".claude.json: %.2f MB\n", std::filesystem::file_size(home.file(AgentKind::claudeCode)) / 1048576.0);

  std::vector<double> reads, rows;
  int connected = 0;
  for (int round = 0; round < 200; ++round) {
    auto start = SteadyClock::now();
    for (AgentKind kind : agent::allKinds()) {
      connected += agent::isInstalled(kind, environment);
      connected += agent::registration(kind, environment).state == AgentRegistration::State::thisCopy;
    }
    reads.push_back(millisecondsSince(start));
  }
  ConnectionSettings pane(environment, nullptr);
  for (int round = 0; round < 100; ++round) {
    auto start = SteadyClock::now();
    pane.reload();  // what each draw of the pane does
    connected += static_cast<int>(pane.rows().size());
    rows.push_back(millisecondsSince(start));
  }
  std::printf("isInstalled + registration, all seven agents: median %.2f ms, p90 %.2f ms, worst %.2f ms\n",
              quantile(reads, 0.5), quantile(reads, 0.9), quantile(reads, 1.0));
  std::printf("the pane's rows (the same reads and the row texts): median %.2f ms, p90 %.2f ms, worst %.2f ms\n",
              quantile(rows, 0.5), quantile(rows, 0.9), quantile(rows, 1.0));
  std::printf("(checksum %d)\n", connected);
  return 0;
}
