// A model download over loopback HTTPS: throughput and the process's peak
// memory for a 64 MB and then a 1 GB file, to show that memory stays flat
// whatever the size. The server streams the file from one reused buffer.
//
// Usage: bench_ModelDownload [megabytes of the large file, default 1024]
#include <openssl/evp.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

#include "local-model/ModelDownload.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Four pieces make a megabyte, so the 64 MB file is 256 pieces.
constexpr size_t kPiece = 256 * 1024;

// The file: "GGUF" and then a repeating pattern, generated piece by piece.
std::string piece(size_t index) {
  // The content depends on the index alone, so the digest and the server can each generate the
  // same file without storing it. Piece 26 is all 'a' again, like piece 0 after its first four
  // bytes; the replacement keeps the length at kPiece.
  std::string bytes(kPiece, static_cast<char>('a' + index % 26));
  if (index == 0) bytes.replace(0, 4, "GGUF");
  return bytes;
}

// Hashes the pieces in the order they are served, holding one at a time, so that preparing a large
// file does not itself raise the peak memory being measured. Returns lowercase hex.
std::string digestOf(size_t pieces) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
  for (size_t i = 0; i < pieces; ++i) {
    const std::string bytes = piece(i);
    EVP_DigestUpdate(digest.get(), bytes.data(), bytes.size());
  }
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.get(), value, &length);
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // Two digits and the terminating null.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", value[i]);
    text += hex;
  }
  return text;
}

// The highest resident size since the process began, in kilobytes on Linux. It never goes down
// again.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void download(testing::HttpsServer& server, const testing::TempDir& dir, size_t megabytes) {
  const size_t pieces = megabytes * 1024 * 1024 / kPiece;
  const std::string digest = digestOf(pieces);
  // The server outlives this call: its handler keeps copies.
  server.setHandler([digest, pieces](const testing::RecordedRequest&) {
    // Starts at 1 because piece 0 goes out as the body. Each request gets its own counter, shared
    // by copies of the lambda; for 64 MB it hands out pieces 1 to 255, then an empty string.
    auto next = std::make_shared<size_t>(1);
    return testing::HttpsServer::Reply{
        .headers = {{"X-Linked-Etag", "\"" + digest + "\""}},
        .body = piece(0),
        .contentLength = pieces * kPiece,
        .morePieces = [next, pieces] { return *next < pieces ? piece((*next)++) : std::string(); }};
  });
  LocalModelSpec model{.id = "bench", .name = "Bench", .url = server.url("/p/r/resolve/main/bench.gguf"),
                       .bytes = static_cast<std::int64_t>(pieces * kPiece)};

  // The lock guards only the queue. done, failure and progressEvents are used without it, so
  // events have to arrive inside a posted task run by the loop below; that loop also wakes only
  // for a task, not for done.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::function<void()>> tasks;
  bool done = false;
  std::string failure;
  int progressEvents = 0;
  auto started = SteadyClock::now();
  auto download = ModelDownload::make(
      model, dir / "bench.gguf.partial", dir / "bench.gguf",
      [&](std::function<void()> task) {
        std::lock_guard guard(lock);
        tasks.push_back(std::move(task));
        changed.notify_all();
      },
      [&](ModelDownload&, const ModelDownload::Event& event) {
        if (event.kind == ModelDownload::Event::Kind::progress) ++progressEvents;
        if (event.kind == ModelDownload::Event::Kind::failed) failure = event.sentence;
        // Anything but progress ends the loop, failure included.
        if (event.kind != ModelDownload::Event::Kind::progress) done = true;
      });
  download->start();
  while (!done) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return !tasks.empty(); });
    auto task = std::move(tasks.front());
    tasks.pop_front();
    // Unlocked before the task runs, because a task that posts another would otherwise deadlock on
    // the same mutex.
    guard.unlock();
    task();
  }
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
  if (!failure.empty()) {
    std::printf("%5zu MB: failed: %s\n", megabytes, failure.c_str());
    std::exit(1);
  }
  std::printf("%5zu MB: %7.1f MB/s (digest check included), %3d progress events, peak memory %6.1f MB\n",
              megabytes, megabytes / seconds, progressEvents, peakKilobytes() / 1024.0);
  // Both sizes use the same path, so the finished file is cleared for the next download.
  std::filesystem::remove(dir / "bench.gguf");
}

}  // namespace

int main(int argc, char** argv) {
  const size_t large = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  testing::TestCA::shared().trust();
  testing::TempDir dir("quillmere-bench-download");
  testing::HttpsServer server(testing::TestCA::shared().localhost().certificateFile,
                              testing::TestCA::shared().localhost().keyFile);
  std::printf("peak memory before: %.1f MB\n", peakKilobytes() / 1024.0);
  // The small file goes first because the peak only rises: after the large one, its figure would
  // merely repeat the larger peak.
  download(server, dir, 64);
  download(server, dir, large);
  return 0;
}
