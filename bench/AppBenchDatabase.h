#pragma once
// The database the application-model benchmarks run over: 100,000
// generated messages in mail.sqlite, with the accounts pointed at a closed
// local port so that their sessions fail at once instead of waiting on a
// name lookup. HOME and XDG_CONFIG_HOME move into the temporary folder.

#include <cstdlib>
#include <filesystem>

#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"

namespace quillmere::bench {

// Fills the mail file at `path` unless it exists (a kept one is reused).
inline void populateAppDatabase(const std::filesystem::path& path) {
  if (std::filesystem::exists(path)) return;
  Store store(path);
  testing::MailGenerator::populate(store, 100'000);
  for (auto account : store.accounts()) {
    account.imapHost = "127.0.0.1";
    account.imapPort = 1;
    store.saveAccount(account);
  }
}

// Points HOME and XDG_CONFIG_HOME into `home`.
inline void useBenchHome(const testing::TempDir& home) {
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
}

// The folder holding mail.sqlite: argv[1] when given (a database already
// there is reused), else a folder in `home`, populated here.
inline std::filesystem::path prepareAppDatabase(int argc, char** argv, const testing::TempDir& home) {
  useBenchHome(home);
  std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : home / "data";
  populateAppDatabase(folder / "mail.sqlite");
  return folder;
}

}  // namespace quillmere::bench
