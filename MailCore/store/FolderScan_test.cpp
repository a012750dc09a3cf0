#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "store/Store.h"
#include "store/TextIndex.h"
#include "store/ThreadStatements.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreTestAccess.h"

namespace quillmere {

namespace {

using Scope = ThreadQuery::Scope;
constexpr double kNow = 1'700'000'000;

struct RandomStore {
  std::vector<std::int64_t> folders;
};

// A random store: two accounts, a folder of every role each, conversations
// of skewed sizes spread over the folders, archive copies of inbox mail,
// pending moves, snoozes past and future, automated and own senders. Dates
// are all distinct.
RandomStore fill(Store& store, std::mt19937& random, int messages, int conversations) {
  RandomStore made;
  testing::addTestAccount(store, "a", "me@a.org");
  testing::addTestAccount(store, "b", "me@b.org");
  const FolderRole roles[] = {FolderRole::inbox, FolderRole::archive, FolderRole::sent, FolderRole::trash,
                              FolderRole::junk,  FolderRole::other,   FolderRole::other};
  for (const char* account : {"a", "b"}) {
    int n = 0;
    for (auto role : roles) made.folders.push_back(testing::addTestFolder(store, account, std::string(rawValue(role)) + std::to_string(n++), role));
  }
  std::vector<double> dates(static_cast<size_t>(messages));
  for (size_t i = 0; i < dates.size(); ++i) dates[i] = kNow - 100000 + static_cast<double>(i) * 7;
  std::shuffle(dates.begin(), dates.end(), random);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  store.writer().write([&](sql::Connection& c) {
    for (int i = 0; i < messages; ++i) {
      // Skewed: low conversation numbers get most of the mail.
      int conversation = std::min(pick(conversations), pick(conversations));
      int account = conversation % 2;
      std::string accountID = account ? "b" : "a";
      int folderIndex = pick(100) < 50 ? 0 : pick(7);
      std::int64_t folder = made.folders[static_cast<size_t>(account * 7 + folderIndex)];
      std::optional<std::int64_t> pending;
      if (pick(10) == 0) pending = made.folders[static_cast<size_t>(account * 7 + pick(7))];
      std::optional<double> snoozed;
      if (pick(10) == 0) snoozed = kNow + (pick(2) ? 500 : -500);
      std::string messageID = "<" + std::to_string(i) + "@x>";
      int sender = pick(3);
      std::string from = sender == 0 ? "me@" + accountID + ".org" : "p" + std::to_string(pick(5)) + "@x.org";
      static const char* const kWords[] = {"budget", "lunch", "report", "zeppelin"};
      std::string subject = std::string(kWords[pick(4)]) + " " + kWords[pick(4)];
      for (int copy = 0; copy < (folderIndex == 0 && pick(4) == 0 ? 2 : 1); ++copy) {
        std::int64_t copyFolder = copy ? made.folders[static_cast<size_t>(account * 7 + 1)] : folder;
        c.run("INSERT INTO message (accountId, folderId, uid, messageId, threadKey, subject, fromEmail, date, seen, flagged, "
              "automated, snoozedUntil, pendingFolderId, hasAttachment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              accountID, copyFolder, i * 2 + copy + 1, messageID, "t" + std::to_string(conversation), subject, from,
              copy ? dates[static_cast<size_t>(i)] + 0.5 : dates[static_cast<size_t>(i)], pick(2), pick(5) == 0,
              sender == 1, copy ? std::nullopt : snoozed, copy ? std::nullopt : pending, pick(6) == 0);
        TextIndex::addFromView(c, c.lastInsertRowID());
      }
    }
  });
  return made;
}

std::vector<std::string> ids(const std::vector<ThreadSummary>& rows) {
  std::vector<std::string> found;
  for (const auto& row : rows) found.push_back(row.id() + "@" + std::to_string(row.date.secondsSince1970));
  return found;
}

TEST(FolderScan, GivesWhatThePlainSummaryQueryGives) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 24; ++round) {
    Store store(std::nullopt);
    // Every fourth store is large with few conversations, so that windows
    // fill before the list does and the scan takes more passes.
    bool deep = round % 4 == 3;
    auto made = fill(store, random, deep ? 1500 : 40 + static_cast<int>(random() % 300), deep ? 40 : 5 + static_cast<int>(random() % 120));
    for (int q = 0; q < 30; ++q) {
      ThreadQuery query;
      int kind = static_cast<int>(random() % 8);
      query.scope = kind < 7 ? Scope::role(kAllFolderRoles[static_cast<size_t>(kind)])
                             : Scope::folder(made.folders[random() % made.folders.size()]);
      int account = static_cast<int>(random() % 3);
      if (account) query.accountID = account == 1 ? "a" : "b";
      int category = static_cast<int>(random() % 3);
      if (category) query.category = category == 1 ? MailCategory::people : MailCategory::updates;
      query.limit = 1 + static_cast<int>(random() % (deep ? 40 : 25));
      query.unreadOnly = random() % 3 == 0;
      query.starredOnly = random() % 10 == 0;
      Date now = Date::fromUnix(kNow);
      auto scanned = store.threads(query, now);
      auto plain = StoreTestAccess::plainSummaries(store, query, now);
      ASSERT_EQ(ids(scanned), ids(plain)) << "round " << round << " query " << q;
      ASSERT_EQ(scanned, plain);
    }
  }
}

