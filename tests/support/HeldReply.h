#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "tests/support/HttpsServer.h"

namespace quillmere::testing {

// A download caught in the middle: the reply sends its first piece and
// announces the whole length, then holds the rest until release() (or the
// holder's destruction), when the connection ends short.
class HeldReply {
 public:
  ~HeldReply() { release(); }

  HttpsServer::Reply reply(std::string firstPiece, std::uint64_t contentLength) {
    return {.body = std::move(firstPiece), .contentLength = contentLength, .morePieces = [this] {
              std::unique_lock guard(lock_);
              released_.wait(guard, [this] { return isReleased_; });
              return std::string();
            }};
  }

  void release() {
    {
      std::lock_guard guard(lock_);
      isReleased_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable released_;
  bool isReleased_ = false;
};

}  // namespace quillmere::testing
