/*
 * The tests download a small model from a local HTTPS server and compare the events reported, the
 * files left on disk and the requests the server recorded. A transfer runs on a thread of its own,
 * but its events reach a test only when the test pumps the fixture's MainQueue, which plays the
 * owning thread. Most tests set a reply or handler, prepare the partial file and call the
 * fixture's run(), which pumps until a final event. Server, content, digest and folder are shared
 * by the cases of one test, so each case resets the files it depends on.
 */
#include "local-model/ModelDownload.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/Curl.h"
#include "tests/support/HeldReply.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using Event = ModelDownload::Event;
using Reply = testing::HttpsServer::Reply;
using namespace std::chrono_literals;

// Stands in for the main thread: tasks posted from any thread run here, in
// order, when the test pumps them.
class MainQueue {
 public:
  // The returned function holds a plain pointer to this queue, so the queue must outlive every
  // download that posts to it. It only stores the task and wakes the pump, and so never runs a
  // task on the posting thread.
  ModelDownload::Post poster() {
    return [this](std::function<void()> task) {
      std::lock_guard guard(lock_);
      tasks_.push_back(std::move(task));
      changed_.notify_all();
    };
  }
  // Runs tasks until done() holds or the time is up.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    // The deadline is fixed once, so time spent inside tasks counts against the limit too.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock guard(lock_);
      // The wait fails only when the deadline has passed and the queue is still empty, so tasks
      // already queued run even after the limit. done() gets one last look before giving up.
      if (!changed_.wait_until(guard, deadline, [&] { return !tasks_.empty(); })) return done();
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The lock is dropped before the task runs, so the transfer thread can go on posting and a
      // task that posts another doesn't deadlock on the non-recursive mutex.
      guard.unlock();
      task();
    }
    return true;
  }
  // The condition never holds, so this runs whatever arrives until the time is up and the queue is
  // empty.
  void pumpFor(std::chrono::milliseconds time) { pumpUntil([] { return false; }, time); }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
};

// A missing file reads as an empty string, just like an empty one, so tests that care about the
// difference also check exists().
std::string readFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the bytes
// can be read back on the next line.
void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The offset of an open-ended "bytes=N-" range, or absent.
std::optional<size_t> rangeStart(const testing::RecordedRequest& request) {
  auto range = request.header("Range");
  if (!range || !range->starts_with("bytes=") || !range->ends_with("-")) return std::nullopt;
  // For "bytes=100-" the rest is "100-", and stoul stops at the dash and gives 100. A closed range
  // such as "bytes=5-9" was turned away above.
  return std::stoul(range->substr(6));
}

class ModelDownloadTest : public ::testing::Test {
 protected:
  ModelDownloadTest() {
    testing::TestCA::shared().trust();
    // The letters repeat every 26 bytes, so bytes resumed at a wrong offset differ from the
    // original unless the shift is a multiple of 26.
    for (int i = 0; i < 1000; ++i) content_ += static_cast<char>(i == 0 ? 'G' : 'a' + i % 26);
    content_.replace(0, 4, "GGUF");
    writeFile(dir_ / "digest-source", content_);
    digest_ = LocalModels::sha256OfFile(dir_ / "digest-source");
  }

  LocalModelSpec spec() const {
    // No sha256 is set here, so the digest has to come from the server's header unless a test pins
    // one.
    return {.id = "tiny", .name = "Tiny", .summary = "", .url = server_.url("/pub/repo/resolve/main/tiny.gguf"),
            .bytes = static_cast<std::int64_t>(content_.size())};
  }

