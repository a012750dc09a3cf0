#pragma once

#include <string>

#include "model/Error.h"

namespace quillmere {

// The failures of a network connection. Every error text names at most the
// host and a system or TLS reason: never anything that was sent or received.
// A time limit that passes and a cancel() are not of this family: they are
// the mail core's one TimeoutError and CancelledError (model/Error.h).

class TransportError : public Error {
 public:
  using Error::Error;
};

// The host name did not resolve, or no address of it accepted a connection.
class HostUnreachableError : public TransportError {
 public:
  HostUnreachableError(std::string host, const std::string& reason);
  const std::string& host() const { return host_; }

 private:
  std::string host_;
};

// The TLS handshake failed. certificateRejected() tells a certificate that
// could not be verified for the host (untrusted, expired, wrong name) from
// any other handshake failure.
class TLSError : public TransportError {
 public:
  TLSError(const std::string& host, const std::string& reason, bool certificateRejected);
  bool certificateRejected() const { return certificateRejected_; }

 private:
  bool certificateRejected_;
};

// The peer closed the connection (or reset it) while we were using it.
class ConnectionClosedError : public TransportError {
 public:
  ConnectionClosedError();
};

// Transport::interrupt() woke a read; the connection stays usable.
class ConnectionInterruptedError : public TransportError {
 public:
  ConnectionInterruptedError();
};

// The peer sent a line or announced a block larger than the caller allows.
class TransportLimitError : public TransportError {
 public:
  using TransportError::TransportError;
};

}  // namespace quillmere
