#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "models/base/Background.h"
#include "platform/Stream.h"

namespace quillmere {

// Follows one core Stream<T> for a QObject on the main thread: a thread of
// its own blocks in Stream::next() and hands each value, in order, to the
// main thread by a queued call. A value is delivered only while the receiver
// exists and this bridge still follows that stream; following another
// stream, cancel(), destroying the bridge or destroying the receiver cancels
// the stream, and values already queued for it are dropped.
//
// The Stream is dropped on the reader thread, never on the caller's: dropping
// a stream joins its producer, which may be in the middle of a computation.
// Main thread only (the receiver lives there too); needs a QCoreApplication.
template <class T>
class StreamBridge {
 public:
  using ValueHandler = std::function<void(T value)>;
  // Called once when the stream ends by itself: a null error when it
  // finished, the producer's error when it failed. Not called after cancel.
  using EndHandler = std::function<void(std::exception_ptr error)>;

  StreamBridge() = default;
  ~StreamBridge() { cancel(); }
  StreamBridge(const StreamBridge&) = delete;
  StreamBridge& operator=(const StreamBridge&) = delete;

  // Cancels the stream followed so far and follows `stream` instead.
  void follow(QObject* receiver, Stream<T> stream, ValueHandler onValue, EndHandler onEnd = {}) {
    Q_ASSERT(receiver && QCoreApplication::instance());
    cancel();
    auto link = std::make_shared<Link>(receiver, std::move(stream), std::move(onValue), std::move(onEnd));
    link->receiverGone = QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr<Link>(link)] {
      if (auto link = weak.lock()) link->cancel();
    });
    link_ = link;
    Background::start([link](std::stop_token end) {
      // The application's end cancels the stream, so the reader returns.
      std::stop_callback cancelAtEnd(end, [&link] { link->cancel(); });
      read(link);
    });
  }

  // Stops following; values already queued are dropped. Does not wait.
  void cancel() {
    if (!link_) return;
    QObject::disconnect(link_->receiverGone);
    link_->cancel();
    link_.reset();
  }

  // True between follow() and cancel() or the stream's end.
  bool isFollowing() const { return link_ && !link_->isDone(); }

 private:
  // What the reader thread and the main thread share for one followed stream.
  struct Link {
    Link(QObject* receiver, Stream<T> stream, ValueHandler onValue, EndHandler onEnd)
        : receiver(receiver), onValue(std::move(onValue)), onEnd(std::move(onEnd)), stream(std::move(stream)) {}

    void cancel() {
      std::lock_guard guard(lock);
      cancelled = true;
      // Stream::cancel wakes the reader blocked in next(); both only take
      // the stream's own lock, so the two threads may share the object.
      if (stream) stream->cancel();
    }
    bool isCancelled() {
      std::lock_guard guard(lock);
      return cancelled;
    }
    bool isDone() {
      std::lock_guard guard(lock);
      return cancelled || ended;
    }

    // Main thread only.
    QPointer<QObject> receiver;
    QMetaObject::Connection receiverGone;
    const ValueHandler onValue;
    const EndHandler onEnd;

    std::mutex lock;
    // State below is protected by lock. The stream itself is read by the
    // reader thread without it; only its removal happens under the lock.
    std::optional<Stream<T>> stream;
    bool cancelled = false;
    bool ended = false;
  };

  // Runs `work` on the main thread unless the follow was cancelled or the
  // receiver is gone by then.
  static void post(const std::shared_ptr<Link>& link, std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [link, work = std::move(work)] {
          if (link->receiver && !link->isCancelled()) work();
        },
        Qt::QueuedConnection);
  }

  static void read(std::shared_ptr<Link> link) {
    std::exception_ptr error;
    Stream<T>* stream = &*link->stream;  // stays until this thread removes it
    try {
      while (auto value = stream->next()) {
        post(link, [link, value = std::make_shared<T>(std::move(*value))]() mutable {
          link->onValue(std::move(*value));
        });
      }
    } catch (...) {
      error = std::current_exception();
    }
    std::optional<Stream<T>> dropped;
    {
      std::lock_guard guard(link->lock);
      dropped.swap(link->stream);
      link->ended = true;
    }
    dropped.reset();  // joins the producer's thread, here rather than on the main thread
    if (link->onEnd) post(link, [link, error] { link->onEnd(error); });
  }

  std::shared_ptr<Link> link_;
};

}  // namespace quillmere
