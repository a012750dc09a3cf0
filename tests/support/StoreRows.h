#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/FolderRole.h"
#include "store/Store.h"

// Tests build TestMessage with designated initializers naming only the
// fields they care about; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quillmere::testing {

// Rows written straight into the tables, so a store test can set up exactly
// the state it needs without going through ingest.
struct TestMessage {
  std::string accountID = "acct";
  std::int64_t folderID = 0;
  std::uint32_t uid = 0;        // 0: one more than the folder's highest
  std::string messageID;        // empty: "<uid.folder@test>"
  std::string threadKey;        // empty: the message id
  std::string subject = "Subject";
  std::string fromName = "Someone";
  std::string fromEmail = "someone@example.com";
  std::string toJSON = R"([{"name":"Me","email":"me@example.com"}])";
  double date = 1'700'000'000;
  bool seen = false;
  bool flagged = false;
  bool answered = false;
  int bodyState = 0;
  std::string snippet;
  std::string listUnsubscribe;
  bool automated = false;
  std::optional<double> snoozedUntil;
  std::optional<std::int64_t> pendingFolderID;
};

std::int64_t addTestFolder(Store& store, const std::string& accountID, const std::string& path, FolderRole role);
std::int64_t addTestMessage(Store& store, const TestMessage& message);
// An account row with the given address and aliases (joined with line feeds).
void addTestAccount(Store& store, const std::string& id, const std::string& address, const std::string& aliases = "");

}  // namespace quillmere::testing
