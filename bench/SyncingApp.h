#pragma once
// What the benchmarks that watch the real executable sync share: how far its
// sync has come, read from its database beside it, whether it has ended, and
// keys sent to its window.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/AppWindowLaunch.h"
#include "platform/Keychain.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Dovecot.h"
#include "tests/support/TestCA.h"

namespace quillmere::bench {

struct SyncProgress {
  std::int64_t messages = 0;
  std::int64_t bodies = 0;
  bool operator==(const SyncProgress&) const = default;
};

// Alice's account on `server` (IMAP over TLS, no SMTP server) stored in the
// mail file under `home`, her password in the keyring; the environment the
// executable starts with over that home on `display`.
inline std::map<std::string, std::string> homeWithAccount(const std::filesystem::path& home,
                                                          const testing::Dovecot& server, const std::string& display) {
  {
    Store store(home / ".local/share/Quillmere/mail.sqlite");
    Account account;
    account.id = "bench";
    account.name = "Bench";
    account.address = "alice@example.org";
    account.imapHost = testing::Dovecot::kHost;
    account.imapPort = server.imapsPort();
    account.imapSecurity = ConnectionSecurity::tls;
    account.smtpHost = "127.0.0.1";
    account.smtpPort = 1;
    account.username = "alice";
    store.saveAccount(account);
  }
  Keychain::setPassword("alice-password", "bench");
  auto environment = appWindowEnvironment(home, home, display);
  // The test CA stands in for the system's authorities.
  environment["SSL_CERT_FILE"] = testing::TestCA::shared().caFile().string();
  return environment;
}

// Messages and bodies stored so far; nothing while the database is not made yet.
inline SyncProgress syncProgressOf(const std::filesystem::path& database) {
  try {
    Store store(Store::ReadOnly{}, database);
    return store.writer().read([](sql::Connection& c) {
      return SyncProgress{c.int64("SELECT count(*) FROM message").value_or(0),
                          c.int64("SELECT count(*) FROM body").value_or(0)};
    });
  } catch (const std::exception&) {
    return {};
  }
}

// The process has ended (a zombie until its owner reaps it).
inline bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

// xdotool on `display`; its output, or nothing when it failed.
inline std::optional<std::string> xdotool(const std::string& display, const std::vector<std::string>& arguments) {
  auto run = testing::runProgram("/usr/bin/xdotool", arguments, {{"DISPLAY", display}}, "");
  if (!run || run->exitStatus != 0) return std::nullopt;
  return run->output;
}

// The first visible window of process `pid` on `display`; nothing when it
// has none.
inline std::optional<std::string> windowOf(const std::string& display, pid_t pid) {
  auto windows = xdotool(display, {"search", "--onlyvisible", "--pid", std::to_string(pid)});
  if (!windows || windows->empty()) return std::nullopt;
  return windows->substr(0, windows->find('\n'));
}

}  // namespace quillmere::bench
