/*
 * Builds the user-readable texts of the connection failures from a host and a reason, which the
 * constructors close with punctuation of their own.
 */
#include "net/TransportError.h"

namespace quillmere {

// The base class is initialised first and copies `host` into the text, so moving it into host_
// afterwards is sound.
HostUnreachableError::HostUnreachableError(std::string host, const std::string& reason)
    : TransportError(host + " could not be reached (" + reason + ")."), host_(std::move(host)) {}

TLSError::TLSError(const std::string& host, const std::string& reason, bool certificateRejected)
    : TransportError((certificateRejected ? "The certificate of " + host + " could not be verified: "
                                          : "A secure connection to " + host + " could not be made: ") +
                     reason + "."),
      certificateRejected_(certificateRejected) {}

ConnectionClosedError::ConnectionClosedError() : TransportError("The server closed the connection.") {}

ConnectionInterruptedError::ConnectionInterruptedError() : TransportError("The wait for the server was interrupted.") {}

}  // namespace quillmere