// The people check looks conversations up one at a time, then reads the
// whole set once it has asked about many: lists across that point are still
// those of the plain statement.
TEST(FolderScan, PeopleListsPastTheLookupLimitGiveWhatThePlainQueryGives) {
  Store store(std::nullopt);
  testing::addTestAccount(store, "a", "me@a.org");
  auto inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  const int conversations = PeopleConversations::kLookups + 600;
  store.writer().write([&](sql::Connection& c) {
    for (int i = 0; i < conversations; ++i) {
      const char* from = i % 3 == 0 ? "me@a.org" : "p@x.org";
      c.run("INSERT INTO message (accountId, folderId, uid, messageId, threadKey, fromEmail, date, seen, automated) "
            "VALUES ('a', ?, ?, ?, ?, ?, ?, ?, ?)",
            inbox, i + 1, "<" + std::to_string(i) + "@x>", "t" + std::to_string(i), from, kNow - i, i % 2, i % 5 == 0);
    }
  });
  for (auto category : {MailCategory::people, MailCategory::updates}) {
    for (bool unreadOnly : {false, true}) {
      ThreadQuery query(Scope::role(FolderRole::inbox), std::nullopt, unreadOnly, SearchQuery(), category, conversations);
      Date now = Date::fromUnix(kNow);
      auto scanned = store.threads(query, now);
      ASSERT_EQ(ids(scanned), ids(StoreTestAccess::plainSummaries(store, query, now)))
          << rawValue(category) << (unreadOnly ? " unread" : "");
    }
  }
}

// The unread check looks conversations up one at a time, then reads the
// whole set once it has asked about many, and from then on the walk stops
// when it has every unread conversation: lists with much, little and no
// unread mail, across that point, are still those of the plain statement.
TEST(FolderScan, UnreadListsPastTheLookupLimitGiveWhatThePlainQueryGives) {
  const int conversations = UnreadConversationFilter::kLookups + 300;
  struct Case {
    const char* name;
    std::function<bool(int)> unseen;  // by conversation, 0 the newest
  };
  const Case cases[] = {
      {"every other", [](int i) { return i % 2 == 1; }},
      {"only old ones", [&](int i) { return i >= conversations - 5; }},
      {"one past the lookups", [](int i) { return i == UnreadConversationFilter::kLookups + 1; }},
      {"none", [](int) { return false; }},
  };
  for (const auto& unreadCase : cases) {
    Store store(std::nullopt);
    testing::addTestAccount(store, "a", "me@a.org");
    auto inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
    auto archive = testing::addTestFolder(store, "a", "Archive", FolderRole::archive);
    store.writer().write([&](sql::Connection& c) {
      for (int i = 0; i < conversations; ++i) {
        // Each conversation also has an older seen row; some an unseen row
        // elsewhere, which does not make them unread here.
        for (int copy = 0; copy < 2; ++copy) {
          const bool seen = copy == 1 || !unreadCase.unseen(i);
          c.run("INSERT INTO message (accountId, folderId, uid, messageId, threadKey, fromEmail, date, seen, automated) "
                "VALUES ('a', ?, ?, ?, ?, ?, ?, ?, ?)",
                copy == 1 && i % 7 == 0 ? archive : inbox, i * 2 + copy + 1, "<" + std::to_string(i * 2 + copy) + "@x>",
                "t" + std::to_string(i), i % 3 == 0 ? "me@a.org" : "p@x.org", kNow - i - copy * 100000, seen,
                i % 5 == 0);
        }
        if (i % 7 == 0)
          c.run("UPDATE message SET seen = 0 WHERE folderId = ? AND threadKey = ?", archive, "t" + std::to_string(i));
      }
    });
    for (std::optional<MailCategory> category : {std::optional<MailCategory>(), std::optional(MailCategory::people)}) {
      for (int limit : {10, conversations}) {
        ThreadQuery query(Scope::role(FolderRole::inbox), std::nullopt, true, SearchQuery(), category, limit);
        Date now = Date::fromUnix(kNow);
        auto scanned = store.threads(query, now);
        ASSERT_EQ(ids(scanned), ids(StoreTestAccess::plainSummaries(store, query, now)))
            << unreadCase.name << (category ? " people" : "") << " limit " << limit;
      }
    }
  }
}