  // The host as it should be: ranges honoured, the digest sent along.
  Reply honest(const testing::RecordedRequest& request) const {
    Reply reply;
    reply.headers = {{"X-Linked-Etag", "\"" + digest_ + "\""}};
    if (auto start = rangeStart(request)) {
      // A start of 1000 lies just past the last byte, at 999, so there is nothing to send. The 416
      // carries the total instead, which lets the download see that it already holds the whole
      // file.
      if (*start >= content_.size()) {
        reply.status = 416;
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(content_.size()));
        return reply;
      }
      reply.status = 206;
      // The end of a Content-Range is inclusive: a start of 100 gives "bytes 100-999/1000" and a
      // body of 900 bytes.
      reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(*start) + "-" +
                                                      std::to_string(content_.size() - 1) + "/" +
                                                      std::to_string(content_.size()));
      reply.body = content_.substr(*start);
      return reply;
    }
    reply.body = content_;
    return reply;
  }

  // Runs a download until its final event (and a little longer, to catch a
  // second one) and returns every event.
  std::vector<Event> run(LocalModelSpec model, ModelDownload::Options options = {}) {
    // Filled only while the queue is pumped below, on this same thread, so it needs no lock.
    std::vector<Event> events;
    auto download = ModelDownload::make(model, partial(), destination(), queue_.poster(),
                                        [&](ModelDownload&, const Event& event) { events.push_back(event); },
                                        options);
    download->start();
    // A download that never ends isn't flagged here: after the default 20 s the events are
    // returned as they are, and the caller's comparison fails.
    queue_.pumpUntil([&] { return !events.empty() && events.back().kind != Event::Kind::progress; });
    queue_.pumpFor(100ms);
    return events;
  }
  std::vector<Event> run() { return run(spec()); }

  // The number of progress events depends on timing, so most tests compare only the final ones.
  // Comparing the whole list also proves that there was exactly one.
  static std::vector<Event> finals(const std::vector<Event>& events) {
    std::vector<Event> result;
    for (const auto& event : events) {
      if (event.kind != Event::Kind::progress) result.push_back(event);
    }
    return result;
  }

  std::filesystem::path partial() const { return dir_ / "tiny.gguf.partial"; }
  std::filesystem::path destination() const { return dir_ / "tiny.gguf"; }

  testing::TempDir dir_{"quillmere-download"};
  MainQueue queue_;
  std::string content_;
  // Kept without quotes. Replies send it bare, quoted or in the W/"..." form, and the download is
  // expected to read each of them.
  std::string digest_;
  // Last: it stops before the members its handlers read go.
  testing::HttpsServer server_{testing::TestCA::shared().localhost().certificateFile,
                               testing::TestCA::shared().localhost().keyFile};
};

