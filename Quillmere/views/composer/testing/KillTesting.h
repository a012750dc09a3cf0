#pragma once
// For the kill tests: runs the composer's kill driver (ComposerKillDriver.cpp)
// over a data folder, and reads what the model keeps of a composed message
// once a restarted model has settled with the servers.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/JSON.h"
#include "models/app/AppModel.h"
#include "net/imap/ImapClient.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere::testing {

// How a driver run ended: 128 + 9 when it was killed, with what it printed.
struct DriverRun {
  int exitStatus = -1;
  std::vector<std::string> lines;
  std::string errors;

  bool printed(const std::string& line) const {
    for (const auto& printed : lines) {
      if (printed == line) return true;
    }
    return false;
  }
};

inline constexpr int kKilled = 128 + 9;

// Starts the driver over `dataDir` with this process's environment (the
// keyring's bus, the home), hands it the script and waits for its end.
inline DriverRun runKillDriver(const std::filesystem::path& dataDir, const std::vector<std::string>& script,
                               double undoDelay) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    if (auto equals = text.find('='); equals != std::string::npos) {
      environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  ChildProcess child(COMPOSER_KILL_DRIVER,
                     {dataDir.string(), TestCA::shared().caFile().string(), std::to_string(undoDelay)}, environment);
  std::string input;
  for (const auto& line : script) input += line + "\n";
  child.write(input);
  DriverRun run;
  auto finished = child.finish(std::chrono::seconds(120));
  if (!finished) return run;
  run.exitStatus = finished->exitStatus;
  run.errors = finished->errors;
  std::istringstream output(finished->output);
  for (std::string line; std::getline(output, line);) run.lines.push_back(line);
  return run;
}

// What is kept of one composed message, by its subject.
struct Kept {
  int delivered = 0;      // messages the SMTP server took
  int outbox = 0;         // outbox items, waiting or failed
  int drafts = 0;         // live local drafts
  int serverDrafts = 0;   // copies in the server's Drafts folder
  std::string draftText;  // the text of a local draft

  bool operator==(const Kept&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Kept& kept) {
  return out << "{delivered " << kept.delivered << ", outbox " << kept.outbox << ", drafts " << kept.drafts
             << ", server drafts " << kept.serverDrafts << ", text \"" << kept.draftText << "\"}";
}

// Counts every subject's copies: the store's, the SMTP server's and the
// server Drafts folder's as `observer` (signed in) sees it.
inline std::map<std::string, Kept> keptBySubject(Store& store, const SmtpServer& smtp, imap::ImapClient& observer) {
  std::map<std::string, Kept> kept;
  for (const auto& message : smtp.received()) {
    auto start = message.data.find("\r\nSubject: ");
    if (start == std::string::npos) continue;
    start += 11;
    ++kept[message.data.substr(start, message.data.find("\r\n", start) - start)].delivered;
  }
  for (const auto& item : store.outbox()) ++kept[item.message.subject].outbox;
  store.writer().read([&](sql::Connection& c) {
    c.each("SELECT payload FROM draft WHERE deleted = 0", [&](const sql::Row& row) {
      auto bytes = row.blob(0);
      auto message = decodeJSON<OutgoingMessage>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      auto& entry = kept[message.subject];
      ++entry.drafts;
      entry.draftText = message.text;
    });
    return 0;
  });
  auto drafts = observer.examine("Drafts");
  if (drafts.messageCount > 0) {
    for (const auto& summary : observer.fetchFromUID(1, imap::FetchItems::headers())) {
      if (summary.envelope) ++kept[summary.envelope->subject.value_or("")].serverDrafts;
    }
  }
  return kept;
}

// Whether the model's account has nothing left to do: no queued change, no
// draft to upload, no outbox item that could still be sent.
inline bool isSettled(Store& store, const std::string& accountID) {
  if (!store.pendingOps(accountID).empty() || !store.dirtyDrafts(accountID).empty()) return false;
  for (const auto& item : store.outbox()) {
    if (item.error.empty()) return false;
  }
  return true;
}

}  // namespace quillmere::testing
