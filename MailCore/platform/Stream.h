#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace quillmere {

// A sequence of values delivered over time from a producer to one consumer,
// cancellable from either end. Values wait in an unbounded buffer until the
// consumer takes them; none is dropped. The producer ends the stream with
// finish() or fail(error); the consumer ends it with cancel() or by dropping
// the Stream, after which the producer's yield() returns false and its
// onCancel callbacks run.
//
// Stream is the consumer's end: move-only, used by one thread at a time.
// Producer is the other end: copyable, and every member may be called from
// any thread. A stream made by run() owns the thread that produces it and
// joins it when destroyed, so no thread outlives the stream.
template <class T>
class Stream {
  struct State;

 public:
  class Producer {
   public:
    // Appends a value; false (and the value dropped) once the stream has
    // ended from either side.
    bool yield(T value) const {
      std::lock_guard guard(state_->lock);
      if (state_->ended || state_->cancelled) return false;
      state_->buffer.push_back(std::move(value));
      state_->changed.notify_all();
      return true;
    }
    // Ends the stream after the buffered values.
    void finish() const { end(nullptr); }
    // Ends the stream after the buffered values with the error.
    void fail(std::exception_ptr error) const { end(std::move(error)); }
    bool isCancelled() const {
      std::lock_guard guard(state_->lock);
      return state_->cancelled;
    }
    // Runs callback once when the consumer cancels, at once when it already
    // has. Runs on the cancelling thread; keep it short.
    void onCancel(std::function<void()> callback) const {
      {
        std::lock_guard guard(state_->lock);
        if (!state_->cancelled) {
          state_->cancelCallbacks.push_back(std::move(callback));
          return;
        }
      }
      callback();
    }

   private:
    friend class Stream;
    explicit Producer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void end(std::exception_ptr error) const {
      std::lock_guard guard(state_->lock);
      if (state_->ended) return;
      state_->ended = true;
      state_->error = std::move(error);
      state_->changed.notify_all();
    }
    std::shared_ptr<State> state_;
  };

  // A stream and its producer, for values pushed from anywhere.
  static std::pair<Stream, Producer> make() {
    auto state = std::make_shared<State>();
    return {Stream(state), Producer(state)};
  }

  // A stream produced by body on a thread of its own. body gets the producer
  // and a stop token that is requested when the consumer cancels; the stream
  // finishes when body returns and fails when it throws.
  static Stream run(std::function<void(Producer, std::stop_token)> body) {
    auto state = std::make_shared<State>();
    Stream stream(state);
    Producer producer(state);
    stream.thread_ = std::jthread([producer, body = std::move(body)](std::stop_token stop) {
      try {
        body(producer, stop);
        producer.finish();
      } catch (...) {
        producer.fail(std::current_exception());
      }
    });
    // Cancelling stops the thread's body.
    producer.onCancel([source = stream.thread_.get_stop_source()]() mutable { source.request_stop(); });
    return stream;
  }

  Stream(Stream&&) noexcept = default;
  Stream& operator=(Stream&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() { close(); }

  // The next value, waiting for it; absent once the stream has finished or
  // was cancelled. Rethrows the producer's error after the buffered values.
  std::optional<T> next() { return take(std::nullopt); }
  // As next(), but gives up after the timeout (also absent then; tell the
  // cases apart with isEnded()).
  std::optional<T> next(std::chrono::milliseconds timeout) { return take(timeout); }

  // True once no further value can come.
  bool isEnded() const {
    std::lock_guard guard(state_->lock);
    return state_->buffer.empty() && (state_->ended || state_->cancelled);
  }

  // Ends the stream from the consumer's side: buffered values are dropped,
  // the producer learns of it. Idempotent.
  void cancel() {
    if (!state_) return;
    std::vector<std::function<void()>> callbacks;
    {
      std::lock_guard guard(state_->lock);
      if (state_->cancelled) return;
      state_->cancelled = true;
      state_->buffer.clear();
      callbacks.swap(state_->cancelCallbacks);
      state_->changed.notify_all();
    }
    for (auto& callback : callbacks) callback();
  }

  // Range-for support: `for (auto& value : stream)` runs until the end.
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    explicit iterator(Stream* stream) : stream_(stream) { advance(); }
    iterator() = default;
    T& operator*() { return *current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    bool operator==(const iterator& other) const { return !current_ && !other.current_; }

   private:
    void advance() {
      current_ = stream_ ? stream_->next() : std::nullopt;
    }
    Stream* stream_ = nullptr;
    std::optional<T> current_;
  };
  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<T> buffer;
    bool ended = false;
    bool cancelled = false;
    std::exception_ptr error;
    std::vector<std::function<void()>> cancelCallbacks;
  };

  explicit Stream(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::optional<T> take(std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock guard(state_->lock);
    auto ready = [&] { return !state_->buffer.empty() || state_->ended || state_->cancelled; };
    if (timeout) {
      if (!state_->changed.wait_for(guard, *timeout, ready)) return std::nullopt;
    } else {
      state_->changed.wait(guard, ready);
    }
    if (!state_->buffer.empty()) {
      T value = std::move(state_->buffer.front());
      state_->buffer.pop_front();
      return value;
    }
    if (state_->error && !state_->cancelled) {
      auto error = state_->error;
      state_->error = nullptr;  // thrown once
      std::rethrow_exception(error);
    }
    return std::nullopt;
  }

  void close() {
    cancel();
    if (thread_.joinable()) thread_.join();
  }

  std::shared_ptr<State> state_;
  std::jthread thread_;
};

}  // namespace quillmere