// Folders are read in chunks, each starting below the last row read: rows
// of one date across several chunks are each read once, none skipped.
TEST(FolderScan, RowsOfOneDateAcrossChunksAreListedOnce) {
  Store store(std::nullopt);
  testing::addTestAccount(store, "a", "me@a.org");
  auto inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto other = testing::addTestFolder(store, "a", "Other", FolderRole::other);
  const int conversations = 150;
  store.writer().write([&](sql::Connection& c) {
    for (int i = 0; i < conversations; ++i) {
      // Three dates for all the mail, both folders taking turns.
      c.run("INSERT INTO message (accountId, folderId, uid, messageId, threadKey, subject, date) VALUES ('a', ?, ?, ?, ?, 'same', ?)",
            i % 2 ? inbox : other, i + 1, "<" + std::to_string(i) + "@x>", "t" + std::to_string(i), kNow - (i % 3));
      TextIndex::addFromView(c, c.lastInsertRowID());
    }
  });
  Date now = Date::fromUnix(kNow);
  Calendar calendar("UTC", Calendar::kMonday, "en_US");
  for (int limit : {1, 40, 100, conversations, conversations + 10}) {
    ThreadQuery folder(Scope::folder(inbox), std::nullopt, false, SearchQuery(), std::nullopt, limit);
    ThreadQuery search(Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery::parse("same", now, calendar),
                       std::nullopt, limit);
    // The inbox holds every other conversation; the search finds them all.
    const std::pair<std::vector<ThreadSummary>, int> lists[] = {
        {store.threads(folder, now), conversations / 2}, {StoreTestAccess::walkedSearch(store, search, now), conversations}};
    for (const auto& [rows, held] : lists) {
      std::set<std::string> keys;
      for (size_t i = 0; i < rows.size(); ++i) {
        keys.insert(rows[i].threadKey);
        if (i > 0) {  // newest first
          EXPECT_LE(rows[i].date, rows[i - 1].date);
        }
      }
      EXPECT_EQ(rows.size(), static_cast<size_t>(std::min(limit, held))) << "limit " << limit;
      EXPECT_EQ(keys.size(), rows.size()) << "a conversation twice, limit " << limit;
    }
  }
}

// A search's walk drops the rows it leaves out as it reads them. A folder
// whose newest rows all miss still places its older match where its date
// puts it, before the older matches of other folders.
TEST(FolderScan, AFolderWhoseNewestRowsMissKeepsItsMatchInDateOrder) {
  Store store(std::nullopt);
  testing::addTestAccount(store, "a", "me@a.org");
  auto inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto archive = testing::addTestFolder(store, "a", "Archive", FolderRole::archive);
  struct Mail {
    std::int64_t folder;
    const char* thread;
    const char* subject;
    double age;
  };
  std::vector<Mail> mail = {{archive, "archived-new", "budget", 500}, {inbox, "inbox-old", "budget", 1000},
                            {archive, "archived-old", "budget", 2000}};
  // Newer than every match: more than the inbox's first chunks hold.
  for (int i = 0; i < 100; ++i) mail.push_back({inbox, "lunch", "lunch", 1.0 + i});
  store.writer().write([&](sql::Connection& c) {
    int uid = 0;
    for (const auto& m : mail) {
      ++uid;
      c.run("INSERT INTO message (accountId, folderId, uid, messageId, threadKey, subject, date) VALUES ('a', ?, ?, ?, ?, ?, ?)",
            m.folder, uid, "<" + std::to_string(uid) + "@x>", std::string(m.thread) + std::to_string(uid), m.subject,
            kNow - m.age);
      TextIndex::addFromView(c, c.lastInsertRowID());
    }
  });
  Date now = Date::fromUnix(kNow);
  Calendar calendar("UTC", Calendar::kMonday, "en_US");
  for (int limit : {1, 2, 3, 4}) {
    ThreadQuery search(Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery::parse("budget", now, calendar),
                       std::nullopt, limit);
    auto walked = StoreTestAccess::walkedSearch(store, search, now);
    std::vector<std::string> threads;
    for (const auto& row : walked) threads.push_back(row.threadKey);
    const std::vector<std::string> newestFirst = {"archived-new1", "inbox-old2", "archived-old3"};
    EXPECT_EQ(threads, std::vector<std::string>(newestFirst.begin(), newestFirst.begin() + std::min(limit, 3)))
        << "limit " << limit;
    EXPECT_EQ(walked, StoreTestAccess::plainSummaries(store, search, now)) << "limit " << limit;
  }
}

