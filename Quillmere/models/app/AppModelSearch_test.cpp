// The desktop's search: runs of the indexer over a seeded store (batches,
// spacing, what is left out), the switch, and the search provider reached
// from outside through gdbus.
#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>

#include "desktop/SearchIndex.h"
#include "desktop/SearchProvider.h"
#include "models/app/SpotlightIndexer.h"
#include "models/testing/AppModelFixture.h"
#include "store/BodyState.h"
#include "store/Store.h"
#include "store/sql/Database.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;

// Drives the indexer by hand over a real store and checks three places for the outcome: the count
// each run reports, the items in the search index, and the indexed marks on the message rows. A
// mark keeps a message out of later runs, so index and marks have to change together. Time for the
// spacing between runs comes from manual timers, while the runs themselves finish in the
// background and are waited for. The later fixture adds a search provider on a private bus that
// reads the same index the model feeds.
class SearchTest : public AppModelFixture {
 protected:
  void SetUp() override {
    // An index that a derived fixture already made is kept. SearchProviderTest's provider holds
    // that one, and a second index here would leave it searching an index that no run fills.
    if (!searchIndex) searchIndex = std::make_shared<SearchIndex>(std::nullopt);
    AppModelFixture::SetUp();
    // Each finished run appends how many messages it indexed, so runs.size() counts the finished
    // runs and runs[0] is the first one's total.
    QObject::connect(&indexer(), &SpotlightIndexer::runFinished, [this](int indexed) { runs.push_back(indexed); });
  }
  SpotlightIndexer& indexer() { return model->spotlightIndexer(); }
  // `count` inbox messages with their bodies, in one statement.
  void bulk(int count) {
    // The four values bind in the order the question marks appear: the count, the folder, the base
    // date, the body state. Each row gets its own threadKey and a date one second before the
    // previous row's. The first row of n is unconditional, so count has to be at least 1.
    store().writer().write([&](sql::Connection& c) {
      c.run(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)\n"
          "INSERT INTO message (accountId, folderId, uid, messageId, threadKey, subject, fromEmail, date, bodyState)\n"
          "SELECT 'acct', ?, 100000 + i, '<' || i || '@bulk>', 'bulk' || i, 'Bulk ' || i, 'x@example.com', ? - i, ?\n"
          "FROM n",
          count, inbox, kNow - 3600, BodyState::stored);
    });
  }
  std::int64_t indexedMarks() {
    return store().writer().read(
        [](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM message WHERE indexed = 1").value_or(0); });
  }
  // A run works at background priority, so on a busy machine (or in the
  // sanitizer build) it may take several times its usual second.
  bool runEnds(size_t count) { return waitUntil([&] { return runs.size() == count; }, std::chrono::seconds(60)); }

  std::vector<int> runs;
};

TEST_F(SearchTest, ARunIndexesBatchesUntilFiveThousandAndRunsAtMostOnceInTwentySeconds) {
  // With batches of 400, twelve make 4800, still below 5000, and the thirteenth reaches 5200. One
  // of the 5201 messages is therefore left for the second run.
  bulk(5201);
  auto junk = testing::addTestFolder(store(), "acct", "Junk", FolderRole::junk);
  message(trash, "t", {.bodyState = BodyState::stored});
  message(junk, "j", {.bodyState = BodyState::stored});
  message(inbox, "waiting", {.bodyState = BodyState::notFetched});

  // The repeated call must neither queue nor start another run. runEnds compares for equality, so
  // a surplus run that came in before the check would make the wait fail instead of passing
  // unnoticed.
  indexer().run(model->store());
  EXPECT_TRUE(indexer().isRunning());
  indexer().run(model->store());  // running: nothing more
  ASSERT_TRUE(runEnds(1));
  EXPECT_EQ(runs[0], 13 * SpotlightIndexer::kBatch);  // the batch that passes 4999 is the last
  EXPECT_EQ(searchIndex->count(), 5200u);
  EXPECT_EQ(indexedMarks(), 5200);

  // The spacing has to be exceeded, not just reached: at exactly 20 seconds the call is refused,
  // at 20.5 it starts a run. Only the manual clock counts, however long the first run really took.
  timers->advance(20);
  indexer().run(model->store());
  EXPECT_FALSE(indexer().isRunning());
  timers->advance(0.5);
  indexer().run(model->store());
  ASSERT_TRUE(runEnds(2));
  EXPECT_EQ(runs[1], 1);
  // A third run that finds nothing shows that the trash, junk and bodiless messages are left out
  // for good, not merely waiting for their turn behind the first 5201.
  timers->advance(21);
  indexer().run(model->store());
  ASSERT_TRUE(runEnds(3));
  EXPECT_EQ(runs[2], 0);  // trash, junk and mail without its body stay out
  EXPECT_EQ(searchIndex->count(), 5201u);
}

TEST_F(SearchTest, AHeldStartIndexesOnceReleased) {
  model->holdUnseenWork();
  message(inbox, "m", {.bodyState = BodyState::stored});
  ASSERT_TRUE(reloadAndWait(1));  // a snapshot, which would start a run
  // No signal tells that a run was not started, so the event loop is given some time in which a
  // wrongly started one would show itself.
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(indexer().isRunning());
  EXPECT_TRUE(runs.empty());

  // The release alone has to start the run that was held back: the test neither calls run() nor
  // reloads again.
  model->releaseUnseenWork();
  ASSERT_TRUE(runEnds(1));
  EXPECT_EQ(runs[0], 1);
  EXPECT_EQ(searchIndex->count(), 1u);
}

TEST_F(SearchTest, AnItemCarriesTheMessagesFacts) {
  // The fields left empty exercise the fallbacks: no subject becomes "(no subject)", and a sender
  // without a name is listed under the address. A body that is unavailable still lets the message
  // be indexed, unlike one not fetched yet. The bars in the thread key test how the identifier is
  // taken apart below.
  message(inbox, "t|with|bars", {.subject = "", .fromName = "", .fromEmail = "ann@example.org",
                                  .toJSON = R"([{"name":"B","email":"b@example.com"},{"name":"","email":"c@example.com"}])",
                                  .date = kNow - 100, .bodyState = BodyState::unavailable, .snippet = "Hello there"});
  indexer().run(model->store());
  ASSERT_TRUE(runEnds(1));
  auto items = searchIndex->items();
  ASSERT_EQ(items.size(), 1u);
  const auto& item = items[0];
  EXPECT_TRUE(item.identifier.starts_with("acct|t|with|bars|"));
  EXPECT_EQ(item.domain, "acct");
  EXPECT_EQ(item.contentType, "message/rfc822");
  EXPECT_EQ(item.title, "(no subject)");
  EXPECT_EQ(item.contentDescription, "Hello there");
  EXPECT_EQ(item.authorNames, std::vector<std::string>{"ann@example.org"});
  EXPECT_EQ(item.authorEmails, std::vector<std::string>{"ann@example.org"});
  EXPECT_EQ(item.recipientEmails, (std::vector<std::string>{"b@example.com", "c@example.com"}));
  EXPECT_EQ(item.created, Date::fromUnix(kNow - 100));
  EXPECT_EQ(item.modified, item.created);

  // The account ends at the first bar and the row begins after the last, so whatever lies between
  // is the thread key, bars included. "acct|7" has a single bar and gives nothing, while "a||3" is
  // accepted with an empty key.
  auto thread = SpotlightIndexer::threadID(item.identifier);
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->first, "acct");
  EXPECT_EQ(thread->second, "t|with|bars");
  EXPECT_EQ(SpotlightIndexer::threadID("acct|7"), std::nullopt);
  EXPECT_EQ(SpotlightIndexer::threadID("no bars"), std::nullopt);
  EXPECT_EQ(SpotlightIndexer::threadID("a||3"), (std::pair<std::string, std::string>{"a", ""}));
}

