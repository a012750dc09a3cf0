/*
 * Checks the writer's promises on order, failure and shutdown against a Store holding two
 * messages. The preparations are small lambdas, one of them held back by a promise so that a test
 * can look at the writer while work is unfinished. Results are then read from the database columns
 * themselves.
 */
#include "engine/BodyWriter.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "store/BodyState.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"

namespace quillmere {
namespace {

class BodyWriterTest : public ::testing::Test {
 protected:
  // Must stay ahead of the folder and the messages: members are initialized in the order declared,
  // and their initializers use the store.
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t first = testing::addMessage(store, "a", inbox, testing::makeHeader(1, "<1@x>"));
  std::int64_t second = testing::addMessage(store, "a", inbox, testing::makeHeader(2, "<2@x>"));

  static BodyWriter::Batch bodyOf(std::int64_t row, const std::string& text) {
    BodyWriter::Batch batch;
    batch.bodies.push_back(Store::prepareBody({row, text, ""}));
    return batch;
  }
  // Gives "(none)" when no text is stored for the message, which keeps that apart from an empty
  // body.
  std::string text(std::int64_t row) {
    return store.writer().read([&](sql::Connection& c) {
      return c.text("SELECT text FROM body WHERE messageId = ?", row).value_or("(none)");
    });
  }
  std::string state(std::int64_t row) { return testing::messageColumn(store, row, "bodyState"); }
};

// A row is pending from its save until its write commits, even while its
// batch is still being made; batches reach the store in the order saved.
TEST_F(BodyWriterTest, RowsStayPendingUntilWrittenAndLaterBatchesWin) {
  std::promise<void> release;
  // A shared future can be copied, as std::function requires of what the lambda captures.
  auto released = release.get_future().share();
  BodyWriter writer(store);
  writer.save({first}, [&, released] {
    released.wait();
    return bodyOf(first, "older words");
  });
  writer.save({first, second}, [&] {
    auto batch = bodyOf(first, "newer words");
    batch.unavailable.push_back(second);
    return batch;
  });

  // This can't race: the first preparation is still blocked, and the second waits behind it on the
  // same thread.
  EXPECT_EQ(writer.pending(), (std::set<std::int64_t>{first, second}));
  EXPECT_EQ(store.messagesMissingBody("a", 10).size(), 2u);  // nothing written yet

  release.set_value();
  writer.finish();
  EXPECT_TRUE(writer.pending().empty());
  EXPECT_EQ(text(first), "newer words");
  EXPECT_EQ(state(first), std::to_string(BodyState::stored));
  EXPECT_EQ(state(second), std::to_string(BodyState::unavailable));
}

TEST_F(BodyWriterTest, AFailedPreparationIsRethrownAndNothingAfterItIsWritten) {
  BodyWriter writer(store);
  writer.save({first}, []() -> BodyWriter::Batch { throw std::runtime_error("undecodable"); });
  try {
    writer.save({second}, [&] { return bodyOf(second, "after the failure"); });
  } catch (const std::runtime_error&) {
    // the failure may already be known here
  }
  // Throws even if save() has already done so, since the writer keeps its failure.
  EXPECT_THROW(writer.finish(), std::runtime_error);
  EXPECT_EQ(text(first), "(none)");
  EXPECT_EQ(text(second), "(none)");
  EXPECT_EQ(state(second), std::to_string(BodyState::notFetched));
}

TEST_F(BodyWriterTest, DestructionWritesWhatIsQueued) {
  {
    // No finish() here: the end of the scope must itself wait until both batches are written.
    BodyWriter writer(store);
    writer.save({first}, [&] { return bodyOf(first, "kept"); });
    writer.save(std::vector<PreparedBody>{}, {second});
  }
  EXPECT_EQ(text(first), "kept");
  EXPECT_EQ(state(second), std::to_string(BodyState::unavailable));
}

}  // namespace
}  // namespace quillmere