// Whatever was on disk at the start, each case must end with the complete file installed, the
// partial file gone and a single request made.
TEST_F(ModelDownloadTest, FetchesResumesAndFinishesAsTheServerAnswers) {
  struct Case {
    const char* name;
    size_t onDisk;  // bytes of the partial file before the start
    std::function<Reply(const testing::RecordedRequest&)> handler;
    std::optional<std::string> range;
  };
  const auto honestHost = [this](const testing::RecordedRequest& request) { return honest(request); };
  const Case cases[] = {
      {"fresh download", 0, honestHost, std::nullopt},
      {"resume", 100, honestHost, "bytes=100-"},
      {"resume to a server that ignores ranges",
       100,
       [this](const testing::RecordedRequest&) {
         // No status is set, so this is a whole-file answer and not a 206. Appending it to the 100
         // bytes on disk would give 1100 bytes; the download has to start the file over.
         return Reply{.headers = {{"X-Linked-Etag", digest_}}, .body = content_};
       },
       "bytes=100-"},
      {"the partial file holds it all", 1000, honestHost, "bytes=1000-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file installed by the previous case would otherwise hide a failure to install this one.
    std::filesystem::remove(destination());
    // With onDisk at 0 this leaves an empty partial file, which must count as a fresh start and
    // send no Range.
    writeFile(partial(), content_.substr(0, c.onDisk));
    server_.setHandler(c.handler);
    // The server's record grows across cases, so only the difference tells how many requests this
    // case made.
    const size_t before = server_.requests().size();

    EXPECT_EQ(finals(run()), std::vector<Event>{Event::finished()});
    EXPECT_EQ(readFile(destination()), content_);
    EXPECT_FALSE(std::filesystem::exists(partial()));
    ASSERT_EQ(server_.requests().size(), before + 1);
    EXPECT_EQ(server_.requests().back().header("Range"), c.range);
  }
}

TEST_F(ModelDownloadTest, FailuresKeepThePartialFileAndSayWhatHappened) {
  struct Case {
    const char* name;
    Reply reply;
    std::string sentence;
    size_t keptBytes;
  };
  // The error bodies must not end up in the partial file: "oops" leaves the 100 bytes untouched.
  // The dropped connection announces 900 bytes and delivers 300, so 100 + 300 = 400 stay on disk.
  // "Transferred a partial file" is libcurl's own text for that error.
  const Case cases[] = {
      {"not found", {.status = 404}, "The download server answered 404. Try again later.", 100},
      {"server error", {.status = 500, .body = "oops"}, "The download server answered 500. Try again later.", 100},
      {"dropped connection",
       {.status = 206, .body = content_.substr(100, 300), .contentLength = 900},
       "The download stopped: Transferred a partial file. Click Download to carry on where it left off.", 400},
      {"a clean end too soon",
       {.status = 206, .body = ""},
       "The download stopped early. Click Download to carry on where it left off.", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same 100 bytes. The last one adds none, which is why the download
    // after the loop asks for "bytes=100-".
    writeFile(partial(), content_.substr(0, 100));
    server_.setReply(c.reply);
    EXPECT_EQ(finals(run()), std::vector<Event>{Event::failed(c.sentence)});
    EXPECT_EQ(readFile(partial()), content_.substr(0, c.keptBytes));
    EXPECT_FALSE(std::filesystem::exists(destination()));
  }

  // What stayed on disk is where the next download carries on.
  server_.setHandler([this](const testing::RecordedRequest& request) { return honest(request); });
  EXPECT_EQ(finals(run()), std::vector<Event>{Event::finished()});
  EXPECT_EQ(server_.requests().back().header("Range"), "bytes=100-");
  EXPECT_EQ(readFile(destination()), content_);
}

// Without libcurl no Download can help until it is installed: the text says
// what is missing and offers no retry. Libcurl comes back for the next test.
TEST_F(ModelDownloadTest, WithoutLibcurlSaysWhatIsMissing) {
  // A destructor restores the library, so this happens even if the test is left early.
  struct Restore {
    ~Restore() { Curl::openLibraryForTesting("libcurl.so.4"); }
  } restore;
  Curl::openLibraryForTesting("libcurl-not-installed.so.4");
  writeFile(partial(), content_.substr(0, 100));
  // The server is ready to answer properly, so the missing library alone accounts for the failure
  // and for the empty request list.
  server_.setHandler([this](const testing::RecordedRequest& request) { return honest(request); });
  EXPECT_EQ(finals(run()), std::vector<Event>{Event::failed(
                               "The download couldn't start: libcurl-not-installed.so.4 (libcurl) isn't installed on "
                               "this computer. Install libcurl and open Quillmere again.")});
  EXPECT_EQ(readFile(partial()), content_.substr(0, 100));
  EXPECT_TRUE(server_.requests().empty());
}

// The server sends the right bytes in every case, and only the digests vary. A refused file is
// deleted rather than kept, because it is already complete and resuming couldn't mend it.
TEST_F(ModelDownloadTest, OnlyTheFilePublishedIsInstalled) {
  const std::string wrong(64, 'e');
  struct Case {
    const char* name;
    std::string hostDigest;
    std::string pinned;
    bool installed;
  };
  // The pinned digest is tried both ways round, so neither a wrong host digest can block a good
  // file nor a matching one rescue a file that fails the pin. With no digest at all, nothing is
  // installed.
  const Case cases[] = {
      {"host digest matches", digest_, "", true},
      {"host digest differs", wrong, "", false},
      {"no digest anywhere", "", "", false},
      {"pinned digest wins over the host's", wrong, digest_, true},
      {"pinned digest differs", digest_, wrong, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination());
    // The handler refers to this iteration's case, so it may serve requests only until the
    // iteration ends.
    server_.setHandler([&](const testing::RecordedRequest&) {
      Reply reply{.body = content_};
      if (!c.hostDigest.empty()) reply.headers = {{"X-Linked-Etag", "W/\"" + c.hostDigest + "\""}};
      return reply;
    });
    LocalModelSpec model = spec();
    model.sha256 = c.pinned;
    const auto expected = c.installed ? Event::finished()
                                      : Event::failed("Tiny didn't download completely. Click Download to try again.");
    EXPECT_EQ(finals(run(model)), std::vector<Event>{expected});
    EXPECT_EQ(std::filesystem::exists(destination()), c.installed);
    EXPECT_FALSE(std::filesystem::exists(partial()));
  }
}

// The disk holds 1005 bytes and the server reports 1000, so the partial file can't be the
// published one. It must go, or the next try would ask from 1005 and get the same 416.
TEST_F(ModelDownloadTest, A416FinishesOnlyWhenTheServersTotalMatchesTheDisk) {
  writeFile(partial(), content_ + "extra");
  server_.setReply({.status = 416, .headers = {{"Content-Range", "bytes */1000"}, {"X-Linked-Etag", digest_}}});
  EXPECT_EQ(finals(run()), std::vector<Event>{Event::failed("The download server answered 416. Try again later.")});
  EXPECT_FALSE(std::filesystem::exists(partial()));
  EXPECT_FALSE(std::filesystem::exists(destination()));
}

TEST_F(ModelDownloadTest, ProgressComesAtMostFourTimesASecond) {
  const std::string piece(16 * 1024, 'x');
  // 64 pieces of 16 KiB make 1,048,576 bytes, enough to arrive in many chunks.
  std::string big = "GGUF" + std::string(64 * piece.size() - 4, 'x');
  writeFile(dir_ / "big", big);
  const std::string bigDigest = LocalModels::sha256OfFile(dir_ / "big");
  server_.setHandler([&](const testing::RecordedRequest&) {
    // Counts the pieces still to come after the first, which travels in body. It is shared so that
    // copies of the callback use one counter, and made anew for each request because the test
    // downloads twice.
    auto left = std::make_shared<int>(63);
    return Reply{.headers = {{"X-Linked-Etag", bigDigest}},
                 .body = big.substr(0, piece.size()),
                 .contentLength = big.size(),
                 .morePieces = [big, size = piece.size(), left] {
                   // An empty piece ends the body. With 63 left the offset is 1,048,576 - 63 ×
                   // 16,384 = 16,384, right behind the first piece; with 1 left it is the last
                   // piece.
                   if (*left == 0) return std::string();
                   return big.substr(big.size() - size * (*left)--, size);
                 }};
  });
  LocalModelSpec model = spec();
  // Progress divides by this size, so leaving it at the 1000 bytes of content_ would give
  // fractions far above 1.
  model.bytes = static_cast<std::int64_t>(big.size());

  // A clock that never moves lets one progress event through; one that moves
  // a second per reading lets every chunk report.
  const auto frozen = std::chrono::steady_clock::now();
  auto events = run(model, {.now = [frozen] { return frozen; }});
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(events.back(), Event::finished());

  std::filesystem::remove(destination());
  // Atomic and shared, since the clock may be read on the transfer thread and copies of the
  // function must advance the same count.
  auto ticks = std::make_shared<std::atomic<int>>(0);
  events = run(model, {.now = [frozen, ticks] { return frozen + std::chrono::seconds(++*ticks); }});
  // How the bytes split into chunks isn't fixed, so this asks only for at least three progress
  // events before the final one.
  ASSERT_GT(events.size(), 3u);
  double last = 0;
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i].kind, Event::Kind::progress);
    EXPECT_GE(events[i].fraction, last);
    last = events[i].fraction;
  }
  EXPECT_DOUBLE_EQ(last, 1.0);
  EXPECT_EQ(events.back(), Event::finished());
}

