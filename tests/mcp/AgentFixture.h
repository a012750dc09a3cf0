#pragma once

#include <filesystem>
#include <string>

#include "model/Date.h"
#include "store/Store.h"

namespace quillmere::testing {

// The mailbox the agent-server tests read: two accounts, unread mail in both,
// a newsletter, a conversation with a 40,000-character body, a message whose
// body was never fetched, an HTML-only message, one with invalid UTF-8 and a
// reply the user sent two days before now that nobody has answered.
struct AgentFixture {
  // Conversation ids, as the tools print them.
  static constexpr const char* kBudget = "work|budget-1@example.com";
  static constexpr const char* kReport = "work|report-1@example.com";
  static constexpr const char* kMenu = "work|menu-1@example.com";
  static constexpr const char* kDinner = "home|dinner-1@example.org";
  static constexpr const char* kNewsletter = "home|news-1@shop.example";
  static constexpr const char* kContract = "home|contract-1@example.net";

  // The first message of the report conversation: 40,000 characters, each
  // fifth one a cluster of several code points.
  static std::string longBody();

  // Fills store; the waiting reply is dated waitingDate (now less two days).
  static void build(Store& store, Date waitingDate);
  // Creates the database under home as the application keeps it, and turns
  // sharing on in the settings there.
  static void buildHome(const std::filesystem::path& home, Date waitingDate);
};

}  // namespace quillmere::testing
