#pragma once
// A local Dovecot whose user "alice" (password "alice-password") has an
// inbox of realistic mail (bench/RealisticMail.h), all seen. The mail (and
// Dovecot's index of it) is kept in $QUILLMERE_BENCH_MAIL, by default
// /var/tmp/quillmere-bench-mail, and reused by later runs of any benchmark;
// delete that folder to seed again.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/RealisticMail.h"
#include "tests/support/Dovecot.h"

namespace quillmere::bench {

inline std::unique_ptr<testing::Dovecot> seededInboxServer(int messages) {
  namespace fs = std::filesystem;
  constexpr int kSeedBatch = 10000;
  const char* configured = std::getenv("QUILLMERE_BENCH_MAIL");
  fs::path homes = fs::path(configured ? configured : "/var/tmp/quillmere-bench-mail") /
                   ("realistic-inbox-" + std::to_string(messages));
  fs::path marker = homes / "seeded";
  bool seeded = fs::exists(marker);
  if (!seeded) fs::remove_all(homes);
  fs::create_directories(homes);
  fs::permissions(homes, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  testing::Dovecot::Options options;
  options.homes = homes;
  auto server = std::make_unique<testing::Dovecot>(options);
  if (seeded) {
    std::printf("inbox: %d messages (seeded earlier in %s)\n", messages, homes.c_str());
    return server;
  }
  auto start = std::chrono::steady_clock::now();
  for (int first = 1; first <= messages; first += kSeedBatch) {
    std::vector<std::string> batch;
    for (int n = first; n < first + kSeedBatch && n <= messages; ++n) batch.push_back(RealisticMail(n).raw());
    server->seed("alice", "INBOX", batch, "S");
  }
  std::ofstream(marker) << messages << "\n";
  std::printf("inbox: %d messages, seeded on disk in %.1f s (kept in %s)\n", messages,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), homes.c_str());
  return server;
}

}  // namespace quillmere::bench
