/*
 * Starts a dbus-daemon on a socket in the temporary folder, waits for it to print its address,
 * then moves this process onto the same environment the daemon was given.
 */
#include "tests/support/EvolutionBus.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmere::testing {

EvolutionBus::EvolutionBus() {
  const auto home = dir_.path().string();
  std::filesystem::create_directories(dir_ / "run");
  std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
  // The services it starts must find this bus as their session bus.
  const std::string address = "unix:path=" + home + "/run/bus";
  const std::map<std::string, std::string> environment = {
      {"PATH", "/usr/bin:/bin"},
      {"DBUS_SESSION_BUS_ADDRESS", address},
      {"HOME", home},
      {"XDG_DATA_HOME", home + "/data"},
      {"XDG_CONFIG_HOME", home + "/config"},
      {"XDG_CACHE_HOME", home + "/cache"},
      {"XDG_RUNTIME_DIR", home + "/run"},
      {"GSETTINGS_BACKEND", "memory"},
  };
  // With --nofork the daemon stays the very process that daemon_ holds, instead of leaving it for
  // a background one.
  daemon_ = std::make_unique<ChildProcess>(
      "/usr/bin/dbus-daemon",
      std::vector<std::string>{"--session", "--nofork", "--print-address=1", "--address=" + address}, environment);
  const auto printed = daemon_->readLine();
  if (!printed || printed->empty()) throw std::runtime_error("dbus-daemon did not start");
  // Reached only after the daemon has answered, so a failed start leaves this process's
  // environment unchanged. setenv is not thread-safe: construct before other threads read the
  // environment.
  for (const auto& [name, value] : environment) {
    if (name != "PATH") setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace quillmere::testing
