#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "local-model/LocalModelSpec.h"

namespace quillmere {

struct ModelDownloadOptions {
  // No connection, or no byte for this long, ends the transfer with an error.
  std::chrono::seconds idleTimeout{60};
  // The clock that paces progress events.
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Fetches one catalog model over HTTPS into its ".partial" file, resuming the
// bytes already there with a Range request, and moves the finished file into
// place once its SHA-256 matches (the digest pinned in the catalog entry, else the one
// the host sends as X-Linked-Etag). Every byte goes to disk as it arrives.
// The transfer runs on a thread of its own; each event is handed to `post`,
// which must run it later on the thread that owns the download (the main
// thread), in the order posted, and never on the posting thread itself.
//
// Events: any number of progress events (at most one per 0.25 s), then
// exactly one finished or failed, or nothing at all after cancel(). A failure
// keeps the partial file, except when the finished file's digest is wrong or a
// 416 answer does not match it.
class ModelDownload : public std::enable_shared_from_this<ModelDownload> {
 public:
  struct Event {
    enum class Kind { progress, failed, finished };
    Kind kind = Kind::progress;
    double fraction = 0;   // progress: received ÷ expected
    std::string sentence;  // failed: for the user

    static Event progress(double fraction) { return {Kind::progress, fraction, {}}; }
    static Event failed(std::string sentence) { return {Kind::failed, 0, std::move(sentence)}; }
    static Event finished() { return {Kind::finished, 0, {}}; }
    bool operator==(const Event&) const = default;
  };
  using Report = std::function<void(ModelDownload& download, const Event& event)>;
  using Post = std::function<void(std::function<void()> task)>;
  using Options = ModelDownloadOptions;

  // Reads how much of the file is on disk already; starts nothing.
  static std::shared_ptr<ModelDownload> make(LocalModelSpec model, std::filesystem::path partial,
                                             std::filesystem::path destination, Post post, Report report,
                                             Options options = {});
  // Cancels and waits for the transfer thread.
  ~ModelDownload();
  ModelDownload(const ModelDownload&) = delete;
  ModelDownload& operator=(const ModelDownload&) = delete;

  const LocalModelSpec& model() const { return model_; }
  // The share of the file on disk at creation, before any transfer.
  double initialFraction() const { return fraction(initialReceived_, model_.bytes); }

  // Creates the partial file when missing and begins the transfer. Once only.
  void start();
  // Stops the transfer and returns once its thread has let go of the files;
  // no event is reported after this, not even one already posted. The partial
  // file stays. Call it on the owning thread.
  void cancel();

 private:
  struct Transfer;
  ModelDownload(LocalModelSpec model, std::filesystem::path partial, std::filesystem::path destination, Post post,
                Report report, Options options);

  static double fraction(std::int64_t received, std::int64_t expected) {
    return static_cast<double>(received) / static_cast<double>(expected < 2 ? 1 : expected);
  }
  void run();
  void send(Event event);
  void finish(Transfer& transfer);

  const LocalModelSpec model_;
  const std::filesystem::path partial_;
  const std::filesystem::path destination_;
  const Post post_;
  const Report report_;
  const Options options_;
  const std::int64_t initialReceived_;

  std::atomic<bool> stopped_{false};
  std::mutex multiLock_;
  void* multi_ = nullptr;  // the running transfer's CURLM, to wake on cancel; guarded by multiLock_
  std::jthread thread_;
};

}  // namespace quillmere