// Lists without keys pick their conversations first and then read those,
// and searches may walk the newest rows instead: the rows must be those of
// the one summary statement.
TEST(FolderScan, SummaryQueryGivesTheRowsOfTheSingleStatement) {
  std::mt19937 random(7);
  Calendar calendar("UTC", Calendar::kMonday, "en_US");
  const char* const searches[] = {"", "", "budget", "zeppelin", "lunch is:unread", "report has:attachment", "in:trash budget",
                                  "from:p1", "account:b", "is:starred", "nothing-matches"};
  for (int round = 0; round < 12; ++round) {
    Store store(std::nullopt);
    // Every fourth store is large with few conversations: walks take more
    // than one pass.
    bool deep = round % 4 == 3;
    auto made = fill(store, random, deep ? 2000 : 60 + static_cast<int>(random() % 600), deep ? 30 : 5 + static_cast<int>(random() % 150));
    for (int q = 0; q < 30; ++q) {
      ThreadQuery query;
      int kind = static_cast<int>(random() % 10);
      query.scope = kind < 7   ? Scope::role(kAllFolderRoles[static_cast<size_t>(kind)])
                    : kind == 7 ? Scope::folder(made.folders[random() % made.folders.size()])
                    : kind == 8 ? Scope::starred()
                                : Scope::snoozed();
      Date now = Date::fromUnix(kNow);
      query.search = SearchQuery::parse(searches[random() % std::size(searches)], now, calendar);
      if (random() % 3 == 0) query.accountID = random() % 2 ? "a" : "b";
      int category = static_cast<int>(random() % 3);
      if (category) query.category = category == 1 ? MailCategory::people : MailCategory::updates;
      query.limit = static_cast<int>(random() % 30);
      query.unreadOnly = random() % 4 == 0;
      query.starredOnly = random() % 6 == 0;
      query.attachmentsOnly = random() % 6 == 0;
      auto plain = StoreTestAccess::plainSummaries(store, query, now);
      auto picked = StoreTestAccess::summaries(store, query, now);
      ASSERT_EQ(ids(picked), ids(plain)) << "round " << round << " query " << q;
      ASSERT_EQ(picked, plain);
      if (!query.search.isEmpty()) {
        auto walked = StoreTestAccess::walkedSearch(store, query, now);
        ASSERT_EQ(ids(walked), ids(plain)) << "walked: round " << round << " query " << q;
        ASSERT_EQ(walked, plain);
      }
    }
  }
}

// The keyed lists select their conversations with a sub-select over the
// VALUES list instead of "IN (VALUES ...)" itself, for the index lookup.
TEST(FolderScan, KeyedClauseGivesTheRowsOfTheVALUESForm) {
  std::mt19937 random(99);
  Store store(std::nullopt);
  fill(store, random, 400, 60);
  for (int round = 0; round < 40; ++round) {
    std::vector<sql::Value> args;
    size_t count = 1 + random() % 30;
    for (size_t i = 0; i < count; ++i) {
      args.emplace_back(std::string(random() % 2 ? "a" : "b"));
      // Some keys name no conversation; some repeat.
      args.emplace_back("t" + std::to_string(random() % 80));
    }
    auto rows = [&](const std::string& clause) {
      std::vector<std::int64_t> ids;
      store.writer().read([&](sql::Connection& c) {
        c.eachWith("SELECT m.id FROM message m INDEXED BY message_thread WHERE " + clause + " ORDER BY m.id", args,
                   [&](const sql::Row& row) { ids.push_back(row.int64(0)); });
      });
      return ids;
    };
    ASSERT_EQ(rows(keyedClause(count)), rows(keyedClauseAsWritten(count)));
  }
}

TEST(FolderScan, ARoleWithoutFoldersReadsNoMessage) {
  Store store(std::nullopt);
  testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  ThreadQuery query(Scope::role(FolderRole::junk), "a", false, SearchQuery(), std::nullopt, 10);
  EXPECT_TRUE(store.threads(query, Date::fromUnix(kNow)).empty());
  EXPECT_EQ(StoreTestAccess::tablesRead(store, query, Date::fromUnix(kNow)), (std::set<std::string>{"folder"}));
}

}  // namespace
}  // namespace quillmere