TEST_F(ModelDownloadTest, CancelReportsNothing) {
  testing::HeldReply held;
  server_.setHandler(held.handler(content_.substr(0, 200), content_.size()));
  std::vector<Event> events;
  auto download = ModelDownload::make(spec(), partial(), destination(), queue_.poster(),
                                      [&](ModelDownload&, const Event& event) { events.push_back(event); });
  // The polling below relies on start() creating the partial file, because file_size throws for a
  // missing path.
  download->start();
  // Wait until the first bytes are on disk, let the progress event be posted,
  // then cancel before it is delivered.
  for (int i = 0; i < 400 && std::filesystem::file_size(partial()) < 200; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(std::filesystem::file_size(partial()), 200u);
  // Nothing has been pumped yet, so a progress event may still be waiting in the queue. Its task
  // will run in pumpFor below and must then report nothing.
  download->cancel();
  held.release();
  queue_.pumpFor(300ms);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(std::filesystem::exists(partial()));
}

TEST_F(ModelDownloadTest, RefusesAServerWhoseCertificateNamesAnotherHost) {
  testing::HttpsServer impostor(testing::TestCA::shared().otherHost().certificateFile,
                                testing::TestCA::shared().otherHost().keyFile);
  // Content and digest are both right, so the host name in the certificate is the only reason to
  // refuse.
  impostor.setReply({.headers = {{"X-Linked-Etag", digest_}}, .body = content_});
  LocalModelSpec model = spec();
  model.url = impostor.url("/pub/repo/resolve/main/tiny.gguf");
  auto events = run(model);
  ASSERT_EQ(events.size(), 1u);
  // Only the start is compared, because the rest comes from libcurl and varies with its TLS
  // library.
  EXPECT_TRUE(events[0].sentence.starts_with("The download stopped: ")) << events[0].sentence;
  EXPECT_FALSE(std::filesystem::exists(destination()));
}

TEST_F(ModelDownloadTest, AFullDiskKeepsWhatWasWritten) {
  // A file-size limit makes writes fail as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  // Only the soft limit drops, so the process can raise it again afterwards. Of the 1000 bytes the
  // first 300 fit, and the next write fails with EFBIG, "File too large".
  limited.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  server_.setHandler([this](const testing::RecordedRequest& request) { return honest(request); });
  auto events = run();
  // Restored before the checks, because the limit covers every file this process writes.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(finals(events), std::vector<Event>{Event::failed("Couldn't save Tiny: File too large. Is the disk full?")});
  EXPECT_EQ(readFile(partial()), content_.substr(0, 300));
}

}  // namespace
}  // namespace quillmere
