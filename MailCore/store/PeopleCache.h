#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "store/Store.h"
#include "store/UnreadConversations.h"

namespace quillmere {

// Which conversations come from people, kept between snapshot computations
// (store-internal), so that a commit that only marks, moves or snoozes mail
// does not look up every unread inbox conversation again.
//
// The writer connection reports, before each commit, every conversation
// whose people rule the write can change: a message inserted or deleted, or
// its account, conversation, sender or automated flag changed; any change to
// the account table changes every conversation. Each report carries the
// number the commit will have. A kept answer was read by a read that saw at
// least `seenCommits` commits; it holds for a read that saw at least
// `readCommits` while the conversation's last change is numbered no higher
// than both: both reads then saw that change, and no later one has begun.
// Any thread.
class Store::PeopleCache {
 public:
  // Makes the writer connection report its changes here, for as long as the
  // connection lives. Run once, after the migrations.
  static void attach(const std::shared_ptr<PeopleCache>& cache, sql::Database& database);

  // The people conversations among `keys`, in a read that saw at least
  // `readCommits` commits: kept answers where they hold, one lookup for the rest.
  std::set<std::string> peopleAmong(sql::Connection& c, const ThreadKeys& keys, std::uint64_t readCommits);

  // True while no answer is kept (the first read, or after a change to
  // all): a read of every unread conversation then applies the rule in its
  // own walk, which costs less than a look-up of thousands of keys.
  bool keepsNoAnswer();
  // Keeps the answers a read that saw at least `readCommits` commits gave
  // for the inbox ones of `unread`.
  void keep(const UnreadConversations& unread, std::uint64_t readCommits);

 private:
  struct Entry {
    bool fromPeople = false;
    bool known = false;
    std::uint64_t seenCommits = 0;
    std::uint64_t lastChange = 0;
  };
  // More conversations than this are forgotten at once, as a change to all.
  static constexpr size_t kMaxEntries = 200'000;

  // Keeps one answer; false when there is no room for it. Under lock_.
  bool keepAnswer(const std::string& id, bool fromPeople, std::uint64_t readCommits);
  void changed(const std::string& accountID, const std::string& threadKey);
  void changedAll();

  const sql::Database* database_ = nullptr;
  std::mutex lock_;
  std::map<std::string, Entry> entries_;  // by conversation id; protected by lock_
  std::uint64_t lastChangeOfAll_ = 0;     // protected by lock_
  bool keepsAnswers_ = false;             // protected by lock_
};

}  // namespace quillmere