TEST_F(SearchTest, SwitchingOffEmptiesTheIndexAndTheMarksAndOnStartsARun) {
  bulk(10);
  indexer().run(model->store());
  ASSERT_TRUE(runEnds(1));
  ASSERT_EQ(searchIndex->count(), 10u);

  // The marks to clear are in the database on disk.
  ASSERT_EQ(model->persistentStore(), model->store());
  model->setIndexInSpotlight(false);
  // Both are checked without waiting, so the clearing has to be complete when the switch returns.
  // Marks left at 1 would keep these messages out of the run that follows switching on again.
  EXPECT_EQ(searchIndex->count(), 0u);
  EXPECT_EQ(indexedMarks(), 0);
  EXPECT_FALSE(SpotlightIndexer::isEnabled());
  // Sixty seconds is well past the spacing, so the refusal can only come from the switch.
  timers->advance(60);
  indexer().run(model->store());
  EXPECT_FALSE(indexer().isRunning());

  // Switching on calls run() itself. It indexes all ten again because their marks were cleared.
  model->setIndexInSpotlight(true);
  EXPECT_TRUE(indexer().isRunning());
  ASSERT_TRUE(runEnds(2));
  EXPECT_EQ(searchIndex->count(), 10u);
}

// The application's end stops a run between messages: a batch it stops
// halfway leaves nothing of itself in the index, and what came before stays.
TEST(SearchIndexTest, AStoppedBatchLeavesTheIndexAsItWas) {
  // One index serves both cases in order, so the second starts from what the stopped first one
  // left: the single untitled item.
  SearchIndex index(std::nullopt);
  ASSERT_TRUE(index.index({{"acct|a|1", "acct"}}));
  // The second entry reuses an identifier already in the index, so a completed batch ends with two
  // items, not three. The first entry has no title, hence the empty string beside "Replaced".
  const std::vector<SearchItem> batch = {{"acct|b|2", "acct"}, {"acct|a|1", "acct", "message/rfc822", "Replaced"}};
  struct Case {
    const char* name;
    bool stopped;
    bool written;
    std::vector<std::string> titles;
  } cases[] = {
      {"stopped before it began", true, false, {""}},
      {"not stopped", false, true, {"", "Replaced"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::stop_source stop;
    if (c.stopped) stop.request_stop();
    EXPECT_EQ(index.index(batch, stop.get_token()), c.written);
    std::vector<std::string> titles;
    for (const auto& item : index.items()) titles.push_back(item.title);
    EXPECT_EQ(titles, c.titles);
  }
}

// An index file written before the prefix indexes gets them on opening: it
// finds by one and two letters what it found before, a replaced item leaves
// no trace of its old text, and a one-letter search reads the prefix index
// instead of merging the lists of every word.
TEST(SearchIndexTest, AnEarlierFileGetsThePrefixIndexesAndKeepsItsItems) {
  testing::TempDir dir;
  const auto file = dir / SearchIndex::kFileName;
  // Builds the file with plain SQL because SearchIndex itself would create the current tables.
  // item_text keeps no copy of the text (content = 'item'), so the triggers maintain it, and its
  // 'delete' command must be given the old values to remove the right words.
  sql::Database::openFile(file)->write([](sql::Connection& c) {
    c.execute(R"sql(
CREATE TABLE item (id INTEGER PRIMARY KEY, identifier TEXT NOT NULL UNIQUE, domain TEXT NOT NULL,
  contentType TEXT NOT NULL, title TEXT NOT NULL, contentDescription TEXT NOT NULL, authorNames TEXT NOT NULL,
  authorEmails TEXT NOT NULL, recipientEmails TEXT NOT NULL, created REAL NOT NULL, modified REAL NOT NULL);
CREATE INDEX item_domain ON item (domain);
CREATE INDEX item_created ON item (created);
CREATE VIRTUAL TABLE item_text USING fts5 (title, contentDescription, authorNames, authorEmails, recipientEmails,
  content = 'item', content_rowid = 'id', tokenize = 'unicode61 remove_diacritics 2');
CREATE TRIGGER item_added AFTER INSERT ON item BEGIN
  INSERT INTO item_text (rowid, title, contentDescription, authorNames, authorEmails, recipientEmails)
  VALUES (new.id, new.title, new.contentDescription, new.authorNames, new.authorEmails, new.recipientEmails);
END;
CREATE TRIGGER item_removed AFTER DELETE ON item BEGIN
  INSERT INTO item_text (item_text, rowid, title, contentDescription, authorNames, authorEmails, recipientEmails)
  VALUES ('delete', old.id, old.title, old.contentDescription, old.authorNames, old.authorEmails, old.recipientEmails);
END;
INSERT INTO item VALUES (1, 'acct|a|1', 'acct', 'message/rfc822', 'Meeting notes', 'Agenda', 'Olivia', 'o@x.org', '', 10, 10);
INSERT INTO item VALUES (2, 'acct|b|2', 'acct', 'message/rfc822', 'Zeppelin budget', 'Mostly figures', 'Marcus', 'm@x.org', '', 20, 20);
)sql");
  });
  SearchIndex index(file);
  auto found = [&](std::vector<std::string> terms) {
    std::vector<std::string> identifiers;
    for (const auto& hit : index.search(terms, 10)) identifiers.push_back(hit.identifier);
    return identifiers;
  };
  // "m" matches the first item through "Meeting" and the second through "Mostly" and "Marcus". The
  // one created at 20 comes before the one created at 10.
  EXPECT_EQ(found({"m"}), (std::vector<std::string>{"acct|b|2", "acct|a|1"}));
  EXPECT_EQ(found({"ze"}), (std::vector<std::string>{"acct|b|2"}));
  EXPECT_EQ(found({"olivia"}), (std::vector<std::string>{"acct|a|1"}));
  // The replacement has no description or addresses, so nothing in it begins with "m" or "ze" any
  // more. A hit for either would come from words of the old text left in item_text.
  ASSERT_TRUE(index.index({{"acct|b|2", "acct", "message/rfc822", "Quarterly plan", "", {"Priya"}}}));
  EXPECT_EQ(found({"ze"}), (std::vector<std::string>{}));
  EXPECT_EQ(found({"m"}), (std::vector<std::string>{"acct|a|1"}));
  EXPECT_EQ(found({"q"}), (std::vector<std::string>{"acct|b|2"}));

  // The searches give the same answers with or without prefix indexes, so only the stored table
  // definition can show that they were added.
  const std::string table = sql::Database::openFile(file)->read(
      [](sql::Connection& c) { return c.text("SELECT sql FROM sqlite_master WHERE name = 'item_text'").value_or(""); });
  EXPECT_NE(table.find("prefix = '1 2'"), std::string::npos) << table;
}

TEST_F(SearchTest, RemovingAnAccountsItemsKeepsTheOthers) {
  // The second field of each item is its domain, which holds the account. Removal goes by it.
  searchIndex->index({{"acct|a|1", "acct"}, {"other|b|2", "other"}, {"acct|c|3", "acct"}});
  indexer().removeItems("acct");
  auto left = searchIndex->items();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].identifier, "other|b|2");
}

