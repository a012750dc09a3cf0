#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/FolderRole.h"
#include "store/IncomingHeader.h"
#include "store/Store.h"

namespace quillmere::testing {

// Realistic synthetic mail for benchmarks and property tests: conversations
// of 1 to 30 messages (most short), References chains of 3 ids on average,
// people and automated senders, subjects and bodies drawn from a skewed
// vocabulary (so some words are common and some rare), distinct dates
// spread over about three years. Deterministic for a seed.
class MailGenerator {
 public:
  struct Message {
    std::string accountID;
    FolderRole role = FolderRole::inbox;  // where the server copy lies
    IncomingHeader header;
    std::string body;
  };

  // Accounts "acct-1", "acct-2", ... with addresses "me1@example.org", ...
  explicit MailGenerator(std::uint64_t seed = 42, int accounts = 2);

  // The next `count` messages, whole conversations in date order within
  // each conversation. UIDs rise per account and role.
  std::vector<Message> next(int count);

  // A word that occurs in about one subject or body of every few, and one
  // that occurs in a handful of messages per 100,000.
  static const char* commonWord() { return "meeting"; }
  static const char* rareWord() { return "zeppelin"; }
  // A person's name that sends a fair share of the mail.
  static const char* frequentSenderName() { return "Olivia Hart"; }

  // Fills a store: saves the accounts and their folders (inbox, archive,
  // sent, drafts, trash, junk and two user folders), ingests `count`
  // messages in batches of 400 with bodies for all of them, and gives every
  // tenth inbox message an archive copy, as all-mail servers do. Messages of
  // the "other" role go to the user folder "Projects". Runs no ANALYZE, like
  // a real mail file.
  static void populate(Store& store, int count, std::uint64_t seed = 42, int accounts = 2);

  int accountCount() const { return accounts_; }

 private:
  std::string word();
  std::string sentence(int words);
  std::string personName(int index) const;

  std::mt19937_64 random_;
  int accounts_;
  double clock_;
  std::uint64_t nextThread_ = 0;
  std::vector<std::uint32_t> nextUID_;
};

}  // namespace quillmere::testing
