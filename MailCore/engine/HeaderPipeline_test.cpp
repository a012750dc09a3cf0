#include "engine/HeaderPipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace quillmere {
namespace {

std::vector<imap::MessageSummary> summariesOf(std::initializer_list<std::uint32_t> uids) {
  std::vector<imap::MessageSummary> summaries;
  for (auto uid : uids) {
    imap::MessageSummary summary;
    summary.uid = uid;
    summaries.push_back(summary);
  }
  return summaries;
}

// Makes one header per summary; the first group takes its time, a UID of
// 13 fails its group.
std::vector<PreparedHeader> slowFirstMake(const std::vector<imap::MessageSummary>& summaries) {
  if (summaries.front().uid == 1u) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<PreparedHeader> headers;
  for (const auto& summary : summaries) {
    if (summary.uid == 13u) throw std::runtime_error("unreadable group");
    PreparedHeader header;
    header.header.uid = *summary.uid;
    headers.push_back(header);
  }
  return headers;
}

struct SavedUIDs {
  std::mutex lock;
  std::vector<std::uint32_t> uids;
  HeaderPipeline::Save save() {
    return [this](const std::vector<PreparedHeader>& headers) {
      std::lock_guard guard(lock);
      for (const auto& prepared : headers) uids.push_back(prepared.header.uid);
    };
  }
};

TEST(HeaderPipelineTest, StoresGroupsInTheOrderGivenHoweverLongEachTakesToMake) {
  SavedUIDs saved;
  HeaderPipeline pipeline(slowFirstMake, saved.save());
  pipeline.add(summariesOf({1, 2}));
  pipeline.add(summariesOf({3}));
  pipeline.add(summariesOf({4, 5, 6}));
  EXPECT_EQ(pipeline.unfinished(), 6u);
  pipeline.finish();
  EXPECT_EQ(pipeline.unfinished(), 0u);
  EXPECT_EQ(saved.uids, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));

  pipeline.add(summariesOf({7}));
  pipeline.add({});
  pipeline.finish();
  EXPECT_EQ(saved.uids.back(), 7u);
}

TEST(HeaderPipelineTest, AFailedGroupStopsTheGroupsAfterIt) {
  SavedUIDs saved;
  HeaderPipeline pipeline(slowFirstMake, saved.save());
  pipeline.add(summariesOf({1, 2}));
  pipeline.add(summariesOf({12, 13}));
  pipeline.add(summariesOf({20}));
  EXPECT_THROW(pipeline.finish(), std::runtime_error);
  EXPECT_EQ(saved.uids, (std::vector<std::uint32_t>{1, 2}));
}

// A write holds the groups ready together; the first that fails stops every
// group after it.
TEST(HeaderPipelineTest, AFailedStoreStopsTheGroupsAfterIt) {
  std::vector<std::uint32_t> saved;
  HeaderPipeline pipeline(slowFirstMake, [&](const std::vector<PreparedHeader>& headers) {
    for (const auto& prepared : headers) {
      if (prepared.header.uid == 3u) throw std::runtime_error("disk full");
    }
    for (const auto& prepared : headers) saved.push_back(prepared.header.uid);
  });
  pipeline.add(summariesOf({2}));
  pipeline.add(summariesOf({3}));
  pipeline.add(summariesOf({4}));
  EXPECT_THROW(pipeline.finish(), std::runtime_error);
  EXPECT_TRUE(saved.empty() || saved == std::vector<std::uint32_t>{2});
  pipeline.add(summariesOf({5}));
  pipeline.finish();
  EXPECT_EQ(saved.back(), 5u);
}

// Left without finish(), as when a fetch fails halfway: the pipeline waits
// for its threads before the summaries they read go.
TEST(HeaderPipelineTest, DestroyedUnfinishedWaitsForItsGroups) {
  SavedUIDs saved;
  {
    HeaderPipeline pipeline(slowFirstMake, saved.save());
    pipeline.add(summariesOf({1, 2}));
    pipeline.add(summariesOf({13}));
    pipeline.add(summariesOf({3}));
  }
  EXPECT_EQ(saved.uids, (std::vector<std::uint32_t>{1, 2}));
}

// Every group is made on the pipeline's one making thread, not on a thread
// started for it beside the reading one.
TEST(HeaderPipelineTest, GroupsAreMadeOnOneThreadOfTheirOwn) {
  std::mutex lock;
  std::set<std::thread::id> makers;
  SavedUIDs saved;
  HeaderPipeline pipeline(
      [&](const std::vector<imap::MessageSummary>& summaries) {
        {
          std::lock_guard guard(lock);
          makers.insert(std::this_thread::get_id());
        }
        return slowFirstMake(summaries);
      },
      saved.save());
  for (std::uint32_t uid = 20; uid < 40; ++uid) pipeline.add(summariesOf({uid}));
  pipeline.finish();
  EXPECT_EQ(saved.uids.size(), 20u);
  ASSERT_EQ(makers.size(), 1u);
  EXPECT_NE(*makers.begin(), std::this_thread::get_id());
}

// A store that fell behind keeps neither the making of the next groups nor
// the freeing of their summaries waiting; what it has not taken goes in
// with its next write.
TEST(HeaderPipelineTest, GroupsAreMadeWhileTheStoreIsBusy) {
  std::mutex lock;
  std::condition_variable changed;
  int made = 0;
  bool storing = false;
  bool storeMayGoOn = false;
  std::vector<std::vector<std::uint32_t>> writes;
  HeaderPipeline pipeline(
      [&](const std::vector<imap::MessageSummary>& summaries) {
        auto headers = slowFirstMake(summaries);
        std::lock_guard guard(lock);
        ++made;
        changed.notify_all();
        return headers;
      },
      [&](const std::vector<PreparedHeader>& headers) {
        std::unique_lock guard(lock);
        storing = true;
        changed.notify_all();
        changed.wait(guard, [&] { return storeMayGoOn; });
        auto& uids = writes.emplace_back();
        for (const auto& prepared : headers) uids.push_back(prepared.header.uid);
      });
  pipeline.add(summariesOf({2}));
  {
    std::unique_lock guard(lock);
    EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return storing; }));
  }
  pipeline.add(summariesOf({3, 4}));
  pipeline.add(summariesOf({5}));
  {
    std::unique_lock guard(lock);
    bool madeWhileStoring = changed.wait_for(guard, std::chrono::seconds(5), [&] { return made == 3; });
    storeMayGoOn = true;
    changed.notify_all();
    EXPECT_TRUE(madeWhileStoring);
  }
  pipeline.finish();
  // The groups of 3, 4 and 5 were all made while 2 was being stored; those
  // of 3 and 4 were surely handed on before 5 was made and go in with one
  // write. That of 5 is handed on just after its making ends, which a busy
  // machine may delay past the store's waking: then it goes in next.
  using Writes = std::vector<std::vector<std::uint32_t>>;
  EXPECT_TRUE(writes == (Writes{{2}, {3, 4, 5}}) || writes == (Writes{{2}, {3, 4}, {5}}))
      << ::testing::PrintToString(writes);
}

// Most folders a backfill looks at have nothing to take: their pipelines
// start no thread (on a busy machine each cost a round milliseconds).
TEST(HeaderPipelineTest, APipelineGivenNothingStartsNoThread) {
  auto threads = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
  };
  auto before = threads();
  SavedUIDs saved;
  HeaderPipeline pipeline(slowFirstMake, saved.save());
  pipeline.add({});
  pipeline.finish();
  EXPECT_EQ(threads(), before);
  EXPECT_TRUE(saved.uids.empty());
}

}  // namespace
}  // namespace quillmere
