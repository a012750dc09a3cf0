#pragma once

#include <string>

#include "model/Error.h"

namespace quillmere::imap {

// Every failure of the IMAP client but the two every layer shares (a time
// limit that passed is a TimeoutError, a cancel a CancelledError). The kind
// is what callers branch on; the text is for logs and never holds the
// password or token that was sent (the client strips its own credentials
// from anything a server echoes back).
class ImapError : public Error {
 public:
  enum class Kind {
    connectionFailed,      // could not connect, or the connection broke or closed
    certificateRejected,   // the server's certificate is not valid for the host
    protocol,              // the server sent something that is not IMAP
    responseTooLarge,      // a response, a literal or a whole answer went over its limits
    bye,                   // the server said BYE and closed
    loginFailed,           // LOGIN refused
    authenticationFailed,  // AUTHENTICATE refused
    selectFailed,          // SELECT/EXAMINE refused
    fetchFailed,           // FETCH refused
    commandFailed,         // any other command refused (NO or BAD)
    unsupported,           // the server lacks a capability the command needs
    notConnected,          // a command was issued with no open connection
    interrupted,           // a wait was interrupted on purpose; the connection is still usable
  };

  ImapError(Kind kind, std::string message) : Error(std::move(message)), kind_(kind) {}

  Kind kind() const { return kind_; }

  // A lost connection: the command may have reached the server or not, and
  // the connection cannot be used any more.
  bool isConnectionFailure() const {
    return kind_ == Kind::connectionFailed || kind_ == Kind::certificateRejected || kind_ == Kind::bye || kind_ == Kind::notConnected ||
           kind_ == Kind::protocol || kind_ == Kind::responseTooLarge;
  }

 private:
  Kind kind_;
};

const char* name(ImapError::Kind kind);

}  // namespace quillmere::imap
