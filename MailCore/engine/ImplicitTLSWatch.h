#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "model/ServerAddress.h"

namespace quillmere {

// Watches a connection made in the clear (plain or STARTTLS) for the
// server that will never greet it because its port speaks TLS from the
// first byte: without this the connection test waits out its whole reach
// limit for a greeting. After `quiet` a second connection offers TLS to the
// same port; when the server completes the handshake, or shows a
// certificate, `onTLS` runs (once, on the watch's thread) and found()
// turns true. A server that stays silent, or answers in the clear, is left
// to the caller's own time limit. Stopping (the destructor) ends the probe
// at once. The callback must be safe to call from another thread.
class ImplicitTLSWatch {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kQuiet{1500};
  static constexpr Duration kProbeLimit{5000};

  ImplicitTLSWatch(ServerAddress server, std::function<void()> onTLS, Duration quiet = kQuiet,
                   Duration probeLimit = kProbeLimit);
  ~ImplicitTLSWatch();
  ImplicitTLSWatch(const ImplicitTLSWatch&) = delete;
  ImplicitTLSWatch& operator=(const ImplicitTLSWatch&) = delete;

  bool found() const { return found_.load(); }

 private:
  void watch(std::stop_token stop, ServerAddress server, std::function<void()> onTLS, Duration quiet,
             Duration probeLimit);

  std::atomic<bool> found_{false};
  std::jthread thread_;  // last: stopped and joined first
};

}  // namespace quillmere
