#include "engine/ImplicitTLSWatch.h"

#include <condition_variable>
#include <mutex>

#include "model/Error.h"
#include "net/Transport.h"
#include "net/TransportError.h"

namespace quillmere {

ImplicitTLSWatch::ImplicitTLSWatch(ServerAddress server, std::function<void()> onTLS, Duration quiet,
                                   Duration probeLimit)
    : thread_([this, server = std::move(server), onTLS = std::move(onTLS), quiet, probeLimit](std::stop_token stop) {
        watch(std::move(stop), server, onTLS, quiet, probeLimit);
      }) {}

ImplicitTLSWatch::~ImplicitTLSWatch() = default;

void ImplicitTLSWatch::watch(std::stop_token stop, ServerAddress server, std::function<void()> onTLS, Duration quiet,
                             Duration probeLimit) {
  {
    std::mutex lock;
    std::unique_lock guard(lock);
    std::condition_variable_any().wait_for(guard, stop, quiet, [] { return false; });
  }
  if (stop.stop_requested()) return;
  Transport::Options options;
  static_cast<ServerAddress&>(options) = server;
  options.security = ConnectionSecurity::tls;
  options.connectTimeout = probeLimit;
  options.idleTimeout = probeLimit;
  Transport probe(options);
  std::stop_callback cancel(stop, [&probe] { probe.cancel(); });
  bool speaksTLS = false;
  try {
    probe.connect();
    speaksTLS = true;
  } catch (const TLSError& error) {
    // A certificate that doesn't verify was still a TLS server's. Other
    // handshake failures are left alone: a plain server that greets late
    // makes the handshake fail too.
    speaksTLS = error.certificateRejected();
  } catch (const std::exception&) {
    // Silent, closed or cancelled: nothing learnt.
  }
  if (!speaksTLS || stop.stop_requested()) return;
  found_ = true;
  if (onTLS) onTLS();
}

}  // namespace quillmere