// The provider on a private bus, asked by gdbus as GNOME Shell would.
class SearchProviderTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    ASSERT_TRUE(provider.registerOn(connection));
  }
  void TearDown() override {
    // The object is withdrawn while the connection is still open. "provider" is the name the
    // connection was made under and has to match it.
    connection.unregisterObject(SearchProvider::kObjectPath);
    QDBusConnection::disconnectFromBus("provider");
  }
  // Runs gdbus against the provider, turning the event loop meanwhile;
  // its output, or "error: ..." when it failed.
  QString gdbus(const QString& method, const QStringList& arguments) {
    QProcess process;
    process.start("gdbus", QStringList{"call", "--address", QString::fromStdString(bus.address()), "--dest",
                                       SearchProvider::kBusName, "--object-path", SearchProvider::kObjectPath,
                                       "--method", "org.gnome.Shell.SearchProvider2." + method} +
                               arguments);
    // The provider answers on this thread's event loop. Blocking until the process ended would
    // keep it from ever replying to the call gdbus is waiting on.
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
      return "error: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }

  // Members are built in the order declared: the connection needs the bus address, and the
  // provider comes last. The model does not exist yet at that point, so the callback looks it up
  // only when a result is opened.
  testing::PrivateBus bus;
  QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "provider");
  SearchProvider provider{searchIndex_(), [this](const std::string& id) { model->openSearchResult(id); }, [] {}};

 private:
  // The provider is made before SetUp makes the index: it reads it later.
  std::shared_ptr<SearchIndex> searchIndex_() {
    searchIndex = std::make_shared<SearchIndex>(std::nullopt);
    return searchIndex;
  }
};

