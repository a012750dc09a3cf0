#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/HttpsServer.h"

namespace quillmere::testing {

// A download caught in the middle: the reply sends its first piece and
// announces the whole length, then holds the rest until release() (or the
// holder's destruction), when the connection ends short.
//
// The replies and handlers it makes share its state instead of pointing at
// it: the server may still be sending one (its client gone, the thread not
// yet woken) after the test that held it has ended.
class HeldReply {
 public:
  HeldReply() = default;
  ~HeldReply() { release(); }
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;

  HttpsServer::Reply reply(std::string firstPiece, std::uint64_t contentLength) const {
    return replyOf(state_, std::move(firstPiece), contentLength);
  }

  // Gives every request reply(firstPiece, contentLength).
  HttpsServer::Handler handler(std::string firstPiece, std::uint64_t contentLength) const {
    return [state = state_, firstPiece = std::move(firstPiece), contentLength](const RecordedRequest&) {
      return replyOf(state, firstPiece, contentLength);
    };
  }

  void release() {
    {
      std::lock_guard guard(state_->lock);
      state_->isReleased = true;
    }
    state_->released.notify_all();
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable released;
    bool isReleased = false;  // guarded by lock
  };

  static HttpsServer::Reply replyOf(std::shared_ptr<State> state, std::string firstPiece,
                                    std::uint64_t contentLength) {
    return {.body = std::move(firstPiece), .contentLength = contentLength, .morePieces = [state = std::move(state)] {
              std::unique_lock guard(state->lock);
              state->released.wait(guard, [&] { return state->isReleased; });
              return std::string();
            }};
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quillmere::testing
