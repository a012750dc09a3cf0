#pragma once
// The peer of bodies made searchable: mbsync (Debian's isync) pulling a
// local Dovecot's inbox into a new Maildir, then `notmuch new` indexing it,
// both as children of the benchmark (niced alike) and TLS verified against
// the test CA. Our body prefetch is to make bodies searchable at least
// kBodiesSearchableGoal times the pair's rate.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Dovecot.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

namespace quillmere::bench {

constexpr double kBodiesSearchableGoal = 5;  // ours at least this many times the pair's rate

struct TheirRound {
  double mbsync = 0;
  double notmuch = 0;
  double seconds() const { return mbsync + notmuch; }
};

// mbsync pulls the inbox of `messages` into a new Maildir; `notmuch new`
// indexes it. Throws when either fails or notmuch indexed another count.
inline TheirRound mbsyncThenNotmuch(const testing::Dovecot& server, int messages) {
  namespace fs = std::filesystem;
  using SteadyClock = std::chrono::steady_clock;
  testing::TempDir dir;
  const fs::path mail = dir / "mail";
  fs::create_directories(mail);
  // mbsync at its fastest: no fsync after each message (its default).
  std::ofstream(dir / "mbsyncrc") << "FSync no\n\nIMAPAccount bench\nHost " << testing::Dovecot::kHost << "\nPort "
                                  << server.imapsPort()
                                  << "\nUser alice\nPass alice-password\nSSLType IMAPS\nCertificateFile "
                                  << testing::TestCA::shared().caFile().string()
                                  << "\n\nIMAPStore remote\nAccount bench\n\nMaildirStore local\nPath " << mail.string()
                                  << "/\nInbox " << (mail / "INBOX").string()
                                  << "\n\nChannel bench\nFar :remote:\nNear :local:\nPatterns INBOX\nSync Pull\n"
                                  << "Create Near\nSyncState *\n";
  std::ofstream(dir / "notmuch-config") << "[database]\npath=" << mail.string()
                                        << "\n[user]\nname=Me\nprimary_email=me@example.org\n"
                                        << "[new]\ntags=unread;inbox;\n[maildir]\nsynchronize_flags=true\n";
  const std::map<std::string, std::string> environment = {{"HOME", dir.path().string()},
                                                          {"PATH", "/usr/bin:/bin"},
                                                          {"LANG", "C.UTF-8"},
                                                          {"NOTMUCH_CONFIG", (dir / "notmuch-config").string()}};
  auto run = [&](const std::string& program, const std::vector<std::string>& arguments) {
    auto start = SteadyClock::now();
    testing::ChildProcess child(program, arguments, environment);
    auto finished = child.finish(std::chrono::minutes(30));
    if (!finished || finished->exitStatus != 0)
      throw std::runtime_error(program + " failed: " + (finished ? finished->errors : "timed out"));
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  };
  TheirRound round;
  round.mbsync = run("/usr/bin/mbsync", {"-q", "-c", (dir / "mbsyncrc").string(), "-a"});
  round.notmuch = run("/usr/bin/notmuch", {"new", "--quiet"});
  testing::ChildProcess count("/usr/bin/notmuch", {"count", "*"}, environment);
  auto counted = count.finish();
  if (!counted || std::atoi(counted->output.c_str()) != messages)
    throw std::runtime_error("notmuch indexed " + (counted ? counted->output : std::string("?")) + " messages");
  return round;
}

// Whether both peers are installed; says which is missing on standard error.
inline bool peersInstalled() {
  for (const char* peer : {"/usr/bin/mbsync", "/usr/bin/notmuch"}) {
    if (!std::filesystem::exists(peer)) {
      std::fprintf(stderr, "%s is not installed (scripts/setup.sh installs isync and notmuch)\n", peer);
      return false;
    }
  }
  return true;
}

}  // namespace quillmere::bench