TEST_F(SearchProviderTest, FindsDescribesAndOpensResults) {
  // The row number ends the identifier, and the message added next gets row + 1, which the
  // subsearch below relies on.
  auto row = message(inbox, "lunch", {.subject = "Lunch on Friday?", .bodyState = BodyState::stored,
                                      .snippet = "Shall we try the new place"});
  message(inbox, "other", {.subject = "Invoice", .bodyState = BodyState::stored});
  indexer().run(model->store());
  ASSERT_TRUE(runEnds(1));
  QString identifier = QString("acct|lunch|%1").arg(row);

  // Terms match the beginnings of words and ignore case: 'lun' finds "Lunch" and 'FRI' finds
  // "Friday".
  EXPECT_EQ(gdbus("GetInitialResultSet", {"['lun', 'FRI']"}), QString("(['%1'],)").arg(identifier));
  // The earlier result passed in is the lunch message, yet the invoice is found: the subsearch is
  // not narrowed to the results it was given.
  EXPECT_EQ(gdbus("GetSubsearchResultSet", {"['" + identifier + "']", "['invoice']"}),
            QString("(['acct|other|%1'],)").arg(row + 1));
  QString metas = gdbus("GetResultMetas", {"['" + identifier + "', 'unknown|x|1']"});
  EXPECT_TRUE(metas.contains("'name': <'Lunch on Friday?'>")) << metas.toStdString();
  EXPECT_TRUE(metas.contains("'description': <'Shall we try the new place'>")) << metas.toStdString();
  EXPECT_FALSE(metas.contains("unknown"));

  ASSERT_TRUE(reloadAndWait(2));  // the model learns of the account
  EXPECT_EQ(gdbus("ActivateResult", {"'" + identifier + "'", "['lun']", "0"}), "()");
  // The row is dropped on the way: the identifier acct|lunch|row opens the thread acct|lunch. The
  // selection may come after the call has returned, so it is waited for.
  ASSERT_TRUE(waitUntil([&] { return model->selectedThreadID() == "acct|lunch"; }));
  EXPECT_EQ(desktop->raises, 1);
}

TEST_F(SearchProviderTest, TermsAreTextNeverSyntax) {
  message(inbox, "q", {.subject = "Quotes \"and\" stars", .bodyState = BodyState::stored});
  indexer().run(model->store());
  ASSERT_TRUE(runEnds(1));
  // In an FTS5 query these would be an open quote, a bare star, NEAR, unbalanced parentheses, an
  // operator and an empty term. Passed through as they stand, several would be syntax errors and
  // reach gdbus as a failed call.
  for (const char* terms : {R"(['"'])", "['*']", "['NEAR(a b)']", "['(stars']", "['stars)', 'OR']", "['']",
                            R"(['"and"'])"}) {
    SCOPED_TRACE(terms);
    QString answer = gdbus("GetInitialResultSet", {terms});
    EXPECT_FALSE(answer.startsWith("error")) << answer.toStdString();
  }
  // Not failing is not enough: a quoted word still has to find its message, together with 'star'
  // as the beginning of "stars".
  EXPECT_TRUE(gdbus("GetInitialResultSet", {R"(['"and"', 'star'])"}).contains("acct|q|"));
}

}  // namespace
}  // namespace quillmere
